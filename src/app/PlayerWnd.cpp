// Loading projects, the window's initialisation, the paint path, and the exit and close paths.

#include "app/PlayerWnd.h"
#include "script/ScriptText.h"
#include "app/StandAlone.h"

#include "app/CursorFile.h"
#include "app/PlayerExternalWindows.h"
#include "app/PlayerMedia.h"
#include "app/PlayerObjects.h"
#include "app/PlayerSystem.h"
#include "app/PlayerWebObjects.h"
#include "app/PlayerWndBridges.h"
#include "app/RunLog.h"
#include "app/WindowComposeOptions.h"
#include "app/WindowPlan.h"
#include "media/VideoObjects.h"
#include "model/Project.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "platform/files/ProfileStore.h"
#include "render/forms/Tooltip.h"
#include "render/forms/TooltipTracker.h"
#include "render/objects/ObjectDrawers.h"
#include "render/objects/ObjectParams.h"
#include "render/objects/RenderCommands.h"

#include <QString>

#include <sys/resource.h>

namespace qlx {

std::string DescribeScriptLine(const CScriptLine& line)
{
    return IsCommentCode(line.code) ? std::string() : ScriptLineText(line);
}

// The parts are built in the order they need each other: the evaluator takes the bridge, the
// runner takes the evaluator, and many later parts take the runner. The page manager made here is
// empty and holds the place until a project is read. The order of the push_back calls matters as
// well, since extensions are asked in that order: objects, system, media, web objects, external
// windows.
CPlayerWnd::CPlayerWnd(SPlayerServices services)
    : m_services(std::move(services)),
      m_evaluatorBridge(std::make_unique<CEvaluatorBridge>(*this)),
      m_objectHooks(std::make_unique<CObjectHooks>(*this)),
      m_parserMessages(std::make_unique<CParserMessages>(*this)),
      m_pages(std::make_unique<CPageManager>()),
      m_evaluator(m_evaluatorBridge.get(), m_services.macros)
{
    m_evaluator.SeedRandom(m_services.randomSeed);
    m_runner = std::make_unique<CScriptRunner>(*this, m_evaluator);
    m_pages->SetScriptRunner(this);
    // The object kinds whose timers, commands and drawing the renderer carries.
    RegisterDrawers(m_compositor);
    m_transition = std::make_unique<CTransitionPlayer>(*m_services.loop, kTimerTransition);
    m_animatedGifs = std::make_unique<CAnimatedGif>(*m_runner);
    m_animatedGifs->RegisterDrawers(m_compositor);
    m_animatedGifs->RegisterCommands();
    m_effects = std::make_unique<CEffectObject>(*this);
    m_effects->RegisterDrawers(m_compositor);
    m_motion = std::make_unique<CMotion>(*m_runner);
    m_motion->RegisterCommands();
    m_compositor.SetChildWindowFactory(m_services.childWindows);
    m_motion->SetChildWindowFactory(m_services.childWindows);

    SRenderCommandServices render;
    render.compositor = &m_compositor;
    render.files = m_services.files;
    IMessageLoop* loop = m_services.loop;
    // The record is allocated on the heap because it has to outlive this call: only its address
    // travels in the message, as lParam.
    render.postDeleteObject = [loop](CPage& page, CPageObject& object) {
        loop->PostMessage(kMsgDeleteObject, 0, reinterpret_cast<intptr_t>(new SDeleteObjectRequest{&page, &object}));
    };
    RegisterCommands(*m_runner, render);
    const int dpiY = m_services.window->ScreenDpiY();
    m_objectParams = std::make_unique<CObjectParams>(*m_runner, dpiY, m_parserMessages.get());
    m_objectParams->RegisterCommands(*m_runner);

    CPlayerObjects::SServices objects;
    objects.runner = m_runner.get();
    objects.compositor = &m_compositor;
    objects.loop = m_services.loop;
    objects.window = m_services.window;
    objects.clipboard = m_services.clipboard;
    objects.childWindows = m_services.childWindows;
    objects.listViews = m_services.listViews;
    objects.files = m_services.files;
    objects.codePage = &m_services.codePage;
    objects.randomSeed = m_services.randomSeed;
    objects.listDoubleClicked = [this](CPageObject& list, SPoint point) {
        if (CPage* page = m_pages ? m_pages->CurrentPage() : nullptr)
            HideMenus(*page, point, nullptr);
        (void)list;
    };
    // m_media is built further down. The callback reads the member when it runs, so no video may
    // move before the constructor gets there.
    objects.videoMoved = [this](CPageObject& video) {
        if (CVideoWindow* window = m_media->Videos().WindowOf(video, false))
            window->Sync();
    };
    m_objects = std::make_unique<CPlayerObjects>(objects);
    m_extensions.push_back(m_objects.get());

    SSystemServices system;
    system.launcher = m_services.launcher;
    system.dialogs = m_services.dialogs;
    system.files = m_services.files;
    system.clipboard = m_services.clipboard;
    system.macros = m_services.macros;
    system.window = m_services.window;
    system.settings = m_services.settings;
    system.codePage = m_services.codePage;
    system.screenDpiY = dpiY;
    // Empties the position that ApplyWindowSettings may have left for later, so that
    // ApplyDeferredPlacement finds nothing to apply and does not move the window again.
    system.cancelPendingPlacement = [this] { m_deferredPlacement.reset(); };
    // The page painted as the window shows it, into a picture of the client area's size.
    system.windowPicture = [this] {
        const SSize client = m_services.window->ClientSize();
        // A client side of 0 or less gives a null QImage, which is returned unpainted.
        QImage picture(std::max(0, client.cx), std::max(0, client.cy), QImage::Format_RGB32);
        if (!picture.isNull()) {
            picture.fill(Qt::black);
            CDrawDevice device(picture);
            OnPaint(device, {0, 0, client.cx, client.cy});
        }
        return picture;
    };
    m_system = std::make_unique<CPlayerSystem>(*m_runner, std::move(system));
    m_extensions.push_back(m_system.get());

    CPlayerMedia::SServices media;
    media.player = this;
    media.runner = m_runner.get();
    media.loop = m_services.loop;
    media.dialogs = m_services.dialogs;
    media.files = m_services.files;
    media.liveSound = !m_services.headless;
    media.recordFile = m_services.audioFile;
    media.warn = m_services.warn;
    m_media = std::make_unique<CPlayerMedia>(media);
    // The player's sound level (the settings, --volume, --mute) is the mix's master level.
    m_media->Engine().SetMasterVolume(m_services.sound.volume / 100.0);
    m_media->Engine().SetMasterMute(m_services.sound.mute);
    m_extensions.push_back(m_media.get());
    m_webObjects = std::make_unique<CPlayerWebObjects>(*this, m_services);
    m_extensions.push_back(m_webObjects.get());

    CPlayerExternalWindows::SServices external;
    external.runner = m_runner.get();
    external.loop = m_services.loop;
    external.childWindows = m_services.childWindows;
    external.launcher = m_services.launcher;
    external.settings = m_services.settings;
    external.log = m_services.log;
    external.expandPathMacros = [this](std::string_view text) { return ExpandPathMacros(text); };
    external.codePage = m_services.codePage;
    external.wineCommandHelper = CPlayerExternalWindows::FindWineCommandHelper();
    m_externalWindows = std::make_unique<CPlayerExternalWindows>(external);
    m_extensions.push_back(m_externalWindows.get());
    m_motion->SetWindowHooks(m_objects.get());
    // Both pointers stay null when the services have no bubble window. The bubble comes first
    // because the tracker is given a reference to it; members are destroyed in reverse order, so
    // the tracker also goes first.
    if (m_services.bubble) {
        m_bubble = std::make_unique<CBubble>(m_services.bubble, dpiY, &m_services.codePage);
        m_tooltips = std::make_unique<CTooltipTracker>(*m_bubble, *m_services.loop, *m_services.window);
    }
    if (m_services.trace || m_services.lineWatch) {
        m_runner->SetLineObserver([this](const CScript& script, size_t index, const CScriptLine& line) {
            if (m_services.trace) {
                std::string text = DescribeScriptLine(line);
                // DescribeScriptLine gives comments an empty text, which keeps them out of the
                // log. Logged line numbers count from 1, so index 0 is written as 1.
                if (!text.empty())
                    Log("trace " + EscapeLogText(script.ownerName) + " | " + std::to_string(index + 1) + " | "
                        + EscapeLogText(text));
            }
            if (m_services.lineWatch)
                m_services.lineWatch(script, index, line);
        });
    }
    m_services.loop->AttachWindow(m_services.window);
    // Done last, because from here on the loop can deliver events, and their handlers use the
    // parts built above.
    m_services.loop->SetHandler(this);
}

// The destroyed flag goes up first, so that WindowExists already answers no while the scripts are
// being aborted. The loop then loses its handler before the page is taken apart, and the page's
// objects are released while the extensions, which are members, still exist.
CPlayerWnd::~CPlayerWnd()
{
    m_destroyed = true;
    m_runner->AbortScripts();
    m_services.loop->SetHandler(nullptr);
    if (m_pages) {
        if (CPage* page = m_pages->CurrentPage())
            ReleasePageObjects(*page);
        m_pages->embeddedFiles.Destroy();
    }
}

void CPlayerWnd::Log(std::string_view line) const
{
    if (m_services.log)
        m_services.log(line);
}

bool CPlayerWnd::RunScript(CScript& script, std::string_view ownerName)
{
    script.ownerName = std::string(ownerName);
    return m_runner->RunScript(script);
}

// Only stores the values. OnInitDialog goes to the start page and publishes the arguments, so this
// call has to come before it.
void CPlayerWnd::SetStartUp(SStartUp startUp)
{
    m_oneInstance = startUp.oneInstance;
    m_guid = std::move(startUp.guid);
    m_newWindow = startUp.newWindow;
    m_startPage = std::move(startUp.startPage);
    m_arguments = std::move(startUp.arguments);
}

// ---------------------------------------------------------------------------------------------
// Projects

bool CPlayerWnd::ReadProject(std::span<const uint8_t> bytes, bool quietFailure)
{
    CLoadOptions options;
    if (m_services.files) {
        if (auto host = m_services.files->ToHost(m_services.files->EmbeddedFolder()))
            options.embeddedFolder = *host;
    }
    if (m_services.macros) {
        options.sourceFolder = m_services.macros->SrcDir();
        options.sourceDrive = m_services.macros->SrcDrive();
    }
    CCodePage codePage = m_services.codePage;
    options.wideToAnsi = [codePage](std::u16string_view text) {
        return codePage.FromUnicode(QString::fromUtf16(text.data(), qsizetype(text.size())));
    };
    options.previousSettings = &m_settings;

    CProjectLoadResult result = LoadProject(bytes, options);
    // Recorded before any return, so a quiet failure can still be asked about through LoadFailed
    // and LoadFailureReason.
    m_loadFailed = !result.ok;
    m_loadFailureReason = result.error;
    m_loadTruncatedAt = result.truncatedAt;
    // A quiet failure neither shows its messages nor closes the window, which leaves the caller
    // free to try another project.
    if (!result.ok && quietFailure)
        return false;
    for (const std::string& message : result.messages)
        ShowMessage(message);
    if (!result.ok) {
        // Version 0 closes the way Exit does; any other failure the way the close box does,
        // except while the appended project is read at start (the process then just ends).
        bool versionZero = false;
        for (const std::string& message : result.messages)
            versionZero = versionZero || message == kMsgVersionZero;
        if (versionZero)
            OnOK();
        else if (!m_startupFlag)
            OnCancel();
        return false;
    }
    // Only a successful load gets this far. A failed one does not replace the version, the
    // settings or the page manager.
    m_projectVersion = result.version;
    m_settings = result.settings;
    // The old manager is kept, not freed, since a script of its pages may still be on the stack.
    // After StopRunningProject it is just the empty one made there.
    if (m_pages)
        m_retired.push_back(std::move(m_pages));
    m_pages = std::move(result.pageManager);
    m_pages->SetScriptRunner(this);
    m_mastersPrepared = false;
    ForgetInputState();
    return true;
}

bool CPlayerWnd::LoadProjectBytes(std::span<const uint8_t> bytes, bool quietFailure)
{
    // While the flag is up, a failure that is not quiet shows its messages but does not go through
    // OnCancel. Version 0 still ends in OnOK.
    m_startupFlag = true;
    bool ok = ReadProject(bytes, quietFailure);
    m_startupFlag = false;
    return ok;
}

void CPlayerWnd::StopRunningProject()
{
    // Scripts are aborted before the page's objects are released, so that none of them goes on
    // with an object that has been let go.
    m_runner->AbortScripts();
    if (m_pages) {
        m_pages->ResetRuntimeState();
        if (CPage* page = m_pages->CurrentPage())
            ReleasePageObjects(*page);
    }
    if (m_initialised) {
        m_runner->KillPageAndScriptTimers();
        m_runner->ClearPageTimerAction();
    }
    ForgetInputState();
    if (m_pages) {
        // The files go first: the next project may carry files of the same names. The pages stay
        // alive until no script of theirs is on the stack any more.
        m_pages->embeddedFiles.Destroy();
        m_retired.push_back(std::move(m_pages));
    }
    m_pages = std::make_unique<CPageManager>();
    m_pages->SetScriptRunner(this);
}

void CPlayerWnd::CollectRetired()
{
    // A depth above 0 means a script is still on the stack and may belong to a retired page, so
    // nothing is freed until a later call finds 0.
    if (m_runner->Depth() == 0)
        m_retired.clear();
}

bool CPlayerWnd::OpenProjectFile(std::string_view windowsPath)
{
    if (!m_services.files)
        return false;
    // Opening fails silently: the player was always quiet about project files it cannot read.
    std::optional<std::vector<uint8_t>> bytes = m_services.files->ReadFile(windowsPath);
    if (!bytes)
        return false;
    // The running project is given up only once the bytes are in hand, so a file that cannot be
    // read changes nothing. A file that can be read but not loaded is a different case: the old
    // project is gone by then, and ReadProject shows its messages and takes a closing path.
    StopRunningProject();
    return ReadProject(*bytes);
}

bool CPlayerWnd::OpenStandAloneFile(std::string_view windowsPath)
{
    if (!m_services.files)
        return false;
    std::optional<std::vector<uint8_t>> bytes = m_services.files->ReadFile(windowsPath);
    if (!bytes)
        return false;
    // The project is taken out of the file before the running one is stopped; a file that yields
    // no project leaves the current one running.
    SStandAloneResult standAlone = ReadStandAloneBytes(*bytes);
    if (!standAlone.ok())
        return false;
    StopRunningProject();
    return ReadProject(standAlone.project);
}

// These members hold bare pointers into the pages, so this has to run whenever the page manager is
// replaced. The map is keyed by page address, and a new page can be given the address of a freed
// one; a stale entry would then pass for its own.
void CPlayerWnd::ForgetInputState()
{
    m_pressedObject = nullptr;
    m_pressedPage = nullptr;
    m_windowDrag = false;
    m_pictureDrag = false;
    m_buttonCapture = false;
    m_handPointer = false;
    m_pageInput.clear();
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void CPlayerWnd::ApplyWindowSettings()
{
    // The steps depend on each other. Style, scale and client size come first because the outer
    // rectangle measured for the placement results from them. The window is shown last, so that it
    // appears with its title, layer and mask already set.
    IHostWindow& window = *m_services.window;
    const SSize screen = window.ScreenSize();
    SFullScreenPlan plan = PlanFullScreen(m_settings, screen);
    m_fullScreen = plan.fullScreen || m_services.forceFullScreen;

    window.SetStyle(WindowStyleFor(m_settings));
    const SRect workArea = window.WorkArea();
    // A positive setting is cut to a whole number and then clamped, so 2.7 counts as 2. Otherwise
    // the scale is worked out from the page size, the work area and the screen's dpi.
    m_viewScale = m_services.viewScale > 0
        ? std::clamp(int(m_services.viewScale), kMinViewScale, kMaxViewScale)
        : DefaultViewScale({m_settings.pageWidth, m_settings.pageHeight}, {workArea.Width(), workArea.Height()},
                           window.ScreenDpiY());
    window.SetViewScale(m_viewScale);
    window.SetClientSize({m_settings.pageWidth, m_settings.pageHeight});
    window.SetLayer(WindowLayerFor(m_settings));

    int storedX = -1, storedY = -1;
    if (m_settings.rememberPosition && m_services.profile) {
        storedX = m_services.profile->GetProfileInt(m_settings.settingsSection, "X", -1);
        storedY = m_services.profile->GetProfileInt(m_settings.settingsSection, "Y", -1);
    }
    SRect outer = window.WindowRect();
    SPlacement placement = PlanPlacement(m_settings.rememberPosition, storedX, storedY, screen,
                                         {outer.Width(), outer.Height()});
    if (placement.deferred) {
        // The message carries no coordinates; ApplyDeferredPlacement takes them from this member.
        m_deferredPlacement = placement.topLeft;
        m_services.loop->PostMessage(kMsgDeferredPlacement);
    } else {
        window.MoveTo(placement.topLeft);
    }
    window.SetTitle(m_settings.title);
    // A window with a caption gets no mask, and neither does one whose pages yield an empty
    // region.
    if (!m_settings.caption && m_settings.shapedWindow) {
        CRegion region = BuildWindowRegion(*m_pages, {m_settings.pageWidth, m_settings.pageHeight});
        if (!region.IsEmpty())
            window.SetWindowMask(&region);
    }
    window.SetSeeThrough(m_settings.seeThrough);
    window.Show(m_fullScreen ? EShowState::FullScreen : EShowState::Normal);
    // A window that appears paints all of itself.
    m_services.loop->InvalidateAll();
}

// The order matters: the program's file name and the command line are published before StartPage,
// so the first page's scripts can read them. The start page is chosen before SetUpPage, which is
// given no page and works on the current one.
void CPlayerWnd::OnInitDialog()
{
    m_runner->SystemVariables().SetAppFileName(m_services.programPath);
    ApplyWindowSettings();
    if (!m_startPage.empty())
        m_pages->GoToPage(m_startPage, true);
    // The process priority a project asks for; raising it needs rights a user may lack, and a
    // headless run keeps the priority it was started with.
    if (!m_services.headless) {
        // Setting 0 asks for nice -5 and setting 2 for nice 19; other values leave the priority
        // alone. The result is not checked, so a refusal just means that the old priority stays.
        if (m_settings.priority == 0)
            setpriority(PRIO_PROCESS, 0, -5);
        else if (m_settings.priority == 2)
            setpriority(PRIO_PROCESS, 0, 19);
    }
    LoadCustomCursors();
    m_initialised = true;
    SetUpPage();
    m_runner->SystemVariables().PublishCommandLine(m_arguments);
    StartPage(10);
    // The timer first fires after 500 ms, so the clock is published once here to cover the time
    // until then.
    PublishClock();
    m_services.loop->SetTimer(kTimerClock, 500);
}

void CPlayerWnd::ApplyDeferredPlacement()
{
    if (m_deferredPlacement) {
        m_services.window->MoveTo(*m_deferredPlacement);
        m_deferredPlacement.reset();
    }
}

void CPlayerWnd::LoadCustomCursors()
{
    // Slot n sits at index n - 1 and gets the tag 11 + n, so CURSOR_3.CUR goes to index 2 with tag
    // 14.
    for (int n = 1; n <= 5; ++n) {
        // Cleared first, so that a slot stays empty when its file is absent, unreadable or cannot
        // be decoded.
        m_customCursors[n - 1].reset();
        std::string name = "CURSOR_" + std::to_string(n) + ".CUR";
        if (!m_pages->embeddedFiles.Find(name) || !m_services.files)
            continue;
        std::string path = ExpandPathMacros("<Embedded>\\" + name);
        std::optional<std::vector<uint8_t>> bytes = m_services.files->ReadFile(path, 1 << 20);
        if (!bytes)
            continue;
        if (std::optional<SCursorImage> image = DecodeCursorFile(*bytes)) {
            SCursor cursor;
            cursor.image = std::make_shared<SCursorImage>(std::move(*image));
            cursor.tag = 11 + n;
            m_customCursors[n - 1] = cursor;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Paint

void CPlayerWnd::OnPaint(CDrawDevice& device, const SRect& updateRect)
{
    // The transition window covers the page while it runs; it shows its own picture.
    if (m_transition->Paint(device))
        return;
    if (!m_pages || !m_pages->CurrentPage())
        return;
    device.SetCodePage(&m_services.codePage);
    // The client area is filled with the page's background, the page composed at its own size
    // from the top-left corner, the frame line drawn along the client area's edges.
    m_compositor.ComposePage(device, *m_pages, WindowComposeOptions(m_settings, m_services.window->ClientSize()),
                             updateRect);
    for (IPlayerExtension* extension : m_extensions)
        extension->OnPaintOverlay(device);
    // A text set by a command takes its size only now; what it covers beyond this paint's clip
    // is painted next, or it would stay cut off until something else repaints it.
    if (const SRect resized = m_compositor.ResizedOutsideClip(); !resized.IsEmpty())
        m_services.loop->Invalidate(resized);
}

void CPlayerWnd::PrepareSnapshot()
{
    for (IPlayerExtension* extension : m_extensions)
        extension->OnBeforeSnapshot();
}

// ---------------------------------------------------------------------------------------------
// Exit and close

void CPlayerWnd::ExitPath()
{
    // Scripts stop first, and timers stop before the objects are released, so that neither reaches
    // an object that has been let go. Setting m_closed makes later calls of OnOK and OnCancel
    // return at once.
    m_runner->AbortScripts();
    if (m_pages) {
        if (CPage* page = m_pages->CurrentPage()) {
            StopObjectTimers(*page);
            ReleasePageObjects(*page);
        }
    }
    if (m_settings.rememberPosition && m_services.profile) {
        // The outer corner is stored under the same two keys that ApplyWindowSettings reads when
        // it places the window.
        SRect outer = m_services.window->WindowRect();
        m_services.profile->WriteProfileInt(m_settings.settingsSection, "X", outer.left);
        m_services.profile->WriteProfileInt(m_settings.settingsSection, "Y", outer.top);
    }
    m_services.loop->KillTimer(kTimerClock);
    m_closed = true;
    m_services.loop->RequestQuit(0);
}

void CPlayerWnd::OnOK()
{
    // Closing can be asked for twice, for example by a script and then by the close box; the exit
    // path must run once.
    if (m_closed)
        return;
    ExitPath();
}

void CPlayerWnd::OnCancel()
{
    if (m_closed)
        return;
    if (m_pages && m_pages->masterLayer) {
        if (CPageObject* exitObject = m_pages->masterLayer->FindObject("CBK_EXIT", true)) {
            // The project asks the user before closing: its script decides.
            exitObject->SetHidden(false, false, m_pages->masterLayer.get(), m_objectHooks.get());
            RunScript(exitObject->scripts[kScriptMain], exitObject->name);
            // The rectangle grows by 1 on each side for the repaint, so a span from 10 to 50
            // becomes 9 to 51.
            Invalidate(exitObject->rect.Inflated(1, 1), true);
            // ExitPath is not called here: after a click on the close box the window stays open
            // unless the script itself closes it.
            return;
        }
    }
    ExitPath();
}

void CPlayerWnd::OnClose()
{
    OnCancel();
}

void CPlayerWnd::OnMove(SPoint)
{
    if (m_settings.seeThrough)
        m_services.loop->InvalidateAll();
}

void CPlayerWnd::OnSize(SSize)
{
    m_services.loop->InvalidateAll();
    // The frame line follows the client area's edges, so a new size moves it and it is asked for
    // again by message.
    if (m_settings.frameLine)
        m_services.loop->PostMessage(kMsgFrameLine);
}

void CPlayerWnd::OnFocusLost()
{
    if (!m_settings.desktopMode || !m_pages || !m_pages->CurrentPage())
        return;
    // Each extension is told about each edit box of the current page; the master page and the
    // master layer are not walked.
    for (IPlayerExtension* extension : m_extensions)
        for (auto& object : m_pages->CurrentPage()->objects)
            if (object->kind == kKindEditBox)
                extension->OnEditBoxFocusLost(*object);
}

} // namespace qlx
