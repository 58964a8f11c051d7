// The player's web views and Flash views against plain QWebEngineViews in the same run.
//
//   first paint     a local page (one colour) shown by a WebBrowser host of the player (its
//                   factory, profile, host window and status line), against a QWebEngineView
//                   loading the same file: from the moment the view is asked for until a grab of
//                   it shows the page's colour
//   first FSCommand a movie whose first frame calls FSCommand "qlx", played by a Flash host
//                   (installation check, header read, the player's scheme, the Ruffle page), against
//                   a QWebEngineView loading the same Ruffle page with the same Ruffle from a plain
//                   scheme handler: from the moment the view is asked for until the command arrives
//   memory          the resident memory of the process and its browser processes with one view on
//                   a page, the player's against the plain one (goal: at most 20 MB more)
//
// Each timing is the median of several runs after a warm-up; the two sides alternate. Prints the
// figures, and last
//   ratio web_first_paint VALUE       ratio flash_first_fscommand VALUE
//   ratio web_memory_vs_goal VALUE

#include "media/flash/FlashHost.h"
#include "media/flash/FlashInstallation.h"
#include "media/web/WebHost.h"
#include "platform/web/PacedView.h"
#include "platform/web/PageWidget.h"
#include "platform/web/WebEngineSetup.h"
#include "platform/web/WebViewFactory.h"
#include "support/SwfWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

using namespace qlx;

constexpr int kRuns = 9;
constexpr qint64 kGiveUpMs = 30000;
const QRgb kPageColour = qRgb(0, 200, 0);

void Wait(int ms)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Milliseconds until done() holds, handling events meanwhile; -1 when it never does.
qint64 MsUntil(const QElapsedTimer& clock, const std::function<bool()>& done)
{
    while (!done()) {
        if (clock.elapsed() > kGiveUpMs)
            return -1;
        Wait(2);
    }
    return clock.elapsed();
}

bool ShowsPage(const QImage& picture)
{
    return !picture.isNull() && picture.pixel(picture.width() / 2, picture.height() / 2) == kPageColour;
}

double Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : double(values[values.size() / 2]);
}

// Resident memory of this process and of the browser processes it started, in bytes.
uint64_t ResidentBytes()
{
    auto rss = [](int pid) -> uint64_t {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
        if (!f)
            return 0;
        unsigned long size = 0, resident = 0;
        const int n = std::fscanf(f, "%lu %lu", &size, &resident);
        std::fclose(f);
        return n == 2 ? uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
    };
    auto parentOf = [](int pid) {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (!f)
            return 0;
        int self = 0, parent = 0;
        char state = 0;
        char name[256];
        const int n = std::fscanf(f, "%d (%255[^)]) %c %d", &self, name, &state, &parent);
        std::fclose(f);
        return n == 4 ? parent : 0;
    };
    const int me = int(getpid());
    uint64_t total = rss(me);
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0 || pid == me)
            continue;
        // Children and grandchildren (the zygote's renderers).
        const int parent = parentOf(pid);
        if (parent == me || (parent > 0 && parentOf(parent) == me))
            total += rss(pid);
    }
    if (proc)
        closedir(proc);
    return total;
}

// The plain side of the Flash measure: the same Ruffle page and files from a handler of its own.
class CPlainScheme : public QWebEngineUrlSchemeHandler {
public:
    QString ruffle;
    QString movie;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QString path = job->requestUrl().path();
        QString file;
        if (path == "/flash.html")
            file = ":/qlx/web/flash.html";
        else if (path.startsWith("/ruffle/"))
            file = ruffle + "/" + path.mid(8);
        else if (path.startsWith("/movie/"))
            file = movie;
        QFile source(file);
        if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(source.readAll());
        body->open(QIODevice::ReadOnly);
        const QByteArray type = path.endsWith(".wasm") ? "application/wasm"
            : path.endsWith(".js") ? "text/javascript" : path.endsWith(".html") ? "text/html"
                                                                                : "application/x-shockwave-flash";
        job->reply(type, body);
    }
};

