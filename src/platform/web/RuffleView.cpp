/*
 * Runs a movie by loading one fixed page and then steering it with short script calls. Calls made
 * before that page has loaded wait in a list and run in order once it has. In the other direction
 * the page reports through the bridge object, which updates the playing flag, ends the load timing
 * and passes on movie commands. The movie's folder stays registered with the scheme handler from
 * LoadMovie until the next movie or the end of the view.
 */
#include "platform/web/RuffleView.h"

#include "platform/web/FlashBridge.h"
#include "platform/web/PageWidget.h"
#include "platform/web/PlayerScheme.h"
#include "platform/web/ViewInput.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qlx {

namespace {

// The Ruffle page stays on itself: a movie's links are not followed in the view.
class CFlashPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Navigations in sub-frames are refused whatever their address; the main frame may go only to
    // the page the constructor loads.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url.scheme() == "qlx" && url.path() == "/flash.html";
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// The script is injected at document creation and into the page's own script world, so the
// channel's class exists there before the page's scripts run.
QWebEngineScript ChannelScript()
{
    QFile file(":/qtwebchannel/qwebchannel.js");
    file.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName("qwebchannel");
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString QualityWord(const std::string& quality)
{
    return QString::fromStdString(quality).toLower();
}

} // namespace

QString CRuffleView::LoadScript(const SFlashMovie& movie, const QString& movieUrl)
{
    // Building the argument as JSON escapes quotes and backslashes, so a file name cannot break
    // the script call.
    QJsonObject config;
    config["url"] = movieUrl;
    config["playing"] = movie.playing;
    config["menu"] = movie.menu;
    config["quality"] = QualityWord(movie.quality);
    config["playerVersion"] = movie.playerVersion;
    // A negative colour means none was given, and the key is left out. Otherwise the low 24 bits
    // are padded to six digits: 255 gives "#0000FF".
    if (movie.backgroundRgb >= 0)
        config["backgroundColor"] = QString("#%1").arg(movie.backgroundRgb & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
    return "qlxFlash.load(" + QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)) + ");";
}

CRuffleView::CRuffleView(CQtWindow* window, QWebEngineProfile* profile, CPlayerSchemeHandler& scheme,
                         const SRect& pageRect)
    : m_scheme(scheme)
{
    m_host = new CPageWidget(window);
    // The listener has to be set before SetPageRect below, whose placement gives the view its
    // first geometry and zoom.
    m_host->SetPlacedListener([this] { Place(); });
    QWebEngineView* view = new QWebEngineView(m_host.data());
    m_view = view;
    auto* page = new CFlashPage(profile, view);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    page->scripts().insert(ChannelScript());
    m_input = new CViewInputFilter(*view);

    m_bridge = new CFlashBridge;
    // Bridge and channel belong to the view, so they go with it and their callbacks into this
    // object end there.
    m_bridge->setParent(view);
    m_bridge->fsCommand = [this](const QString& command, const QString& arguments) {
        if (m_fsCommand)
            m_fsCommand(command.toStdString(), arguments.toUtf8().toStdString());
    };
    m_bridge->state = [this](bool loaded, bool playing) {
        // Only a report of a loaded movie ends the timing; one that says "not loaded" leaves the
        // clock running.
        if (loaded)
            m_load.End();
        m_playing = playing;
    };
    auto* channel = new QWebChannel(view);
    channel->registerObject("qlxHost", m_bridge);
    page->setWebChannel(channel);

    QObject::connect(page, &QWebEnginePage::loadFinished, view, [this](bool) {
        // The flag must be set first, or RunScript would put each script back in the list. Taking
        // the list out beforehand makes every waiting script run once.
        m_pageReady = true;
        const QStringList scripts = std::exchange(m_pendingScripts, {});
        for (const QString& script : scripts)
            RunScript(script);
    });
    m_host->SetPageRect(pageRect);
    view->show();
    view->load(QUrl(QString(CPlayerSchemeHandler::kOrigin) + "/flash.html"));
}

CRuffleView::~CRuffleView()
{
    if (m_movieFolder)
        m_scheme.RemoveMovieFolder(m_movieFolder);
    // Either pointer may already be null when the player's window took the widgets along, and
    // deleting null does nothing.
    delete m_view.data();
    delete m_host.data();
}

void CRuffleView::Place()
{
    if (!m_view || !m_host)
        return;
    const SRect r = m_host->PageRect();
    // Size and zoom grow together, so the page keeps its layout: 400 page pixels at scale 1.5 give
    // a view 600 wide with zoom 1.5, which is still 400 pixels to the page.
    m_view->setGeometry(m_host->ToWidget(SRect::FromSize(0, 0, r.Width(), r.Height())));
    m_view->setZoomFactor(m_host->Scale());
}

void CRuffleView::RunScript(const QString& script)
{
    if (!m_view)
        return;
    if (!m_pageReady) {
        m_pendingScripts.push_back(script);
        return;
    }
    m_view->page()->runJavaScript(script);
}

void CRuffleView::LoadMovie(const SFlashMovie& movie)
{
    m_playing = movie.playing;
    if (m_movieFolder) {
        m_scheme.RemoveMovieFolder(m_movieFolder);
        m_movieFolder = 0;
    }
    const QFileInfo file(QString::fromStdString(movie.path));
    // A movie that is not there shows nothing.
    if (movie.path.empty() || !file.isFile()) {
        // This also ends the timing of an earlier movie that was still loading, so the view no
        // longer counts as busy.
        m_load.End();
        m_playing = false;
        RunScript("qlxFlash.load(null);");
        return;
    }
    // The folder has to be registered before the script runs, since the page then asks for the
    // movie under this number.
    m_movieFolder = m_scheme.AddMovieFolder(file.absolutePath());
    // The encoded name is filled in last because a later arg call could take its percent signs for
    // place marks.
    const QString url = QString("%1/movie/%2/%3")
                            .arg(CPlayerSchemeHandler::kOrigin)
                            .arg(m_movieFolder)
                            .arg(QString::fromUtf8(QUrl::toPercentEncoding(file.fileName())));
    m_load.Begin();
    RunScript(LoadScript(movie, url));
}

void CRuffleView::SetPlaying(bool playing)
{
    m_playing = playing;
    RunScript(playing ? "qlxFlash.setPlaying(true);" : "qlxFlash.setPlaying(false);");
}

void CRuffleView::SetRightButtonSwallowed(bool swallowed)
{
    if (m_input)
        m_input->SetRightButtonSwallowed(swallowed);
}

} // namespace qlx
