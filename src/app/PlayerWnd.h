#pragma once
// The player window: the one window of the player. It owns the loaded project (settings and page
// list), the variables and the dispatcher, the timers and cursors, and every event arrives here
// from the platform's message loop. The work is split over several files:
//   PlayerWnd.cpp        loading projects, initialisation, paint, the exit and close paths
//   PlayerWndMessages.cpp  private messages, activation by a second copy
//   PlayerWndInput.cpp   mouse, cursors, click actions
//   PlayerWndKeys.cpp    keys
//   PlayerWndTimers.cpp  timers and the clock
//   PlayerWndPages.cpp   page changes, page set-up and start, the window side of showing objects
//   PlayerWndHost.cpp    what the dispatcher and the evaluator ask of the window
//
// Everything runs on one thread; handlers may run nested inside a waiting script.

#include "system/Launcher.h"
#include "model/PageManager.h"
#include "model/ProjectSettings.h"
#include "platform/CodePage.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/files/SoundLevel.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "render/motion/Motion.h"
#include "render/objects/AnimatedGif.h"
#include "render/objects/EffectObject.h"
#include "render/page/Compositor.h"
#include "render/transitions/TransitionPlayer.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "script/SystemVariables.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CBubble;
class CHostFileSystem;
class CObjectParams;
class CPathMacros;
class CFlashInstallation;
class CPlayerMedia;
class CPlayerExternalWindows;
class CPlayerObjects;
class CPlayerSystem;
class CPlayerWebObjects;
class CPlayerSettings;
class CProfileStore;
class CTooltipTracker;
class IBubbleWindow;
class IChildWindowFactory;
class IClipboard;
class IListViewFactory;
class IWebViewFactory;

// Private messages of the player window.
enum EPlayerMessage : uint32_t {
    kMsgWebRequest = 2245,
    kMsgScriptCodeQueue = 2246,
    kMsgRunScriptText = 2247,
    kMsgDeleteAtom = 2249,
    kMsgDeleteObject = 2250,
    kMsgDeferredPlacement = 2324,
    kMsgFrameLine = 2326,
    // Events of the media engine (clips that ended), as the video window's graph events were.
    kMsgMediaEvent = 2325,
    // The activation by a second copy (a registered message in the original).
    kMsgActivate = 0xC001,
};

// Timers of the player window.
enum EPlayerTimer : uint32_t {
    kTimerPage = 0,
    kTimerFadePage = 1,
    kTimerScript = 4,
    kTimerFadeMasterPage = 5,
    kTimerFadeMasterLayer = 6,
    kTimerEffect = 100,
    kTimerStartScript = 105,
    kTimerParagraph = 200,
    kTimerVideo = 502,
    kTimerClock = 600,
    kTimerProjectLoad = 999,
    kTimerFirstScript = 1001,
    kTimerLastScript = 2000,
    // The transition window's own timer; outside every range a project can name.
    kTimerTransition = 0x10001,
    // The media engine's wake (a clip's end, a new picture, sound for the sound server).
    kTimerMedia = 0x10002,
    // The external program windows look again for programs whose window came late.
    kTimerExternalWindows = 0x10003,
};

// Record carried by message 2250 (DeleteObject): the object goes once the running script is done.
struct SDeleteObjectRequest {
    CPage* page = nullptr;
    CPageObject* object = nullptr;
};

