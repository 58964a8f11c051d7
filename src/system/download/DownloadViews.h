#pragma once
// The two views of the download dialog: the real dialog (Qt widgets, laid out as the original
// dialog resource in dialog units of an 8-point "MS Sans Serif") and the headless one, which shows
// nothing and waits in an event loop of its own until the worker ends it.

#include "system/download/DownloadDialog.h"

#include <memory>

class QEventLoop;
class QWidget;

namespace qlx {

class CQtDownloadView : public IDownloadView {
public:
    explicit CQtDownloadView(QWidget* owner);
    ~CQtDownloadView() override;

    void SetStatus(const std::string& text) override;
    void SetItemText(const std::string& text) override;
    void SetRemaining(const std::string& text) override;
    void SetProgress(int64_t position, int64_t range) override;
    void SetCancelEnabled(bool enabled) override;
    void RunModal(std::function<void()> cancelPressed) override;
    void Close() override;

private:
    class CDialog;
    std::unique_ptr<CDialog> m_dialog;
};

class CHeadlessDownloadView : public IDownloadView {
public:
    CHeadlessDownloadView();
    ~CHeadlessDownloadView() override;

    void SetStatus(const std::string&) override {}
    void SetItemText(const std::string&) override {}
    void SetRemaining(const std::string&) override {}
    void SetProgress(int64_t, int64_t) override {}
    void SetCancelEnabled(bool) override {}
    void RunModal(std::function<void()> cancelPressed) override;
    void Close() override;

private:
    std::unique_ptr<QEventLoop> m_loop;
    bool m_closed = false;
};

} // namespace qlx
