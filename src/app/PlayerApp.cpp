/*
 * Takes one run of the player from its command line to its exit status. Run hands a single SRun
 * through a fixed chain of steps; a step that yields a status ends the run, and an empty result
 * lets the next one go on. Options, code page, settings, events, log and drives come first,
 * because the back end and the search for the project are built from them. Play then loads the
 * project bytes and drives them with the Qt loop, or with a headless runner on a virtual clock.
 * Many callbacks point into the SRun, so it stays in place until Run returns.
 */
#include "app/PlayerApp.h"

#include "app/HeadlessRunner.h"
#include "app/inspector/InspectorWindow.h"
#include "app/PlayerMedia.h"
#include "app/PlayerWnd.h"
#include "app/ProjectFile.h"
#include "app/RunLog.h"
#include "app/SingleInstance.h"
#include "app/StandAlone.h"
#include "media/flash/FlashInstallation.h"
#include "app/StopSignals.h"
#include "app/WindowPlan.h"
#include "model/Project.h"
#include "platform/BubbleWindow.h"
#include "platform/Clipboard.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "platform/files/Paths.h"
#include "platform/files/PlayerSettings.h"
#include "platform/files/ProfileStore.h"
#include "platform/headless/HeadlessChildInput.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/ListViewWindow.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtListView.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtScrollBar.h"
#include "platform/qt/QtTooltip.h"
#include "platform/qt/QtWindow.h"
#include "platform/ScrollBarWindow.h"
#include "platform/web/WebViewFactory.h"
#include "system/ProgramWindows.h"
#include "system/SystemLauncher.h"
#include "system/download/DownloadViews.h"
#include "system/download/FlashInstaller.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <optional>

namespace qlx {

namespace {

constexpr const char* kVersionText = "qlxplayer 0.1 (plays projects of Quillanex 1 to 30)\n";

// Serves the real clock and the headless virtual one alike. Milliseconds are dropped, not rounded.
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
    // The remainder turns Sunday from 7 into 0 and leaves Monday to Saturday at 1 to 6.
    t.weekday = date.dayOfWeek() % 7;   // Qt counts Monday 1 .. Sunday 7
    return t;
}

} // namespace

CPlayerApp::CPlayerApp(SAppIo io) : m_io(std::move(io))
{
    // A missing sink is replaced by one that discards its text, so the other methods can call both
    // without testing them.
    if (!m_io.out)
        m_io.out = [](std::string_view) {};
    if (!m_io.err)
        m_io.err = [](std::string_view) {};
}