// What other subsystems add to the window: the ticks of their objects' timers, the windows and
// media of their objects, the input of objects that take it themselves. Every operation has an
// empty default; extensions are asked in the order they were added.
class IPlayerExtension {
public:
    virtual ~IPlayerExtension() = default;
    // A private message that is none of the window's own (the media engine's events).
    virtual bool OnMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) { return false; }
    // A timer that is none of the window's own (AnimatedGif frames, Effect steps, paragraph
    // repeat, video position ...). True when it was handled.
    virtual bool OnTimer(uint32_t timerId) { return false; }
    // Page set-up, for each object of the page in list order after its state was reset.
    virtual void OnObjectSetUp(CPage& page, CPageObject& object) {}
    // Once after each project load, for each object of the master page and master layer.
    virtual void OnMasterObjectPrepared(CPage& page, CPageObject& object) {}
    // The objects of a page leave it (a page change): child windows, scroll bars and media close.
    virtual void OnObjectsLeave(CPage& page) {}
    // The object's child windows follow its hidden flag.
    virtual void OnShowChildWindows(CPageObject& object, bool visible) {}
    // An AnimatedGif shown again: it restarts at frame 0.
    virtual void OnRestartAnimation(CPageObject& object) {}
    // Object timers of a page stop (page set-up, exit path).
    virtual void OnStopObjectTimers(CPage& page) {}
    // Mouse on an EditBox (it takes the press, double click and moves itself), and the loss of its
    // keyboard focus; a press target's Video operation (1 to 7).
    enum class EEditBoxMouse : uint8_t { Press, DoubleClick, Move, Release };
    virtual bool OnEditBoxMouse(CPageObject& object, SPoint point, EEditBoxMouse what) { return false; }
    virtual void OnEditBoxFocusLost(CPageObject& object) {}
    // Keys and typed characters after the key bindings had them (the focused edit box); true when
    // taken.
    virtual bool OnKeyDown(int virtualKey, uint32_t keyState) { return false; }
    virtual bool OnChar(char32_t character) { return false; }
    virtual void OnVideoOperation(CPageObject& object, int operation) {}
    // Queries of the evaluator that the window cannot answer itself (procfreq, proctype, picture
    // and video facts of objects, the song list).
    virtual std::optional<double> QueryNumber(std::string_view name) { return std::nullopt; }
    virtual std::optional<std::string> QueryText(std::string_view name) { return std::nullopt; }
    virtual std::optional<double> QueryObject(std::string_view name, CPageObject& object,
                                              std::string_view parameter) { return std::nullopt; }
    virtual std::optional<std::string> SongListItem(int n) { return std::nullopt; }
    // Drawing over the composed page (windows that cover it: MCI device windows, a clip shown full
    // screen), last in the paint.
    virtual void OnPaintOverlay(CDrawDevice& device) {}
    // A mouse button on the window before the page sees it; true when taken (a window covering
    // the page takes the clicks on it).
    virtual bool OnMouseButton(EMouseButton button, bool down) { return false; }
    // A left-button press on the page before its objects see it; true when taken (a child
    // window that lies over the point takes it).
    virtual bool OnPagePress(SPoint point) { return false; }
    // A screenshot is about to be taken: pictures that change with time are brought up to now.
    virtual void OnBeforeSnapshot() {}
};

// Everything the application object hands the window.
struct SPlayerServices {
    IMessageLoop* loop = nullptr;
    IHostWindow* window = nullptr;
    IDialogs* dialogs = nullptr;
    CHostFileSystem* files = nullptr;
    CProfileStore* profile = nullptr;
    CPlayerSettings* settings = nullptr;   // the player's own settings (never null in a run)
    // The level of every sound the player makes (the sound settings, --volume, --mute).
    SSoundLevel sound;
    CPathMacros* macros = nullptr;
    ILauncher* launcher = nullptr;
    // Windows over the page and the clipboard; each may be null (then there are none).
    IClipboard* clipboard = nullptr;
    IChildWindowFactory* childWindows = nullptr;
    IListViewFactory* listViews = nullptr;
    IBubbleWindow* bubble = nullptr;
    // Browser and Flash views (none: WebBrowser and Flash objects get no windows) and the check
    // of the Ruffle copy Flash objects play with (none: Flash is not installed).
    IWebViewFactory* webViews = nullptr;
    CFlashInstallation* flash = nullptr;
    CCodePage codePage;
    // The run log (may be empty): one line per event of interest.
    std::function<void(std::string_view line)> log;
    bool trace = false;            // a log line for every script line that runs
    // Called before every script line that runs, after its trace line (the inspector's view of the
    // scripts, and where it stops them); may be empty.
    std::function<void(const CScript& script, size_t index, const CScriptLine& line)> lineWatch;
    bool headless = false;
    // Media: the host path the mix is recorded to (--audio; empty for none), and where the
    // player's own notices go (standard error).
    std::string audioFile;
    std::function<void(std::string_view text)> warn;
    // The program: the stand-alone file played (Windows form); its file name is CBK_AppFileName
    // and the name activations are compared with.
    std::string programPath;
    // --scale, or the project's remembered scale; 0 lets the window choose (HiDPI screens get an
    // integer scale that fits their available area).
    double viewScale = 1.0;
    bool forceFullScreen = false;  // --fullscreen, or the project's remembered choice
    // The section of the player's settings where the last scale and full-screen choice of this
    // project are kept ("window." and the project's identity); empty: they are not kept.
    std::string windowSettingsSection;
    // The local time now (the window's clock variables); the headless runner derives it from
    // its virtual clock.
    std::function<SLocalTime()> localTime;
    uint32_t randomSeed = 1;
};

