#include "system/download/DownloadDialog.h"

#include "system/download/DownloadTexts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <thread>

namespace qlx {

// The pass's reports, handed to the user-interface thread.
class CDownloadDialog::CReport : public IDownloadReport {
public:
    explicit CReport(CDownloadDialog& dialog) : m_dialog(dialog) {}

    // What is posted may run after the pass (and this report) has ended, so it holds the dialog,
    // which lives until everything posted has run.
    void Status(const std::string& text) override
    {
        CDownloadDialog* d = &m_dialog;
        d->Post([d, text] { d->m_view.SetStatus(text); });
    }
    void ItemText(const std::string& text) override
    {
        CDownloadDialog* d = &m_dialog;
        d->Post([d, text] { d->m_view.SetItemText(text); });
    }
    void Remaining(const std::string& text) override
    {
        CDownloadDialog* d = &m_dialog;
        d->Post([d, text] { d->m_view.SetRemaining(text); });
    }
    void Progress(int64_t position, int64_t range) override
    {
        CDownloadDialog* d = &m_dialog;
        d->Post([d, position, range] { d->m_view.SetProgress(position, range); });
    }
    std::optional<SCredentials> Authenticate(const std::string& url, bool proxy) override
    {
        std::optional<SCredentials> credentials;
        m_dialog.OnUiThread([&] {
            if (!m_dialog.m_dialogs)
                return;
            SLoginDialog dialog;
            dialog.address = ShownUrl(url);
            dialog.proxy = proxy;
            if (std::optional<SLogin> login = m_dialog.m_dialogs->Login(dialog))
                credentials = SCredentials{login->user, login->password};
        });
        return credentials;
    }

private:
    CDownloadDialog& m_dialog;
};

CDownloadDialog::CDownloadDialog(std::vector<SDownloadItem>& queue, IDownloadView& view, IDialogs* dialogs,
                                 SDownloadLimits limits)
    : m_queue(queue), m_view(view), m_dialogs(dialogs), m_limits(limits), m_context(std::make_unique<QObject>())
{
}

CDownloadDialog::~CDownloadDialog() = default;

void CDownloadDialog::Post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(fn), Qt::QueuedConnection);
}

void CDownloadDialog::OnUiThread(const std::function<void()>& fn)
{
    if (QThread::currentThread() == m_context->thread())
        fn();
    else
        QMetaObject::invokeMethod(m_context.get(), fn, Qt::BlockingQueuedConnection);
}

int CDownloadDialog::ShowBox(const SMessageBox& box)
{
    int answer = kIdCancel;
    OnUiThread([&] { answer = m_dialogs ? m_dialogs->MessageBox(box) : kIdCancel; });
    return answer;
}

void CDownloadDialog::CancelPressed()
{
    SMessageBox box;
    box.caption = std::string(download_text::kTitle);
    box.text = std::string(download_text::kTerminate);
    box.buttons = EMessageBoxButtons::YesNo;
    box.defaultButton = 1;
    box.icon = EMessageBoxIcon::Question;
    if (!m_dialogs || m_dialogs->MessageBox(box) != kIdYes || m_finished)
        return;
    m_retryAllowed = false;
    m_cancel = true;
    m_view.SetCancelEnabled(false);
}

void CDownloadDialog::Worker()
{
    CReport report(*this);
    for (;;) {
        CDownloadPass pass(m_queue, report, m_cancel, m_limits);
        if (pass.Run()) {
            m_allDone = true;
            m_retryAllowed = false;
        }
        if (m_allDone || m_cancel)
            break;
        // The end decision: the error, with Retry while retrying is allowed.
        Post([this] { m_view.SetCancelEnabled(true); });
        SMessageBox box;
        box.caption = std::string(download_text::kTitle);
        box.text = pass.Error();
        box.icon = EMessageBoxIcon::Stop;
        box.buttons = m_retryAllowed ? EMessageBoxButtons::RetryCancel : EMessageBoxButtons::Ok;
        if (ShowBox(box) != kIdRetry || !m_retryAllowed)
            break;
        m_cancel = false;
        m_allDone = false;
        m_retryAllowed = true;
    }
    m_finished = true;
    // The end of the worker ends the dialog.
    Post([this] { m_view.Close(); });
}

bool CDownloadDialog::Run()
{
    m_cancel = false;
    m_allDone = false;
    m_retryAllowed = true;
    m_finished = false;
    std::thread worker([this] { Worker(); });
    m_view.RunModal([this] { CancelPressed(); });
    // The view closes only on the worker's word, so the worker is at its end.
    worker.join();
    // What the worker handed over last is seen to before the dialog goes.
    QCoreApplication::sendPostedEvents(m_context.get());
    return m_allDone;
}

} // namespace qlx