// Needs a drive letter, a colon and a slash of either kind: C:\a and c:/a pass, while C:a and
// /home/a do not. The length is tested first, so the three indexes stay in range. Whether the
// drive is mapped is not looked at.
bool CPlayerApp::IsWindowsForm(std::string_view path)
{
    return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
        && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// Hands the status back so that a step can report and end the run in one return statement.
int CPlayerApp::Fail(const std::string& message, int status)
{
    // The player's own texts may end with a line break of their own.
    std::string_view text = message;
    // All trailing breaks go and one is put back, so "bad file\n\n" still prints as a single line.
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    m_io.err("qlxplayer: " + std::string(text) + "\n");
    return status;
}

// Everything one run builds, in the order it is built; members are taken down in the reverse order.
struct CPlayerApp::SBackEnd {
    // The headless dialogs keep working with a pointer to this loop, so it stands before them and
    // is destroyed after them.
    std::unique_ptr<CHeadlessMessageLoop> headlessLoop;
    std::unique_ptr<CHeadlessWindow> headlessWindow;
    std::unique_ptr<CHeadlessDialogs> headlessDialogs;
    std::unique_ptr<CQtMessageLoop> qtLoop;
    // The Qt dialogs, lists, child windows, bubble and web views are made on this window or its
    // widget, so it has to stand before them here to outlive them.
    std::unique_ptr<CQtWindow> qtWindow;
    std::unique_ptr<CQtDialogs> qtDialogs;
    std::unique_ptr<IClipboard> clipboard;
    std::unique_ptr<CHeadlessListViewFactory> headlessLists;
    std::unique_ptr<CHeadlessBubbleWindow> headlessBubble;
    std::unique_ptr<IListViewFactory> qtLists;
    std::unique_ptr<IChildWindowFactory> childWindows;
    std::unique_ptr<IBubbleWindow> qtBubble;
    // Browser and Flash views, in the window or (headless) on the offscreen platform.
    std::unique_ptr<CWebViewFactory> webViews;
    // Headless: the mouse over the list views and scroll bars drawn into the page.
    std::unique_ptr<CHeadlessChildInput> headlessChildInput;
    // These three own nothing. MakeBackEnd points them at the headless or the Qt objects, and
    // later steps use them without asking which kind is running; they are null before that.
    IMessageLoop* loop = nullptr;
    IHostWindow* window = nullptr;
    IDialogs* dialogs = nullptr;

    // MakeBackEnd makes just one of the two factories, so the one that exists is the answer.
    IListViewFactory* listViews() const
    {
        return headlessLists ? static_cast<IListViewFactory*>(headlessLists.get()) : qtLists.get();
    }
    IBubbleWindow* bubble() const
    {
        return headlessBubble ? static_cast<IBubbleWindow*>(headlessBubble.get()) : qtBubble.get();
    }
};

// Clicks, keys and the wheel go nowhere while the player waits for a program, in the page and in
// its child windows alike.
struct SInputSwallow : QObject {
    // Returning true ends the event here, false lets it travel on. Paint and close events are not
    // in the list and so still reach their widgets. It is installed on the application object,
    // which makes it see the events of every widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel:
        case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
};

// The state of one run, passed by reference from step to step. Members are destroyed from the last
// to the first, so what others point to, such as the code page, the settings and the files, stands
// ahead of its users. Moving or copying a filled SRun would leave the callbacks pointing at the
// old one.
struct CPlayerApp::SRun {
    SPlayerOptions options;
    // Keeps its default when the options name no code page. The Qt title decoder holds a reference
    // to it, so it has to be settled before MakeBackEnd.
    CCodePage codePage;
    CPlayerSettings settings;
    SEventScript events;
    CRunLog runLog;
    std::function<void(std::string_view)> log;
    // Optional because it can only be built once the code page is chosen. ToWindows below uses it
    // without a test, so SetUpFiles must have run before.
    std::optional<CHostFileSystem> files;
    SBackEnd backEnd;
    // The project's own command line and what its arguments ask of the start.
    std::vector<std::string> arguments;
    // The joined line as a second copy hands it to the running one; it is taken before a
    // new-window argument is removed.
    std::string rawCommandLine;
    CPlayerWnd::SStartUp startUp;
    // Where the project comes from.
    std::string programPath;
    std::vector<uint8_t> projectBytes;
    std::vector<uint8_t> appendedBytes;         // the fallback when a project file fails to load
    std::optional<std::string> projectFolder;  // set when a separate project file is played
    std::string playedHost;                    // host path of the file whose project is played
    bool loadFailureNamed = false;             // the plain player: a failed load is its own box
    CSingleInstance instance;
    CPathMacros macros;
    std::optional<CProfileStore> profile;
    SInputSwallow inputSwallow;
    std::unique_ptr<IProgramWindows> programWindows;
    std::optional<CSystemLauncher> launcher;
    std::optional<CFlashInstaller> flashInstaller;
    std::optional<CFlashInstallation> flash;
    // Not owned. Play sets it while its inspector exists and clears it before that goes; the log
    // sink and the line watch test it at each call.
    CInspectorWindow* inspector = nullptr;     // while the player runs with --inspect

    // A host path in the player's Windows form.
    std::string ToWindows(const std::string& host) const
    {
        // A path already in Windows form is kept, and one that no drive covers comes back
        // unchanged, so the result may still be a host path.
        return IsWindowsForm(host) ? host : files->ToWindows(host).value_or(host);
    }
};

// The order matters: each step relies on fields that earlier ones have filled.
int CPlayerApp::Run(const std::vector<std::string>& argv)
{
    SRun run;
    if (std::optional<int> status = ReadOptions(run, argv))
        return *status;
    if (std::optional<int> status = ChooseCodePage(run))
        return *status;
    ReadSettings(run);
    // The back end needs the scripted dialog answers, so the events are read before it is made.
    if (std::optional<int> status = ReadEvents(run))
        return *status;
    // The headless dialogs are given the log sink when they are made, so it has to exist by then.
    if (std::optional<int> status = OpenLog(run))
        return *status;
    // Maps the drives that the next steps need to turn the project path into its Windows form.
    SetUpFiles(run);
    // Comes before the project is looked for, because that search may ask with a dialog or show a
    // failure in a box.
    MakeBackEnd(run);
    SplitProjectCommandLine(run);
    if (std::optional<int> status = FindProject(run))
        return *status;
    if (std::optional<int> status = TakeSingleInstance(run))
        return *status;
    // Waits until the project is known, since the executable path and source folder depend on
    // where it was found.
    SetUpPathMacros(run);
    return Play(run);
}

std::optional<int> CPlayerApp::ReadOptions(SRun& run, const std::vector<std::string>& argv)
{
    SOptionsResult parsed = ParsePlayerOptions(argv);
    if (!parsed.ok)
        return Fail(parsed.error);
    run.options = std::move(parsed.options);
    // The absolute path in the message shows where a relative folder was looked for. The second
    // lookup only picks the wording: a plain file "is not one", a missing path "does not exist".
    if (const std::string& cd = run.options.cdFolder; !cd.empty() && !QFileInfo(QString::fromStdString(cd)).isDir())
        return Fail("--cd needs a folder: " + QFileInfo(QString::fromStdString(cd)).absoluteFilePath().toStdString()
                    + (QFileInfo::exists(QString::fromStdString(cd)) ? " is not one" : " does not exist"));
    if (run.options.help) {
        m_io.out(PlayerUsage());
        return 0;
    }
    if (run.options.version) {
        m_io.out(kVersionText);
        return 0;
    }
    return std::nullopt;
}

// No name is no error and leaves the default in place; an unknown name ends the run rather than
// falling back to it.
std::optional<int> CPlayerApp::ChooseCodePage(SRun& run)
{
    if (run.options.codePage.empty())
        return std::nullopt;
    std::optional<CCodePage> named = CCodePage::FromName(run.options.codePage);
    if (!named)
        return Fail("unknown code page " + run.options.codePage);
    run.codePage = *named;
    return std::nullopt;
}

// The player's own settings: the file when there is one, then --set over it. A file with faults
// only costs its faulty lines.
void CPlayerApp::ReadSettings(SRun& run)
{
    std::vector<std::string> warnings;
    run.settings = CPlayerSettings::Load(CPlayerSettings::DefaultPath(), &warnings);
    // The warnings go to the error output because the log is not open yet.
    for (const std::string& warning : warnings)
        m_io.err("qlxplayer: " + warning + "\n");
    for (const SSettingAssignment& assignment : run.options.settings)
        run.settings.Override(assignment);
}

std::optional<int> CPlayerApp::ReadEvents(SRun& run)
{
    // Without an events file the script stays empty and the run goes on. With one, a file that
    // cannot be opened or parsed ends the run before anything is shown.
    const std::string& path = run.options.eventsFile;
    if (path.empty())
        return std::nullopt;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return Fail("cannot read the events file " + path);
    const QByteArray text = file.readAll();
    SEventScriptResult script = ParseEventScript(std::string_view(text.constData(), size_t(text.size())));
    if (!script.ok)
        return Fail(path + ": " + script.error);
    run.events = std::move(script.script);
    return std::nullopt;
}

std::optional<int> CPlayerApp::OpenLog(SRun& run)
{
    if (!run.runLog.Open(run.options.logFile))
        return Fail("cannot write the log " + run.options.logFile);
    // Log lines arrive in the project's code page. The file gets them as UTF-8, the inspector gets
    // the bytes as they came. The sink looks up the inspector for every line, because Play creates
    // it long after this sink is handed out.
    run.log = [&run](std::string_view line) {
        run.runLog.Write(run.codePage.ToUtf8(line));
        if (run.inspector)
            run.inspector->OnLogLine(line);
    };
    return std::nullopt;
}

void CPlayerApp::SetUpFiles(SRun& run)
{
    run.files.emplace(CHostFileSystem::CreateDefault(run.codePage));
    CHostFileSystem& files = *run.files;
    if (!run.options.cdFolder.empty()) {
        // The CD folder takes the first letter from D to Y that has no root yet: with D and E in
        // use it becomes F. The break keeps it to one drive; when all the letters are taken
        // nothing is mapped.
        for (char letter = 'D'; letter <= 'Y'; ++letter) {
            if (!files.DriveRoot(letter)) {
                files.MapDrive(letter, run.options.cdFolder, EDriveKind::CdRom);
                break;
            }
        }
    }
    // Asked only after the CD folder is mapped, since the answer can depend on it. These members
    // later feed the path macros and the Flash installer.
    m_cdDrive = files.CdDrive();
    m_tempFolder = files.TempFolder();
    m_embeddedFolder = files.EmbeddedFolder();
    m_windowsFolder = files.WindowsFolder();
    m_systemFolder = files.SystemFolder();
    files.MakeFolder(m_embeddedFolder);
}

// Fills either the headless objects or the Qt ones, never both; the pointers of the other kind
// stay null, and later code tests them to tell the two apart.
void CPlayerApp::MakeBackEnd(SRun& run)
{
    SBackEnd& b = run.backEnd;
    if (run.options.headless) {
        b.headlessLoop = std::make_unique<CHeadlessMessageLoop>();
        b.headlessWindow = std::make_unique<CHeadlessWindow>();
        b.headlessDialogs = std::make_unique<CHeadlessDialogs>(b.headlessLoop.get());
        b.headlessDialogs->SetLogSink(run.log);
        // Answers and choices come from the events file, as no user is there to press a button.
        b.headlessDialogs->SetAnswers(run.events.answers);
        b.headlessDialogs->SetChoices(run.events.choices);
        b.loop = b.headlessLoop.get();
        b.window = b.headlessWindow.get();
        b.dialogs = b.headlessDialogs.get();
        b.clipboard = std::make_unique<CMemoryClipboard>();
        b.headlessLists = std::make_unique<CHeadlessListViewFactory>();
        // Held by its concrete type for a moment, because the child input needs that type and not
        // the interface.
        auto bars = std::make_unique<CHeadlessChildWindowFactory>();
        b.headlessChildInput = std::make_unique<CHeadlessChildInput>(*b.headlessLists, *bars);
        // Moving the pointer does not move the factory itself, so the reference the child input
        // was given stays valid.
        b.childWindows = std::move(bars);
        b.headlessBubble = std::make_unique<CHeadlessBubbleWindow>();
        // Pages and movies run in real time: the virtual clock waits for them while they show.
        b.webViews = std::make_unique<CWebViewFactory>(nullptr);
        b.webViews->SetLoadWait(run.settings.Integer("web", "load_wait_ms", CWebViewFactory::kDefaultLoadWaitMs));
        b.headlessLoop->SetClockPacer(b.webViews.get());
        b.headlessLoop->AddInputRouter(b.webViews.get());
        b.headlessLoop->AddInputRouter(b.headlessChildInput.get());
        return;
    }
    // The callbacks below hold references to these two members of the run. Both stand before the
    // back end in SRun and so outlive it.
    const CCodePage& codePage = run.codePage;
    CHostFileSystem& files = *run.files;
    b.qtLoop = std::make_unique<CQtMessageLoop>();
    b.qtWindow = std::make_unique<CQtWindow>();
    b.qtWindow->SetTitleDecoder([&codePage](std::string_view bytes) { return codePage.ToUnicode(bytes); });
    b.qtDialogs = std::make_unique<CQtDialogs>(b.qtWindow->widget(), codePage);
    // Dialogs show host paths while the project deals in Windows ones. On the way out a path
    // without a mapping is passed on as it is; on the way back a file outside the mapped drives
    // gives an empty string.
    b.qtDialogs->SetPathConverters(
        [&files](const std::string& path) { return QString::fromStdString(files.ToHost(path).value_or(path)); },
        [&files](const QString& host) { return files.ToWindows(host.toStdString()).value_or(std::string()); });
    b.qtDialogs->SetScreenDpiY(b.qtWindow->ScreenDpiY());
    b.loop = b.qtLoop.get();
    b.window = b.qtWindow.get();
    b.dialogs = b.qtDialogs.get();
    b.clipboard = std::make_unique<CQtClipboard>(codePage);
    b.qtLists = std::make_unique<CQtListViewFactory>(*b.qtWindow, codePage);
    b.childWindows = std::make_unique<CQtChildWindowFactory>(*b.qtWindow);
    b.qtBubble = std::make_unique<CQtBubbleWindow>(b.qtWindow->widget());
    b.webViews = std::make_unique<CWebViewFactory>(b.qtWindow.get());
}

// Where Flash objects find Ruffle: the copy installed with the player (unless flash.bundled is
// off), then the player's component folder, where a downloaded copy is installed.
std::vector<std::string> CPlayerApp::RuffleFolders(const CPlayerSettings& settings, const std::string& executable)
{
    std::vector<std::string> folders;
    if (settings.Bool("flash", "bundled", true)) {
        // The folder next to the binary: /opt/player/bin/qlxplayer gives /opt/player/bin/ruffle.
        const QString beside = QFileInfo(QString::fromStdString(executable)).absolutePath() + "/ruffle";
        folders.push_back(QDir::cleanPath(beside).toStdString());
#ifdef QLX_INSTALLED_RUFFLE_DIR
        // Present only in builds that define an install folder; it is listed after the one beside
        // the binary and before the downloaded copy.
        folders.push_back(QLX_INSTALLED_RUFFLE_DIR);
#endif
    }
    folders.push_back(ComponentFolder());
    return folders;
}

SFlashInstallerServices CPlayerApp::MakeFlashInstaller(SRun& run)
{
    SFlashInstallerServices installer;
    const SBackEnd& b = run.backEnd;
    installer.dialogs = b.dialogs;
    // A headless run has no window, so the owner is null there and the headless view below does
    // without one.
    QWidget* owner = b.qtWindow ? b.qtWindow->widget() : nullptr;
    const bool headless = run.options.headless;
    // Called when a view is wanted, not now. It captures plain copies of the owner pointer and the
    // flag, so it does not depend on this function's locals.
    installer.makeView = [owner, headless]() -> std::unique_ptr<IDownloadView> {
        if (headless)
            return std::make_unique<CHeadlessDownloadView>();
        return std::make_unique<CQtDownloadView>(owner);
    };
    installer.downloadUrl = run.settings.Text("flash", "download_url", "");
    installer.expectedSha256 = run.settings.Text("flash", "download_sha256", "");
    // Clamped while still 64 bits wide, so a huge setting cannot wrap when it becomes an int: 0
    // gives 1 second, 5000 gives 3600, and no setting gives 30.
    installer.limits.timeoutSeconds = int(std::clamp<int64_t>(run.settings.Integer("flash", "download_timeout_s", 30), 1, 3600));
    // The installer works with host paths, so the Windows form kept in the member is mapped back;
    // without a mapping it gets an empty string.
    installer.tempFolder = run.files->ToHost(m_tempFolder).value_or(std::string());
    installer.componentFolder = ComponentFolder();
    installer.isRuffleBuild = &CFlashInstallation::IsRuffleBuild;
    installer.diagnostics = m_io.out;
    installer.log = run.log;
    return installer;
}

// Both the Ruffle search and the installer take the folder from here, so a downloaded copy lands
// where it is looked for. On Linux the base is usually ~/.local/share.
std::string CPlayerApp::ComponentFolder()
{
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/qlxplayer/components/ruffle")
        .toStdString();
}

// For failures once the back end exists, as it needs its dialogs; earlier steps can only use Fail.
// The message appears in a box and on the error output.
int CPlayerApp::ShowFailure(SRun& run, const std::string& message)
{
    SMessageBox box;
    box.caption = "qlxplayer";
    box.text = message;
    run.backEnd.dialogs->MessageBox(box);
    return Fail(message);
}

// Turns the options into the project's own command line. Run calls it once, and AskForProject
// again after a file is chosen, so it rebuilds the argument lists from the options each time. With
// no project the list stays empty, which FindProject takes as the sign to ask or to play its own
// trailer.
void CPlayerApp::SplitProjectCommandLine(SRun& run)
{
    // Argument 0 is the project in Windows form, the rest as given.
    std::vector<std::string> arguments;
    if (!run.options.project.empty()) {
        arguments.push_back(run.ToWindows(run.options.project));
        // Empty arguments are left out, so those behind them move up: "", "x" makes x argument 1.
        for (const std::string& argument : run.options.arguments)
            if (!argument.empty())
                arguments.push_back(run.codePage.FromUtf8(argument));
    }
    // Limited before joining, so the raw line and the separate arguments describe the same list.
    arguments = LimitCommandLine(std::move(arguments));
    run.rawCommandLine = JoinCommandLine(arguments);
    if (arguments.size() >= 2) {
        // Only argument 1 can ask for a new window. When it does, its page goes into the start-up
        // data and the list is cut back to the project alone, so that neither it nor anything
        // after it reaches the project as an argument.
        if (std::optional<SNewWindowArgument> newWindow = ParseNewWindowArgument(arguments[1])) {
            run.startUp.newWindow = newWindow->newWindow;
            run.startUp.startPage = newWindow->startPage;
            arguments.resize(1);
        }
    }
    run.startUp.arguments = arguments;
    run.arguments = std::move(arguments);
}

// Settles which bytes are played and which program path the project sees. A stand-alone argument
// beats this player's own trailer and becomes the program path; a plain project file beats the
// trailer too, but keeps the trailer's project as a fallback and this player as the program. An
// empty result means the bytes are ready for Play.
std::optional<int> CPlayerApp::FindProject(SRun& run)
{
    // A stand-alone file given as argument 0, else this player's own trailer (a project file given
    // as argument 0 replaces its project), else a project file.
    const bool ownIsStandAlone = HasStandAloneTrailer(m_io.ownExecutable);
    if (run.arguments.empty() && !ownIsStandAlone) {
        if (std::optional<int> status = AskForProject(run))
            return status;
    }
    const std::vector<std::string>& arguments = run.arguments;
    const std::string& project = run.options.project;
    // Reading the trailer needs a host path. An argument in Windows form is mapped back, with the
    // path from the options as the fallback; any other form means no drive covered it, so the path
    // from the options is used directly.
    const std::string argumentHost = arguments.empty() ? std::string()
        : IsWindowsForm(arguments[0]) ? run.files->ToHost(arguments[0]).value_or(project) : project;
    run.programPath = run.ToWindows(m_io.ownExecutable);
    if (!ownIsStandAlone) {
        // The plain player plays argument 0, so a file it cannot play is an error naming the file.
        const SProjectFileCheck check = CheckProjectFile(argumentHost);
        if (check.kind == EProjectFileKind::Unusable)
            return ShowFailure(run, check.problem);
        run.loadFailureNamed = true;
    }
    run.playedHost = argumentHost.empty() ? m_io.ownExecutable : argumentHost;
    // The test for an empty path comes first, so no trailer is looked for when there is no
    // argument.
    const bool argumentIsStandAlone = !argumentHost.empty() && HasStandAloneTrailer(argumentHost);
    if (argumentIsStandAlone || ownIsStandAlone) {
        const std::string host = argumentIsStandAlone ? argumentHost : m_io.ownExecutable;
        if (argumentIsStandAlone)
            run.programPath = arguments[0];
        SStandAloneResult standAlone = ReadStandAlone(host, host);
        if (!standAlone.ok())
            return ShowFailure(run, standAlone.message);
        run.projectBytes = std::move(standAlone.project);
        run.playedHost = host;
        // Only stand-alone files bring these two values, so a plain project started by a plain
        // player never takes the single-instance path.
        run.startUp.oneInstance = standAlone.oneInstance;
        run.startUp.guid = standAlone.guid;
    }
    if (!argumentIsStandAlone && !argumentHost.empty()) {
        // A file that is no project is ignored when a project is appended; it is only an argument.
        std::optional<std::vector<uint8_t>> bytes = run.files->ReadFile(arguments[0]);
        if (bytes && LooksLikeProject(*bytes)) {
            // The trailer's project is moved aside before its place is filled. For a plain player
            // there is none to move, so the fallback stays empty and Play has nothing to turn to.
            run.appendedBytes = std::move(run.projectBytes);
            run.projectBytes = std::move(*bytes);
            // Having a value here is what makes SetUpPathMacros point the source folder at the
            // project file's own folder.
            run.projectFolder = FolderOfPath(arguments[0]);
        } else if (!ownIsStandAlone) {
            return ShowFailure(run, "Cannot open " + argumentHost + ": it cannot be read");
        }
    }
    return std::nullopt;
}

// Returns a status only when nothing was chosen: 0 for a closed window dialog, the failure status
// for a headless run. Otherwise the choice is stored as if it had been on the command line.
std::optional<int> CPlayerApp::AskForProject(SRun& run)
{
    SFileDialog dialog;
    dialog.filter = kProjectFileFilter;
    dialog.title = "Open a Quillanex project";
    std::optional<std::string> chosen = run.backEnd.dialogs->OpenFile(dialog);
    if (!chosen) {
        // Closing the dialog in a window is the user's choice; a headless run has nothing to do.
        if (!run.options.headless)
            return 0;
        m_io.err(PlayerUsage());
        return Fail("no project to play: give a project or stand-alone file");
    }
    // The dialog may answer in either form. The option is kept as a host path where one can be
    // found, because FindProject uses it as such when the argument has no Windows form.
    run.options.project = IsWindowsForm(*chosen) ? run.files->ToHost(*chosen).value_or(*chosen) : *chosen;
    // The lists were built while there was no project, so they are made again with the chosen file
    // as argument 0.
    SplitProjectCommandLine(run);
    return std::nullopt;
}

std::optional<int> CPlayerApp::TakeSingleInstance(SRun& run)
{
    // One running copy per one-instance stand-alone file: a second one hands over its command line.
    const CPlayerWnd::SStartUp& startUp = run.startUp;
    // The claim is tried last, so a file that does not ask for one instance never takes it, and
    // neither does a new-window start, which is meant to run beside the first copy.
    if (startUp.oneInstance && !startUp.newWindow && !run.instance.Acquire(startUp.guid)) {
        // The first copy receives this in the listener that Play sets up, and this run ends with 0
        // since its request was passed on.
        CSingleInstance::SendActivation(startUp.guid, FileNameOfPath(run.programPath), run.rawCommandLine);
        return 0;
    }
    return std::nullopt;
}

void CPlayerApp::SetUpPathMacros(SRun& run)
{
    CPathMacros& macros = run.macros;
    macros.SetExecutablePath(run.programPath);
    if (run.projectFolder) {
        // A project played from its own file finds its files beside itself.
        macros.SetSrcDir(*run.projectFolder);
        // Keeps what stands before the first backslash: D:\games\demo gives D:. A folder without a
        // backslash is taken whole.
        macros.SetSrcDrive(run.projectFolder->substr(0, run.projectFolder->find('\\')));
    }
    macros.SetCdDrive(m_cdDrive);
    macros.SetEmbeddedFolder(m_embeddedFolder);
    macros.SetWindowsFolder(m_windowsFolder);
    macros.SetSystemFolder(m_systemFolder);
    macros.SetTempFolder(m_tempFolder);
}

SLauncherServices CPlayerApp::LauncherServices(SRun& run)
{
    SLauncherServices launch;
    launch.log = run.log;
    launch.dialogs = run.backEnd.dialogs;
    launch.files = &*run.files;
    launch.settings = &run.settings;
    CPathMacros* macros = &run.macros;
    // Goes through a pointer and not a copy, so an expansion sees the macros as they are at that
    // moment, including changes made after this call.
    launch.expandPathMacros = [macros](std::string_view text) { return macros->ExpandPathMacros(text); };
    launch.ownExecutable = m_io.ownExecutable;
    launch.codePage = run.codePage;
    launch.headless = run.options.headless;
    if (!run.options.headless) {
        // While a program is waited for the window paints and its close box works, but clicks and
        // keys are not taken.
        CQtMessageLoop* loop = run.backEnd.qtLoop.get();
        // Handles the events that are due and answers whether to wait on; it turns false once the
        // loop has been asked to quit.
        launch.keepWaiting = [loop] {
            // Not ExcludeUserInputEvents: Qt counts the close box among the input it would hold back.
            QCoreApplication::processEvents();
            return !loop->QuitRequested();
        };
        SInputSwallow* swallow = &run.inputSwallow;
        // The hold on the loop and the event filter go on and off together. Leaving the filter
        // installed after the wait would keep the player deaf to clicks and keys.
        launch.holdWhileWaiting = [loop, swallow](bool waiting) {
            loop->Hold(waiting, true);
            if (waiting)
                QCoreApplication::instance()->installEventFilter(swallow);
            else
                QCoreApplication::instance()->removeEventFilter(swallow);
        };
        launch.openWithDesktop = [](const std::string& hostPath) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(hostPath)));
        };
        // Finding the windows of other programs is done through X11 here, so on another Qt
        // platform the pointer stays null. The run owns the object and the launcher only borrows
        // it.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            run.programWindows = CreateX11ProgramWindows();
        launch.programWindows = run.programWindows.get();
    }
    return launch;
}