// A script line as --trace writes it: the command as a script would call it, or the control line;
// empty for comments.
std::string DescribeScriptLine(const CScriptLine& line);

class CPlayerWnd : public IWindowHandler, public IScriptHost, public IPageScriptRunner {
public:
    explicit CPlayerWnd(SPlayerServices services);
    ~CPlayerWnd() override;
    CPlayerWnd(const CPlayerWnd&) = delete;
    CPlayerWnd& operator=(const CPlayerWnd&) = delete;

    void AddExtension(IPlayerExtension* extension) { m_extensions.push_back(extension); }

    // --- start-up (PlayerWnd.cpp)
    struct SStartUp {
        bool oneInstance = false;
        std::string guid;
        bool newWindow = false;
        std::string startPage;
        std::vector<std::string> arguments;   // argument 0 is the project path (Windows form)
    };
    void SetStartUp(SStartUp startUp);
    // Reads a project record from memory at start. False when it failed; the messages have been
    // shown, unless quietFailure asks to keep a failed load silent (another project follows).
    bool LoadProjectBytes(std::span<const uint8_t> bytes, bool quietFailure = false);
    int32_t ProjectVersion() const { return m_projectVersion; }
    // Reads a project from a separate file (Windows path) and replaces the current one.
    bool OpenProjectFile(std::string_view windowsPath);
    bool LoadFailed() const { return m_loadFailed; }
    // Why the last read of a project failed, and where its data ended when it was cut short.
    const std::string& LoadFailureReason() const { return m_loadFailureReason; }
    std::optional<size_t> LoadTruncatedAt() const { return m_loadTruncatedAt; }
    // The window's initialisation: shapes and places the window and starts the first page.
    void OnInitDialog();
    // An activation by a second copy (its executable's file name and raw command line).
    void Activate(const std::string& exeFileName, const std::string& commandLine);
    // The exit path (Exit, click action 6) and the close request (close box).
    void OnOK();
    void OnCancel();
    bool Closed() const { return m_closed; }

    // Texts that web views and Flash movies hand over (messages 2245 and 2246).
    void SetPendingLinkAddress(std::string address) { m_pendingLink = std::move(address); }
    void QueueScriptCode(std::string text) { m_scriptCodeQueue.push_back(std::move(text)); }

    // --- pages (PlayerWndPages.cpp)
    void ChangePage(int32_t mode, std::string_view pageName) override;
    void SetUpPage();
    void StartPage(uint32_t deferralMs);
    bool KeyToScript(int keyCode);

    // --- access for the runner and tests
    CPageManager* PageManager() override { return m_pages.get(); }
    CEvaluator& Evaluator() { return m_evaluator; }
    CScriptRunner& Runner() { return *m_runner; }
    CCompositor& Compositor() { return m_compositor; }
    CTransition& Transition() { return m_transition->Engine(); }
    const CProjectSettings& Settings() const { return m_settings; }
    const CCodePage& CodePage() const { return m_services.codePage; }
    CPageObject* FindObject(std::string_view name) { return m_runner->FindObject(name, true); }
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    IHostWindow& HostWindow() { return *m_services.window; }
    bool FullScreen() const { return m_fullScreen; }
    int ViewScale() const { return m_viewScale; }
    CPlayerMedia& Media() { return *m_media; }
    CPlayerExternalWindows& ExternalWindows() { return *m_externalWindows; }
    // Pictures that change with time are brought up to now before a screenshot.
    void PrepareSnapshot();
    // Runs a script with an owner name through the dispatcher.
    bool RunScript(CScript& script, std::string_view ownerName);
    // Writes a line to the run log (texts already escaped by the caller).
    void Log(std::string_view line) const;

