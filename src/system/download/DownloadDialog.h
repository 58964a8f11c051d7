#pragma once
// The download dialog: a modal dialog whose worker thread runs download passes over the queue.
// After each pass the worker decides: the end when every item is done or the user cancelled,
// otherwise the error in a box with Retry and Cancel (just OK once retrying is off); Retry runs
// another pass, which skips the items already done. The Cancel button asks "Terminate download"
// first; on Yes the pass ends at its next look at the cancel flag, which is at most a second away
// even while a transfer waits on the network.
//
// Only the worker touches the network and the files. What it shows (texts, progress, boxes, the
// authentication dialog) is handed to the user-interface thread, which owns the view and the
// dialogs; the cancel, all-done and retry-allowed flags are the only state both threads share.

#include "platform/Dialogs.h"
#include "system/download/DownloadPass.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace qlx {

// What the dialog shows, on the user-interface thread.
class IDownloadView {
public:
    virtual ~IDownloadView() = default;
    virtual void SetStatus(const std::string& text) = 0;      // control 16435
    virtual void SetItemText(const std::string& text) = 0;    // control 16436
    virtual void SetRemaining(const std::string& text) = 0;   // control 16433
    virtual void SetProgress(int64_t position, int64_t range) = 0;   // control 16432
    virtual void SetCancelEnabled(bool enabled) = 0;
    // Shows the dialog and returns when Close is called; the Cancel button calls cancelPressed.
    virtual void RunModal(std::function<void()> cancelPressed) = 0;
    virtual void Close() = 0;
};

class CDownloadDialog {
public:
    CDownloadDialog(std::vector<SDownloadItem>& queue, IDownloadView& view, IDialogs* dialogs, SDownloadLimits limits);
    ~CDownloadDialog();
    CDownloadDialog(const CDownloadDialog&) = delete;
    CDownloadDialog& operator=(const CDownloadDialog&) = delete;

    // Runs the dialog until the worker has ended. True when every item was received.
    bool Run();
    // The Cancel button: asks the user, and cancels on Yes.
    void CancelPressed();

private:
    class CReport;
    void Worker();
    // Runs fn on the user-interface thread and waits for it.
    void OnUiThread(const std::function<void()>& fn);
    void Post(std::function<void()> fn);
    int ShowBox(const SMessageBox& box);

    std::vector<SDownloadItem>& m_queue;
    IDownloadView& m_view;
    IDialogs* m_dialogs;
    SDownloadLimits m_limits;
    std::unique_ptr<QObject> m_context;   // lives on the user-interface thread
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_allDone{false};
    std::atomic<bool> m_retryAllowed{true};
    std::atomic<bool> m_finished{false};
};

} // namespace qlx