class CPlainBridge : public QObject {
    Q_OBJECT
public:
    std::function<void()> onCommand;
public slots:
    void movieCommand(const QString&, const QString&)
    {
        if (onCommand)
            onCommand();
    }
    void movieState(bool, bool) {}
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString page = dir.path() + "/page.html";
    {
        QFile file(page);
        file.open(QIODevice::WriteOnly);
        file.write("<html><body style='margin:0;background:#00c800'></body></html>");
    }
    const QString moviePath = dir.path() + "/movie.swf";
    {
        test::CSwfWriter writer;
        writer.Background(0x2080F0).GetUrl("FSCommand:qlx", "x = 1").Stop().ShowFrame();
        const std::vector<uint8_t> bytes = writer.Build();
        QFile file(moviePath);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const QString ruffle = QCoreApplication::applicationDirPath() + "/ruffle";
    const std::string pageUrl = QUrl::fromLocalFile(page).toString().toStdString();
    CWebViewFactory factory(nullptr);

    // --- first paint
    // The player's WebBrowser host showing the page, and whether it shows it.
    auto showInHost = [&]() {
        CPageObject object;
        object.kind = kKindWebBrowser;
        object.rect = {0, 0, 320, 240};
        SWebHostServices services;
        services.views = &factory;
        auto host = std::make_unique<CWebHost>(object, services);
        host->SetVisible(true);
        host->Open(pageUrl);
        return host;
    };
    auto hostShows = [](const CWebHost& host) {
        return ShowsPage(dynamic_cast<IPacedView*>(host.Window())->Widget()->PagePicture());
    };
    // A plain view showing the page, and whether it shows it.
    QWebEngineProfile plainProfile;
    auto showInView = [&](QWebEngineView& view) {
        view.setPage(new QWebEnginePage(&plainProfile, &view));
        view.resize(320, 240);
        view.show();
        view.load(QUrl::fromLocalFile(page));
    };
    auto viewShows = [](QWebEngineView& view) {
        return ShowsPage(view.grab().toImage().convertToFormat(QImage::Format_RGB32));
    };
    auto playerPaint = [&]() -> qint64 {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<CWebHost> host = showInHost();
        return MsUntil(clock, [&] { return hostShows(*host); });
    };
    auto plainPaint = [&]() -> qint64 {
        QElapsedTimer clock;
        clock.start();
        QWebEngineView view;
        showInView(view);
        return MsUntil(clock, [&] { return viewShows(view); });
    };

    // --- first FSCommand
    SFlashInstallServices install;
    install.ruffleFolders = {ruffle.toStdString()};
    CFlashInstallation installation(install);
    if (!installation.Check()) {
        std::fprintf(stderr, "bench_web: no Ruffle beside the program (run scripts/setup)\n");
        return 1;
    }
    auto playerFlash = [&]() -> qint64 {
        CPageObject object;
        object.kind = kKindFlash;
        object.rect = {0, 0, 320, 240};
        object.text = "movie.swf";
        object.flag1 = true;
        bool commanded = false;
        SFlashHostServices services;
        services.views = &factory;
        services.installation = &installation;
        services.toHostPath = [&](const std::string&) -> std::optional<std::string> { return moviePath.toStdString(); };
        services.readFile = [&](const std::string&) -> std::optional<std::vector<uint8_t>> {
            QFile file(moviePath);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        };
        services.queueScriptCode = [&](std::string) { commanded = true; };
        QElapsedTimer clock;
        clock.start();
        CFlashHost host(object, services);
        host.SetVisible(true);
        host.Start();
        return MsUntil(clock, [&] { return commanded; });
    };
    QWebEngineProfile plainFlashProfile;
    CPlainScheme plainScheme;
    plainScheme.ruffle = ruffle;
    plainScheme.movie = moviePath;
    plainFlashProfile.installUrlSchemeHandler("qlx", &plainScheme);
    QFile channelSource(":/qtwebchannel/qwebchannel.js");
    channelSource.open(QIODevice::ReadOnly);
    const QString channelScript = QString::fromUtf8(channelSource.readAll());
    auto plainFlash = [&]() -> qint64 {
        bool commanded = false;
        QElapsedTimer clock;
        clock.start();
        QWebEngineView view;
        auto* web = new QWebEnginePage(&plainFlashProfile, &view);
        view.setPage(web);
        QWebEngineScript script;
        script.setSourceCode(channelScript);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        web->scripts().insert(script);
        CPlainBridge bridge;
        bridge.onCommand = [&] { commanded = true; };
        QWebChannel channel;
        channel.registerObject("qlxHost", &bridge);
        web->setWebChannel(&channel);
        QObject::connect(web, &QWebEnginePage::loadFinished, web, [web](bool) {
            web->runJavaScript("qlxFlash.load({url: 'qlx://player/movie/1/movie.swf', playing: true, menu: true, "
                               "quality: 'high', playerVersion: 32});");
        });
        view.resize(320, 240);
        view.show();
        view.load(QUrl("qlx://player/flash.html"));
        return MsUntil(clock, [&] { return commanded; });
    };

    // Warm-up: the engine starts and both profiles and caches are made.
    plainPaint();
    playerPaint();
    plainFlash();
    playerFlash();
    std::vector<qint64> paintPlayer, paintPlain, flashPlayer, flashPlain;
    for (int i = 0; i < kRuns; ++i) {
        // Each side goes first every other run.
        if (i % 2) {
            paintPlain.push_back(plainPaint());
            paintPlayer.push_back(playerPaint());
            flashPlain.push_back(plainFlash());
            flashPlayer.push_back(playerFlash());
        } else {
            paintPlayer.push_back(playerPaint());
            paintPlain.push_back(plainPaint());
            flashPlayer.push_back(playerFlash());
            flashPlain.push_back(plainFlash());
        }
    }
    for (const auto* runs : {&paintPlayer, &paintPlain, &flashPlayer, &flashPlain})
        if (std::find(runs->begin(), runs->end(), -1) != runs->end()) {
            std::fprintf(stderr, "bench_web: a view never showed its page or movie\n");
            return 1;
        }

    // --- memory: one page with one view, measured after it has shown its page.
    auto settle = [] {
        for (int i = 0; i < 200; ++i)
            Wait(5);
    };
    settle();
    const uint64_t before = ResidentBytes();
    uint64_t plainBytes = 0, playerBytes = 0;
    {
        QWebEngineView view;
        showInView(view);
        QElapsedTimer clock;
        clock.start();
        MsUntil(clock, [&] { return viewShows(view); });
        settle();
        plainBytes = ResidentBytes() - std::min(before, ResidentBytes());
    }
    settle();
    const uint64_t between = ResidentBytes();
    {
        std::unique_ptr<CWebHost> host = showInHost();
        QElapsedTimer clock;
        clock.start();
        MsUntil(clock, [&] { return hostShows(*host); });
        settle();
        playerBytes = ResidentBytes() - std::min(between, ResidentBytes());
    }

    const double mb = 1024.0 * 1024.0;
    const double paintRatio = Median(paintPlayer) / std::max(1.0, Median(paintPlain));
    const double flashRatio = Median(flashPlayer) / std::max(1.0, Median(flashPlain));
    const double goal = double(plainBytes) + 20 * mb;
    std::printf("first paint of a local page: player %.0f ms, plain view %.0f ms (median of %d)\n",
                Median(paintPlayer), Median(paintPlain), kRuns);
    std::printf("first FSCommand of a movie: player %.0f ms, plain view %.0f ms (median of %d)\n",
                Median(flashPlayer), Median(flashPlain), kRuns);
    std::printf("memory of a page with one view: player %.1f MB, plain view %.1f MB (goal at most %.1f MB)\n",
                double(playerBytes) / mb, double(plainBytes) / mb, goal / mb);
    std::printf("ratio web_first_paint %.3f\n", paintRatio);
    std::printf("ratio flash_first_fscommand %.3f\n", flashRatio);
    std::printf("ratio web_memory_vs_goal %.3f\n", double(playerBytes) / goal);
    return 0;
}

#include "WebBench.moc"