// Builds the remaining parts inside the run and fills the services with plain pointers to them.
// The services own none of these, so the run has to outlive the player that receives them, which
// it does because Play only borrows the run.
void CPlayerApp::MakeServices(SRun& run, SPlayerServices& services)
{
    run.profile.emplace(CProfileStore::CreateDefault(run.codePage));
    run.launcher.emplace(LauncherServices(run));
    const SBackEnd& b = run.backEnd;
    services.loop = b.loop;
    services.window = b.window;
    services.dialogs = b.dialogs;
    services.files = &*run.files;
    services.profile = &*run.profile;
    services.settings = &run.settings;
    services.sound = ReadSoundLevel(run.settings);
    services.macros = &run.macros;
    services.launcher = &*run.launcher;
    services.clipboard = b.clipboard.get();
    services.listViews = b.listViews();
    services.childWindows = b.childWindows.get();
    services.bubble = b.bubble();
    services.webViews = b.webViews.get();
    // Built inside the run before the Flash services take its address below; replacing it later
    // would leave their callback with a stale object.
    run.flashInstaller.emplace(MakeFlashInstaller(run));
    SFlashInstallServices flash;
    flash.dialogs = b.dialogs;
    flash.ruffleFolders = RuffleFolders(run.settings, m_io.ownExecutable);
    CFlashInstaller* installer = &*run.flashInstaller;
    // Nothing is downloaded at this point; the installer only starts when the Flash side calls
    // this.
    flash.downloadAndInstall = [installer] { return installer->DownloadAndInstallFlash(); };
    run.flash.emplace(std::move(flash));
    services.flash = &*run.flash;
    services.codePage = run.codePage;
    services.log = run.log;
    services.trace = run.options.trace;
    // Without --inspect the watch stays empty. With it, the inspector is still tested for each
    // line, since a headless run makes none and Play clears the pointer at the end.
    if (run.options.inspect) {
        services.lineWatch = [&run](const CScript& script, size_t index, const CScriptLine& line) {
            if (run.inspector)
                run.inspector->OnScriptLine(script, index, line);
        };
    }
    services.headless = run.options.headless;
    services.audioFile = run.options.audioFile;
    services.warn = m_io.err;
    services.programPath = run.programPath;
    // A window remembers the last scale and full-screen choice of each project, by the identity
    // of a stand-alone file or else by the project file's place; virtual runs stay the same
    // every time, so they neither read nor write them. The command line wins over both.
    int rememberedScale = 0;
    bool rememberedFullScreen = false;
    if (!run.options.headless) {
        // The section is "window." and the GUID, or the absolute path when the GUID is not valid,
        // such as window./home/a/demo. The absolute path gives one project the same section
        // whatever folder the player was started from.
        services.windowSettingsSection = "window."
            + (IsValidGuid(run.startUp.guid) ? run.startUp.guid
                                             : QFileInfo(QString::fromStdString(run.playedHost)).absoluteFilePath().toStdString());
        rememberedScale = int(run.settings.Integer(services.windowSettingsSection, "scale", 0));
        rememberedFullScreen = run.settings.Bool(services.windowSettingsSection, "full_screen", false);
    }
    // The first usable value wins: a scale above 0 from the command line, then a remembered one
    // within the limits. A remembered value outside them counts as none and gives 0.
    services.viewScale = run.options.scale > 0 ? run.options.scale
        : rememberedScale >= kMinViewScale && rememberedScale <= kMaxViewScale ? rememberedScale
        : 0;
    services.forceFullScreen = run.options.fullScreen || rememberedFullScreen;
    if (run.options.headless) {
        // Virtual time runs from a fixed moment, so that every headless run is the same.
        const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        // The loop counts milliseconds from its start: at 90000 the project reads 00:01:30 on 1
        // January 2000, a Saturday, so weekday 6. The start is in UTC, which keeps the host's time
        // zone and clock changes out of it.
        CHeadlessMessageLoop* clock = b.headlessLoop.get();
        services.localTime = [start, clock] { return LocalTimeOf(start.addMSecs(qint64(clock->Now()))); };
        // A fixed seed gives the same random numbers in each headless run, as the fixed start does
        // for the time.
        services.randomSeed = 1;
    } else {
        services.localTime = [] { return LocalTimeOf(QDateTime::currentDateTime()); };
        // The cast keeps the low 32 bits of the millisecond count, which is enough to make starts
        // differ.
        services.randomSeed = uint32_t(QDateTime::currentMSecsSinceEpoch());
    }
}

