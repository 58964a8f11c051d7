/*
 * Connects the media engine to the message loop, the sound outputs, the script runner and the
 * player window. The engine asks for wake-ups through one timer and announces events by posting a
 * message; OnTimer and OnMessage bring both back to it. The MCI interpreter and the video objects
 * work on that same engine through plain pointers, so they must be gone before it is. Page and
 * window events are passed on to whichever of the two handles the object.
 */
#include "app/PlayerMedia.h"

#include "media/MciCommands.h"
#include "media/VideoObjects.h"
#include "platform/files/HostFileSystem.h"

namespace qlx {

CPlayerMedia::CPlayerMedia(SServices services) : m_services(std::move(services))
{
    IMessageLoop* loop = m_services.loop;
    CMediaEngine::SClock clock;
    clock.now = [loop] { return loop->TickCount(); };
    // An empty delay means that nothing is due, so the timer is stopped. The engine has a single
    // timer id here, shared by all that it plays.
    clock.wakeIn = [loop](std::optional<uint32_t> delay) {
        if (delay)
            loop->SetTimer(kTimerMedia, *delay);
        else
            loop->KillTimer(kTimerMedia);
    };
    // Events are delivered from OnMessage when the loop gets to them, not inside the engine call
    // that raised them.
    clock.post = [loop] { loop->PostMessage(kMsgMediaEvent); };
    m_engine = std::make_unique<CMediaEngine>(std::move(clock));
    if (m_services.liveSound) {
        m_live = std::make_unique<CLiveAudioOutput>(m_services.warn);
        m_engine->AddOutput(m_live.get());
    }
    if (!m_services.recordFile.empty()) {
        m_recorder = std::make_unique<CWaveRecorder>();
        // When opening fails the recorder is kept but never becomes an output; m_recordingOk stays
        // false from then on, and the player goes on without a recording.
        m_recordingOk = m_recorder->Open(m_services.recordFile);
        if (m_recordingOk)
            m_engine->AddOutput(m_recorder.get());
        else if (m_services.warn)
            m_services.warn("qlxplayer: cannot write the sound file " + m_services.recordFile + "\n");
    }

    const CHostFileSystem* files = m_services.files;
    // Gives the host path of an existing file; a folder, a missing file or an absent file system
    // gives nothing.
    auto resolveFile = [files](std::string_view path) -> std::optional<std::string> {
        if (!files || !files->IsFile(path))
            return std::nullopt;
        return files->ToHost(path);
    };
    CScriptRunner* runner = m_services.runner;
    CMciInterpreter::SServices mci;
    mci.engine = m_engine.get();
    mci.resolveFile = resolveFile;
    // Messages are pumped while waiting, so the engine's timer and events still get through. Each
    // round has a deadline 1000 ticks ahead (at tick 5000, until 6000), after which done is asked
    // again. An abort, a quit or a failed pump ends the wait even if done is still false.
    mci.waitUntil = [runner, loop](const std::function<bool()>& done) {
        while (!done() && !runner->AbortRequested() && !loop->QuitRequested())
            if (!runner->PumpMessagesUntil(loop->TickCount() + 1000))
                break;
    };
    mci.invalidate = [loop](const SRect& rect) { loop->Invalidate(rect); };
    m_mci = std::make_unique<CMciInterpreter>(std::move(mci));
    RegisterMciCommands(*runner, *m_mci);

    CVideoObjects::SServices video;
    video.engine = m_engine.get();
    video.runner = runner;
    video.dialogs = m_services.dialogs;
    video.resolveFile = resolveFile;
    video.fileExists = [files](std::string_view path) { return files && files->Exists(path); };
    // Anything that exists, file or folder, is reported as access denied; the rest, also when
    // there is no file system, as not found.
    video.renderError = [files](std::string_view path) {
        if (files && files->IsFolder(path))
            return int32_t(kVideoErrAccessDenied);
        if (files && files->Exists(path))
            return int32_t(kVideoErrAccessDenied);
        return int32_t(kVideoErrFileNotFound);
    };
    IHostWindow* window = m_services.player ? &m_services.player->HostWindow() : nullptr;
    // The state before going full screen is remembered and restored afterwards: a maximized window
    // becomes maximized again. A window that was full screen already is left so.
    video.showFullScreen = [this, window](bool on) {
        if (!window)
            return;
        if (on) {
            m_shownBeforeFullScreen = window->ShowState();
            if (m_shownBeforeFullScreen != EShowState::FullScreen)
                window->Show(EShowState::FullScreen);
        } else if (m_shownBeforeFullScreen && *m_shownBeforeFullScreen != EShowState::FullScreen) {
            window->Show(*m_shownBeforeFullScreen);
        }
    };
    m_videos = std::make_unique<CVideoObjects>(std::move(video));
    m_videos->RegisterCommands(*runner);
}

// The users of the engine go first. m_live is declared after m_engine and so destroyed before it;
// it must be taken off the outputs here or the engine would be left with a dangling pointer.
CPlayerMedia::~CPlayerMedia()
{
    m_videos.reset();
    m_mci.reset();
    FinishRecording();
    if (m_live)
        m_engine->RemoveOutput(m_live.get());
}

// Can be called again: once the recorder is gone, the stored result is returned. The destructor
// relies on this after an earlier explicit call.
bool CPlayerMedia::FinishRecording()
{
    if (!m_recorder)
        return m_recordingOk;
    // The engine is finished up to the present tick while the recorder is still attached;
    // detaching it first would lose the sound up to now.
    m_engine->FinishAt(m_engine->Now());
    m_engine->RemoveOutput(m_recorder.get());
    // Close stands first so that it runs even when opening had failed; an earlier failure still
    // makes the result false.
    m_recordingOk = m_recorder->Close() && m_recordingOk;
    m_recorder.reset();
    return m_recordingOk;
}

bool CPlayerMedia::OnMessage(uint32_t id, uintptr_t, intptr_t)
{
    if (id != kMsgMediaEvent)
        return false;
    m_engine->DeliverEvents();
    return true;
}

bool CPlayerMedia::OnTimer(uint32_t timerId)
{
    if (timerId == kTimerMedia) {
        m_engine->Wake();
        return true;
    }
    return m_videos->OnTimer(timerId);
}

void CPlayerMedia::OnObjectSetUp(CPage& page, CPageObject& object)
{
    // Only objects with style value 0 start by themselves, but OnObjectsLeave closes MCI objects
    // whatever their style.
    if (object.kind == kKindMci && object.styleValue == 0)
        RunMciObjectOperation(*m_mci, m_services.runner->Host(), object, "play", kPlayerWindowHandle);
}

void CPlayerMedia::OnObjectsLeave(CPage& page)
{
    for (const auto& object : page.objects)
        if (object->kind == kKindMci)
            RunMciObjectOperation(*m_mci, m_services.runner->Host(), *object, "close", std::nullopt);
    m_videos->ClosePage(page);
}

void CPlayerMedia::OnShowChildWindows(CPageObject& object, bool visible)
{
    // The video window follows the object's hidden flag while a clip shows in it.
    if (CVideoWindow* window = m_videos->WindowOf(object, false); window && window->HasClip() && !window->SoundOnly()
        && (window->State() == CVideoWindow::kPlaying || window->State() == CVideoWindow::kPaused
            || window->State() == CVideoWindow::kEnded || window->State() == CVideoWindow::kStopped))
        if (object.childWindow)
            object.childWindow->SetVisible(visible);
}

void CPlayerMedia::OnVideoOperation(CPageObject& object, int operation)
{
    if (object.kind == kKindVideo)
        m_videos->PressAction(object, operation);
}

std::optional<double> CPlayerMedia::QueryObject(std::string_view name, CPageObject& object,
                                                std::string_view parameter)
{
    // A parameter without a value reads as 0; an empty result is kept for names that are not
    // answered here.
    if (name == "getvideoparam")
        return m_videos->Parameter(object, parameter).value_or(0.0);
    return std::nullopt;
}

void CPlayerMedia::OnPaintOverlay(CDrawDevice& device)
{
    m_mci->PaintWindows(device);
    if (m_videos->FullScreenCount() > 0)
        m_videos->PaintFullScreen(device, SSize{device.image().width(), device.image().height()});
}

bool CPlayerMedia::OnMouseButton(EMouseButton button, bool down)
{
    // While a video fills the screen, both presses and releases of all buttons are swallowed, so
    // none reaches the page below. Only the release of the left button counts as a click.
    if (m_videos->FullScreenCount() <= 0)
        return false;
    if (button == EMouseButton::Left && !down)
        m_videos->FullScreenClick();
    return true;
}

void CPlayerMedia::OnBeforeSnapshot()
{
    // Does the media timer's work at once, so the snapshot does not depend on when that timer next
    // fires.
    m_engine->Wake();
}

} // namespace qlx