    // --- IWindowHandler
    void OnMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(uint32_t id) override;
    void OnPaint(CDrawDevice& device, const SRect& updateRect) override;
    void OnMouseDown(EMouseButton button, SPoint point, uint32_t keyState) override;
    void OnMouseUp(EMouseButton button, SPoint point, uint32_t keyState) override;
    void OnMouseDoubleClick(EMouseButton button, SPoint point, uint32_t keyState) override;
    void OnMouseMove(SPoint point, uint32_t keyState) override;
    void OnKeyDown(int virtualKey, uint32_t keyState, bool systemKey) override;
    void OnChar(char32_t character) override;
    void OnClose() override;
    void OnMove(SPoint topLeft) override;
    void OnSize(SSize clientSize) override;
    void OnFocusLost() override;
    void OnFileDropped(const std::string& hostPath) override;

    // --- IScriptHost (PlayerWndHost.cpp)
    bool WindowExists() const override { return !m_destroyed; }
    std::string ProjectTitle() const override { return m_settings.title; }
    IObjectWindowHooks* ObjectHooks() override;
    int MessageBox(const SMessageBox& box) override;
    int ShowMessage(std::string_view text, EMessageBoxButtons buttons = EMessageBoxButtons::Ok) override;
    void Invalidate(const SRect& rect, bool erase) override;
    void InvalidateAll() override;
    bool PumpMessages() override;
    bool PumpMessagesUntil(uint32_t deadlineTick) override;
    uint32_t TickCount() const override;
    void SetTimer(uint32_t id, uint32_t periodMs) override;
    void KillTimer(uint32_t id) override;
    void Close() override;
    void SystemCommand(EWindowCommand command) override;
    std::string LastChosenFile() const override;
    void FocusEditBox(CPageObject& object) override;
    void SetObjectWindowText(CPageObject& object, std::string_view text) override;
    std::string ExpandPathMacros(std::string_view text) const override;
    void LaunchNewWindow(std::string_view projectPath, std::string_view parameter) override;
    void SetPendingProject(std::string_view projectPath, std::string_view startPage) override;
    void WriteProfileInt(std::string_view key, int32_t value) override;
    void WriteProfileString(std::string_view key, std::string_view value) override;
    int32_t GetProfileInt(std::string_view key, int32_t defaultValue) override;
    std::string GetProfileString(std::string_view key, std::string_view defaultValue) override;

    // --- IPageScriptRunner
    void RunPageScript(CScript& script, const std::string& ownerName) override;
    void ReleasePageObjects(CPage& page) override;

private:
    class CEvaluatorBridge;
    class CObjectHooks;
    class CParserMessages;

    // Per page (current page, master page, master layer): the input state each keeps.
    struct SPageInput {
        CPageObject* shownHoverTarget = nullptr;
        CPageObject* heldPressTarget = nullptr;
        CPageObject* heldPressTarget2 = nullptr;
        CPageObject* pressedParagraph = nullptr;
        CPageObject* pressedEditBox = nullptr;
        int fades = 0;
    };

    // PlayerWnd.cpp
    bool ReadProject(std::span<const uint8_t> bytes, bool quietFailure = false);
    void StopRunningProject();
    void CollectRetired();
    void ForgetInputState();
    void ApplyWindowSettings();
    void ApplyDeferredPlacement();
    void ExitPath();
    void HandleDeleteObject(SDeleteObjectRequest* request);
    void HandleWebRequest();
    void RunScriptText(std::string_view text, bool showErrors);
    void LoadCustomCursors();

    // PlayerWndMessages.cpp: the project is replaced by another once every script has stopped
    // (timer 999), after the current page's exit script; a stand-alone file gives its project.
    void ReplaceProjectSoon(const std::string& windowsPath, bool standAlone);
    bool OpenStandAloneFile(std::string_view windowsPath);

    // PlayerWndKeys.cpp: Alt+Enter and Ctrl+Alt+plus or minus, when no key script took the key.
    bool WindowControlKey(int virtualKey);
    void SetFullScreen(bool on);
    void SetViewScale(int scale);
    void RememberWindowChoice(std::string_view key, std::string_view value);

        // PlayerWndPages.cpp
    // The old picture is the window's frame unless given (a project replaced meanwhile).
    void PrepareTransition(const QImage* oldPicture = nullptr);
    void StartTransition();
    void PrepareMasterObjects();
    void StopObjectTimers(CPage& page);
    void SetHiddenWithWindow(CPageObject& object, CPage& page, bool hide);
    CPage* PageOfObject(const CPageObject* object) const;
    uint32_t FadeTimerOf(const CPage& page) const;
    void StartFadeOn(CPage& page, CPageObject& object);