// Loads the project, connects what may call into the player from outside and runs it to the end.
// The player is a local that borrows the services and the run; the runner and the inspector are
// declared after it and so are gone before it is.
int CPlayerApp::Play(SRun& run)
{
    SPlayerServices services;
    MakeServices(run, services);
    CPlayerWnd player(services);
    player.SetStartUp(run.startUp);
    // A project file that cannot be read gives way to the appended project without a word; one
    // that the plain player was given is an error that names it.
    const bool quiet = !run.appendedBytes.empty() || run.loadFailureNamed;
    // The player keeps quiet when a fallback can still be tried or when this function will name
    // the file itself.
    bool loaded = player.LoadProjectBytes(run.projectBytes, quiet);
    if (!loaded && !run.appendedBytes.empty()) {
        // From here the project appended to this player is the one played, so a failure message
        // must name this binary and no longer the file that failed.
        run.playedHost = m_io.ownExecutable;
        run.macros.SetExecutablePath(run.programPath);
        loaded = player.LoadProjectBytes(run.appendedBytes);
    }
    if (!loaded) {
        // Reason and position are asked from the player after the last attempt, so they belong to
        // the file named here.
        const std::string message =
            DamagedProjectMessage(run.playedHost, player.LoadFailureReason(), player.LoadTruncatedAt());
        // The player has shown its own messages for the project of a stand-alone file it runs as.
        return run.loadFailureNamed ? ShowFailure(run, message) : Fail(message);
    }
    m_projectVersion = player.ProjectVersion();

    SBackEnd& b = run.backEnd;
    std::unique_ptr<CHeadlessRunner> runner;
    if (run.options.headless) {
        const CCodePage& codePage = run.codePage;
        // The runner keeps references to the player, the loop and the window, all of which outlive
        // it.
        runner = std::make_unique<CHeadlessRunner>(
            player, *b.headlessLoop, *b.headlessWindow, m_io.out, m_io.err,
            [&codePage](std::string_view text) { return codePage.ToUtf8(text); });
        runner->SetBubble(b.headlessBubble.get());
        CWebViewFactory* views = b.webViews.get();
        // The web views are painted by their own factory, so the runner is given a way to add them
        // to a frame.
        runner->SetChildWindowPainter([views](QImage& frame) { views->PaintViews(frame); });
    }
    // Held only when TakeSingleInstance made a successful claim; other runs do not listen.
    if (run.instance.held()) {
        CHeadlessRunner* headless = runner.get();
        // Takes the command line of a second start into this player. The headless runner is told
        // as well, so that it knows of the activation.
        run.instance.Listen([&player, headless](const std::string& exeName, const std::string& commandLine) {
            player.Activate(exeName, commandLine);
            if (headless)
                headless->NoteActivation();
        });
        run.log("instance " + EscapeLogText(run.startUp.guid));
    }

    std::unique_ptr<CInspectorWindow> inspector;
    // The inspector is built on the Qt loop and window, so with --headless the option opens
    // nothing.
    if (run.options.inspect && b.qtLoop) {
        inspector = std::make_unique<CInspectorWindow>(player, *b.qtLoop, b.qtWindow.get(), run.codePage);
        run.inspector = inspector.get();
    }

    // SIGINT, SIGTERM and SIGHUP end the run through its exit path: a window from its event loop, a
    // headless run through the stop flag its loop and scripts watch.
    std::optional<CStopSignals> stopSignals;
    if (!runner) {
        stopSignals.emplace();
        // An open dialog runs an event loop of its own, so closing the player is not enough and
        // the dialogs are cancelled too.
        stopSignals->CallOnQtLoop([&player] {
            player.OnOK();
            CQtDialogs::CancelOpenDialogs();
        });
    } else {
        stopSignals.emplace();
        // The runner is handed the address of the flag, so the signal object has to stay in place
        // while the runner works.
        runner->SetStopSignal(&stopSignals->StopFlag());
    }

    int status = 0;
    if (runner) {
        SHeadlessOutputs outputs;
        outputs.runForMs = run.options.runForMs;
        outputs.maxTimeMs = run.options.maxTimeMs;
        outputs.timeoutSeconds = run.options.timeoutSeconds;
        outputs.screenshotFile = run.options.screenshotFile;
        outputs.printVars = run.options.printVars;
        status = runner->Run(run.events, outputs);
    } else {
        player.OnInitDialog();
        if (inspector)
            inspector->Show();
        // The project can close the player while it starts up. The loop is then not entered, as
        // the request to end it may already have passed.
        status = player.Closed() ? 0 : b.qtLoop->Run();
    }
    // The recording is finished whatever the status is, because that call stands first. A failure
    // there turns a 0 into 1 but leaves another status as it was.
    if (!player.Media().FinishRecording() && status == 0)
        status = 1;
    // The inspector goes when this function returns, but the log sink lives on in the run and must
    // not find the old pointer.
    run.inspector = nullptr;
    // The listener refers to the player and the runner, which end with this function while the
    // instance stays in the run, so listening stops here.
    run.instance.Release();
    // A run ended by a signal reports the signal's own status, even over a failed recording or the
    // runner's result.
    if (stopSignals && stopSignals->Signal() != 0)
        return stopSignals->ExitStatus();
    return status;
}

} // namespace qlx
