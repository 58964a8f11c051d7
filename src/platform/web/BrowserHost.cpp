#include "platform/web/BrowserHost.h"

#include "platform/web/PageWidget.h"
#include "platform/web/ViewInput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qlx {

namespace {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The link schemes of the player: their addresses are script texts and page names.
bool IsLinkScheme(const QString& scheme)
{
    return scheme == "page" || scheme == "script" || scheme == "scriptcode0" || scheme == "scriptcode1";
}

} // namespace

QString CBrowserHost::LinkAddress(const QUrl& url)
{
    // Blanks stay escaped as the control wrote them; other characters as the page gave them.
    QString address = url.toString(QUrl::EncodeSpaces);
    if (!IsLinkScheme(url.scheme()))
        return address;
    // The engine escapes characters the links of scripts are made of (the quotes of texts, the
    // braces and bars of expressions); the player's links get them as the page wrote them, as the
    // browser the projects were made with handed them over.
    static const std::pair<const char*, const char*> kEscaped[] = {
        {"%22", "\""}, {"%3C", "<"}, {"%3E", ">"}, {"%60", "`"}, {"%7B", "{"}, {"%7D", "}"}, {"%7C", "|"},
        {"%5C", "\\"}, {"%5E", "^"}};
    for (const auto& [escape, character] : kEscaped)
        address.replace(QLatin1String(escape), QLatin1String(character));
    return address;
}

// The page of the control: navigations are offered to the host first; new windows are not made
// (the player shows no browser windows of its own); the page's console is the page's business.
class CBrowserHost::CPage : public QWebEnginePage {
public:
    CPage(CBrowserHost& owner, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        const std::string address = Utf8(LinkAddress(url));
        if (m_owner.m_events.beforeNavigate && m_owner.m_events.beforeNavigate(address))
            return false;
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    CBrowserHost& m_owner;
};

CBrowserHost::CBrowserHost(CQtWindow* window, QWebEngineProfile* profile, bool canStart, const SRect& pageRect)
    : m_profile(profile), m_canStart(canStart)
{
    m_host = new CPageWidget(window);
    m_host->SetPlacedListener([this] { PlaceControl(); });
    m_host->SetPageRect(pageRect);
}

CBrowserHost::~CBrowserHost()
{
    DestroyControl();
    delete m_host.data();
}

void CBrowserHost::SetHostPicture(const QImage& picture)
{
    if (m_host)
        m_host->SetPicture(picture);
}

bool CBrowserHost::CreateControl(const SRect& controlRect)
{
    if (!m_canStart || !m_host || m_view)
        return false;
    m_controlRect = controlRect;
    QWebEngineView* view = new QWebEngineView(m_host.data());
    m_view = view;
    auto* page = new CPage(*this, m_profile, view);
    view->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_input = new CViewInputFilter(*view);

    QObject::connect(page, &QWebEnginePage::linkHovered, view, [this](const QString& url) {
        if (m_events.statusTextChanged)
            m_events.statusTextChanged(Utf8(url));
    });
    QObject::connect(page, &QWebEnginePage::loadStarted, view, [this] {
        m_load.Begin();
        if (m_events.downloadBegin)
            m_events.downloadBegin();
    });
    QObject::connect(page, &QWebEnginePage::loadProgress, view, [this](int progress) {
        if (m_events.progressChanged)
            m_events.progressChanged(progress, 100);
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, view, [this](bool ok) {
        m_load.End();
        if (m_events.downloadComplete)
            m_events.downloadComplete();
        ReportHistory();
        if (ok && m_events.statusTextChanged)
            m_events.statusTextChanged("Done");
        if (ok && m_events.navigationComplete)
            m_events.navigationComplete();
    });
    QObject::connect(page, &QWebEnginePage::urlChanged, view, [this] { ReportHistory(); });
    PlaceControl();
    view->show();
    return true;
}

void CBrowserHost::DestroyControl()
{
    delete m_view.data();
    m_view = nullptr;
    m_input = nullptr;
    m_load.End();
}

void CBrowserHost::SetControlRect(const SRect& controlRect)
{
    m_controlRect = controlRect;
    PlaceControl();
}

void CBrowserHost::PlaceControl()
{
    if (!m_view || !m_host)
        return;
    m_view->setGeometry(m_host->ToWidget(m_controlRect));
    // The page is drawn at the window's scale, like the rest of the page.
    m_view->setZoomFactor(m_host->Scale());
}

void CBrowserHost::ReportHistory()
{
    if (!m_view)
        return;
    QWebEngineHistory* history = m_view->history();
    if (m_events.commandStateChanged) {
        m_events.commandStateChanged(1, history->canGoForward());
        m_events.commandStateChanged(2, history->canGoBack());
    }
}

void CBrowserHost::SetRestrictedUi(bool restricted)
{
    if (!m_view)
        return;
    m_view->setContextMenuPolicy(restricted ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    m_input->SetContextMenuBlocked(restricted);
    m_input->SetAcceleratorsBlocked(restricted);
}

void CBrowserHost::SetScrollBarsHidden(bool hidden)
{
    if (m_view)
        m_view->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, !hidden);
}

void CBrowserHost::Navigate(const std::string& address)
{
    if (!m_view)
        return;
    // Loading counts from the request: the engine reports its start a little later.
    m_load.Begin();
    m_view->load(QUrl::fromUserInput(QString::fromStdString(address)));
}

void CBrowserHost::GoBack()
{
    if (m_view)
        m_view->back();
}

void CBrowserHost::GoForward()
{
    if (m_view)
        m_view->forward();
}

void CBrowserHost::Refresh()
{
    if (m_view)
        m_view->reload();
}

void CBrowserHost::Stop()
{
    if (m_view)
        m_view->stop();
}

void CBrowserHost::Print(const std::string& pdfFile, const std::string& printerName)
{
    if (!m_view)
        return;
    if (!pdfFile.empty()) {
        m_view->page()->printToPdf(QString::fromStdString(pdfFile));
        return;
    }
    // The printer lives until the view reports the end of the print.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setPrinterName(QString::fromStdString(printerName));
    QObject::connect(m_view.data(), &QWebEngineView::printFinished, m_view.data(), [printer](bool) { delete printer; }, Qt::SingleShotConnection);
    m_view->print(printer);
}

} // namespace qlx