    // PlayerWndInput.cpp
    std::array<CPage*, 3> InputPages() const;   // master layer, current page, master page
    SPageInput& InputOf(const CPage& page);
    CPageObject* TargetOnPage(CPage& page, const std::string& name) const;
    void PressOnPage(CPage& page, CPageObject& object, SPoint point);
    void ApplyPressAction(CPage& page, CPageObject& target, int action, bool second, bool hasSecond);
    void HideMenus(CPage& page, SPoint point, CPageObject* underPoint);
    bool ReleaseOnPage(CPage& page, SPoint point);
    void ClickAction(CPage& page, CPageObject& object, SPoint point);
    void OpenProjectAction(CPageObject& object);
    void Hover(SPoint point);
    void SetMatrixCell(CPageObject& object, SPoint point);
    void UpdateCursor();
    SCursor CursorFor(int shapeNumber) const;
    void Repaint(const SRect& rect, int grow);

    // PlayerWndTimers.cpp
    void PageTimerFired();
    void ProjectLoadTimerFired();
    void PublishClock();
    void FadeTimerFired(uint32_t id);

    SPlayerServices m_services;
    std::vector<IPlayerExtension*> m_extensions;
    std::unique_ptr<CEvaluatorBridge> m_evaluatorBridge;
    std::unique_ptr<CObjectHooks> m_objectHooks;
    std::unique_ptr<CParserMessages> m_parserMessages;

    CProjectSettings m_settings;
    std::unique_ptr<CPageManager> m_pages;
    std::vector<std::unique_ptr<CPageManager>> m_retired;   // replaced projects, freed at depth 0
    CEvaluator m_evaluator;
    std::unique_ptr<CScriptRunner> m_runner;
    CCompositor m_compositor;
    std::unique_ptr<CTransitionPlayer> m_transition;
    std::unique_ptr<CAnimatedGif> m_animatedGifs;
    std::unique_ptr<CEffectObject> m_effects;
    std::unique_ptr<CMotion> m_motion;
    std::unique_ptr<CPlayerObjects> m_objects;
    std::unique_ptr<CPlayerSystem> m_system;
    std::unique_ptr<CPlayerMedia> m_media;
    std::unique_ptr<CPlayerWebObjects> m_webObjects;
    std::unique_ptr<CPlayerExternalWindows> m_externalWindows;
    std::unique_ptr<CObjectParams> m_objectParams;
    std::unique_ptr<CBubble> m_bubble;
    std::unique_ptr<CTooltipTracker> m_tooltips;

    // Start-up and project replacement.
    bool m_oneInstance = false;
    std::string m_guid;
    bool m_newWindow = false;
    std::string m_startPage;
    bool m_startupFlag = false;
    bool m_loadFailed = false;
    std::string m_loadFailureReason;
    std::optional<size_t> m_loadTruncatedAt;
    int32_t m_projectVersion = 30;
    std::vector<std::string> m_arguments;
    std::string m_pendingProjectPath;
    std::string m_pendingStartPage;
    bool m_pendingStandAlone = false;
    uintptr_t m_activationAtom = 0;
    std::map<uintptr_t, std::string> m_atoms;   // the global atoms of the original
    uintptr_t m_nextAtom = 0xC000;

    // Window.
    bool m_initialised = false;
    bool m_closed = false;
    bool m_destroyed = false;
    bool m_fullScreen = false;
    int m_viewScale = 1;
    bool m_mastersPrepared = false;
    bool m_compiling = false;   // script text is being compiled (its messages are script errors)
    std::optional<SPoint> m_deferredPlacement;
    std::array<std::optional<SCursor>, 5> m_customCursors;
    std::string m_pendingLink;
    std::deque<std::string> m_scriptCodeQueue;

    // Input.
    CPageObject* m_pressedObject = nullptr;
    CPage* m_pressedPage = nullptr;
    SPoint m_pressPoint;
    SPoint m_mousePoint;
    uint32_t m_buttons = 0;
    bool m_windowDrag = false;
    SRect m_dragWindowRect;
    SPoint m_dragCursorStart;
    bool m_pictureDrag = false;
    SPoint m_pictureOriginAtPress;
    bool m_buttonCapture = false;
    bool m_handPointer = false;
    std::map<const CPage*, SPageInput> m_pageInput;
};

} // namespace qlx
