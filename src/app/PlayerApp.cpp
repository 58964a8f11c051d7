#include "app/PlayerApp.h"

#include "app/HeadlessRunner.h"
#include "app/Launcher.h"
#include "app/PlayerWnd.h"
#include "app/RunLog.h"
#include "app/SingleInstance.h"
#include "app/StandAlone.h"
#include "model/Project.h"
#include "platform/BubbleWindow.h"
#include "platform/Clipboard.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/ListViewWindow.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "platform/files/Paths.h"
#include "platform/files/ProfileStore.h"
#include "platform/ScrollBarWindow.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtListView.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtScrollBar.h"
#include "platform/qt/QtTooltip.h"
#include "platform/qt/QtWindow.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <optional>

namespace qlx {

namespace {

constexpr const char* kVersionText = "qlxplayer 0.1 (plays projects of Quillanex 1 to 30)\n";

// The code page the window title is decoded with: one per process, set once at start.
const CCodePage* g_titleCodePage = nullptr;
QString DecodeTitle(std::string_view bytes)
{
    return g_titleCodePage ? g_titleCodePage->ToUnicode(bytes) : CCodePage().ToUnicode(bytes);
}

SLocalTime LocalTimeOf(const QDateTime& time)
{
    SLocalTime t;
    const QDate date = time.date();
    const QTime clock = time.time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = clock.hour();
    t.minute = clock.minute();
    t.second = clock.second();
    t.weekday = date.dayOfWeek() % 7;   // Qt counts Monday 1 .. Sunday 7
    return t;
}

// Whether a file starts with a project's magic string (a length byte and "Quillanex...").
bool LooksLikeProject(const std::vector<uint8_t>& bytes)
{
    constexpr std::string_view magic = kMagicWord;
    return bytes.size() > magic.size() && bytes[0] >= magic.size()
        && std::equal(magic.begin(), magic.end(), bytes.begin() + 1);
}

} // namespace

CPlayerApp::CPlayerApp(SAppIo io) : m_io(std::move(io))
{
    if (!m_io.out)
        m_io.out = [](std::string_view) {};
    if (!m_io.err)
        m_io.err = [](std::string_view) {};
}

bool CPlayerApp::IsWindowsForm(std::string_view path)
{
    return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
        && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

int CPlayerApp::Fail(const std::string& message, int status)
{
    m_io.err("qlxplayer: " + message + "\n");
    return status;
}

int CPlayerApp::Run(const std::vector<std::string>& argv)
{
    const SOptionsResult parsed = ParsePlayerOptions(argv);
    if (!parsed.ok)
        return Fail(parsed.error);
    const SPlayerOptions& options = parsed.options;
    if (options.help) {
        m_io.out(PlayerUsage());
        return 0;
    }
    if (options.version) {
        m_io.out(kVersionText);
        return 0;
    }

    CCodePage codePage;
    if (!options.codePage.empty()) {
        std::optional<CCodePage> named = CCodePage::FromName(options.codePage);
        if (!named)
            return Fail("unknown code page " + options.codePage);
        codePage = *named;
    }
    g_titleCodePage = &codePage;

    SEventScript events;
    if (!options.eventsFile.empty()) {
        QFile file(QString::fromStdString(options.eventsFile));
        if (!file.open(QIODevice::ReadOnly))
            return Fail("cannot read the events file " + options.eventsFile);
        const QByteArray text = file.readAll();
        SEventScriptResult script = ParseEventScript(std::string_view(text.constData(), size_t(text.size())));
        if (!script.ok)
            return Fail(options.eventsFile + ": " + script.error);
        events = std::move(script.script);
    }

    CRunLog runLog;
    if (!runLog.Open(options.logFile))
        return Fail("cannot write the log " + options.logFile);
    auto log = [&runLog, &codePage](std::string_view line) { runLog.Write(codePage.ToUtf8(line)); };

    // The file system and the folders the application object publishes.
    CHostFileSystem files = CHostFileSystem::CreateDefault(codePage);
    if (!options.cdFolder.empty()) {
        for (char letter = 'D'; letter <= 'Y'; ++letter) {
            if (!files.DriveRoot(letter)) {
                files.MapDrive(letter, options.cdFolder, EDriveKind::CdRom);
                break;
            }
        }
    }
    m_cdDrive = files.CdDrive();
    m_tempFolder = files.TempFolder();
    m_embeddedFolder = files.EmbeddedFolder();
    m_windowsFolder = files.WindowsFolder();
    m_systemFolder = files.SystemFolder();
    files.MakeFolder(m_embeddedFolder);

    auto toWindows = [&files](const std::string& host) {
        if (IsWindowsForm(host))
            return host;
        return files.ToWindows(host).value_or(host);
    };

    // The platform back end.
    std::unique_ptr<CHeadlessMessageLoop> headlessLoop;
    std::unique_ptr<CHeadlessWindow> headlessWindow;
    std::unique_ptr<CHeadlessDialogs> headlessDialogs;
    std::unique_ptr<CQtMessageLoop> qtLoop;
    std::unique_ptr<CQtWindow> qtWindow;
    std::unique_ptr<CQtDialogs> qtDialogs;
    std::unique_ptr<IClipboard> clipboard;
    std::unique_ptr<CHeadlessListViewFactory> headlessLists;
    std::unique_ptr<CHeadlessBubbleWindow> headlessBubble;
    std::unique_ptr<IListViewFactory> qtLists;
    std::unique_ptr<IChildWindowFactory> childWindows;
    std::unique_ptr<IBubbleWindow> qtBubble;
    IMessageLoop* loop = nullptr;
    IHostWindow* window = nullptr;
    IDialogs* dialogs = nullptr;
    if (options.headless) {
        headlessLoop = std::make_unique<CHeadlessMessageLoop>();
        headlessWindow = std::make_unique<CHeadlessWindow>();
        headlessDialogs = std::make_unique<CHeadlessDialogs>(headlessLoop.get());
        headlessDialogs->SetLogSink(log);
        headlessDialogs->SetAnswers(events.answers);
        headlessDialogs->SetChoices(events.choices);
        loop = headlessLoop.get();
        window = headlessWindow.get();
        dialogs = headlessDialogs.get();
        clipboard = std::make_unique<CMemoryClipboard>();
        headlessLists = std::make_unique<CHeadlessListViewFactory>();
        childWindows = std::make_unique<CHeadlessChildWindowFactory>();
        headlessBubble = std::make_unique<CHeadlessBubbleWindow>();
    } else {
        qtLoop = std::make_unique<CQtMessageLoop>();
        qtWindow = std::make_unique<CQtWindow>();
        qtWindow->SetTitleDecoder(&DecodeTitle);
        qtDialogs = std::make_unique<CQtDialogs>(qtWindow->widget(), codePage);
        qtDialogs->SetPathConverters(
            [&files](const std::string& path) { return QString::fromStdString(files.ToHost(path).value_or(path)); },
            [&files](const QString& host) { return files.ToWindows(host.toStdString()).value_or(std::string()); });
        qtDialogs->SetScreenDpiY(qtWindow->ScreenDpiY());
        loop = qtLoop.get();
        window = qtWindow.get();
        dialogs = qtDialogs.get();
        clipboard = std::make_unique<CQtClipboard>(codePage);
        qtLists = std::make_unique<CQtListViewFactory>(*qtWindow, codePage);
        childWindows = std::make_unique<CQtChildWindowFactory>(*qtWindow);
        qtBubble = std::make_unique<CQtBubbleWindow>(qtWindow->widget());
    }

    // Failures before the window exists are shown in a box of the player's own, as the player
    // always showed them, and told on the standard error.
    auto showFailure = [&](const std::string& message) {
        SMessageBox box;
        box.caption = "qlxplayer";
        box.text = message;
        dialogs->MessageBox(box);
        return Fail(message);
    };

    // The project's command line: argument 0 is the project in Windows form, the rest as given.
    std::vector<std::string> arguments;
    if (!options.project.empty()) {
        arguments.push_back(toWindows(options.project));
        for (const std::string& argument : options.arguments)
            if (!argument.empty())
                arguments.push_back(codePage.FromUtf8(argument));
    }
    arguments = LimitCommandLine(std::move(arguments));
    const std::string rawCommandLine = JoinCommandLine(arguments);
    CPlayerWnd::SStartUp startUp;
    if (arguments.size() >= 2) {
        if (std::optional<SNewWindowArgument> newWindow = ParseNewWindowArgument(arguments[1])) {
            startUp.newWindow = newWindow->newWindow;
            startUp.startPage = newWindow->startPage;
            arguments.resize(1);
        }
    }
    startUp.arguments = arguments;

    // Where the project comes from: a stand-alone file given as argument 0, else this player's own
    // trailer (a project file given as argument 0 replaces its project), else a project file.
    const std::string argumentHost = arguments.empty() ? std::string()
        : IsWindowsForm(arguments[0]) ? files.ToHost(arguments[0]).value_or(options.project) : options.project;
    std::string programPath = toWindows(m_io.ownExecutable);
    std::vector<uint8_t> projectBytes;
    std::vector<uint8_t> appendedBytes;          // the fallback when a project file fails to load
    std::optional<std::string> projectFolder;   // set when a separate project file is played
    SStandAloneResult standAlone;
    const bool argumentIsStandAlone = !argumentHost.empty() && HasStandAloneTrailer(argumentHost);
    const bool ownIsStandAlone = HasStandAloneTrailer(m_io.ownExecutable);
    if (argumentIsStandAlone || ownIsStandAlone) {
        const std::string host = argumentIsStandAlone ? argumentHost : m_io.ownExecutable;
        if (argumentIsStandAlone)
            programPath = arguments[0];
        standAlone = ReadStandAlone(host, programPath);
        if (!standAlone.ok())
            return showFailure(standAlone.message);
        projectBytes = std::move(standAlone.project);
        startUp.oneInstance = standAlone.oneInstance;
        startUp.guid = standAlone.guid;
    }
    if (!argumentIsStandAlone && !argumentHost.empty()) {
        // A file that is no project is ignored when a project is appended; it is only an argument.
        std::optional<std::vector<uint8_t>> bytes = files.ReadFile(arguments[0]);
        if (bytes && LooksLikeProject(*bytes)) {
            appendedBytes = std::move(projectBytes);
            projectBytes = std::move(*bytes);
            projectFolder = FolderOfPath(arguments[0]);
        } else if (!ownIsStandAlone) {
            return showFailure(bytes ? options.project + " is not a project file" : "Cannot Open " + arguments[0] + "\n");
        }
    }
    if (projectBytes.empty()) {
        m_io.err(PlayerUsage());
        return Fail("no project to play: this player carries none, so give a project or stand-alone file");
    }

    // One running copy per one-instance stand-alone file: a second one hands over its command line.
    CSingleInstance instance;
    if (startUp.oneInstance && !startUp.newWindow && !instance.Acquire(startUp.guid)) {
        CSingleInstance::SendActivation(startUp.guid, FileNameOfPath(programPath), rawCommandLine);
        return 0;
    }

    CPathMacros macros;
    macros.SetExecutablePath(programPath);
    if (projectFolder) {
        // A project played from its own file finds its files beside itself.
        macros.SetSrcDir(*projectFolder);
        macros.SetSrcDrive(projectFolder->substr(0, projectFolder->find('\\')));
    }
    macros.SetCdDrive(m_cdDrive);
    macros.SetEmbeddedFolder(m_embeddedFolder);
    macros.SetWindowsFolder(m_windowsFolder);
    macros.SetSystemFolder(m_systemFolder);
    macros.SetTempFolder(m_tempFolder);

    CProfileStore profile = CProfileStore::CreateDefault(codePage);
    CDefaultLauncher launcher(log, !options.headless, m_io.ownExecutable, codePage);

    SPlayerServices services;
    services.loop = loop;
    services.window = window;
    services.dialogs = dialogs;
    services.files = &files;
    services.profile = &profile;
    services.macros = &macros;
    services.launcher = &launcher;
    services.clipboard = clipboard.get();
    services.listViews = headlessLists ? static_cast<IListViewFactory*>(headlessLists.get()) : qtLists.get();
    services.childWindows = childWindows.get();
    services.bubble = headlessBubble ? static_cast<IBubbleWindow*>(headlessBubble.get()) : qtBubble.get();
    services.codePage = codePage;
    services.log = log;
    services.trace = options.trace;
    services.headless = options.headless;
    services.programPath = programPath;
    services.viewScale = options.scale > 0 ? options.scale : 1.0;
    services.forceFullScreen = options.fullScreen;
    if (options.headless) {
        // Virtual time runs from a fixed moment, so that every headless run is the same.
        const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        CHeadlessMessageLoop* clock = headlessLoop.get();
        services.localTime = [start, clock] { return LocalTimeOf(start.addMSecs(qint64(clock->Now()))); };
        services.randomSeed = 1;
    } else {
        services.localTime = [] { return LocalTimeOf(QDateTime::currentDateTime()); };
        services.randomSeed = uint32_t(QDateTime::currentMSecsSinceEpoch());
    }

    CPlayerWnd player(services);
    player.SetStartUp(startUp);
    // A project file that cannot be read gives way to the appended project without a word.
    bool loaded = player.LoadProjectBytes(projectBytes, !appendedBytes.empty());
    if (!loaded && !appendedBytes.empty()) {
        macros.SetExecutablePath(programPath);
        loaded = player.LoadProjectBytes(appendedBytes);
    }
    if (!loaded)
        return 1;
    m_projectVersion = player.ProjectVersion();
    std::unique_ptr<CHeadlessRunner> runner;
    if (options.headless) {
        runner = std::make_unique<CHeadlessRunner>(
            player, *headlessLoop, *headlessWindow, m_io.out, m_io.err,
            [&codePage](std::string_view text) { return codePage.ToUtf8(text); });
        runner->SetBubble(headlessBubble.get());
    }
    if (instance.held()) {
        CHeadlessRunner* headless = runner.get();
        instance.Listen([&player, headless](const std::string& exeName, const std::string& commandLine) {
            player.Activate(exeName, commandLine);
            if (headless)
                headless->NoteActivation();
        });
        log("instance " + EscapeLogText(startUp.guid));
    }

    int status = 0;
    if (runner) {
        SHeadlessOutputs outputs;
        outputs.runForMs = options.runForMs;
        outputs.maxTimeMs = options.maxTimeMs;
        outputs.screenshotFile = options.screenshotFile;
        outputs.printVars = options.printVars;
        status = runner->Run(events, outputs);
    } else {
        player.OnInitDialog();
        status = player.Closed() ? 0 : qtLoop->Run();
    }
    instance.Release();
    g_titleCodePage = nullptr;
    return status;
}

} // namespace qlx
