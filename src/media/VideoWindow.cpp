/*
 * Runs one Video object's clip: it opens the clip through the media engine, plays, seeks and sizes
 * it, and publishes its name, length and position as CBK_V variables. m_state guides the
 * operations; Load, or the first Play, brings in a clip through LoadClip, which also hooks the
 * clip's end to OnClipEnded. The picture reaches the page through a surface shared with the page
 * object. Event scripts run in the middle of some operations and may stop or close this same
 * window, so state is set before them and checked again where work follows. Close hands the clip
 * and the window to CVideoObjects, which frees them later.
 */
#include "media/VideoWindow.h"

#include "media/VideoObjects.h"
#include "model/KindValues.h"
#include "model/PageObject.h"
#include "platform/Dialogs.h"
#include "script/ScriptRunner.h"

#include <cmath>
#include <cstdio>

namespace qlx {

namespace {

constexpr int32_t kMutedVolume = -8000;   // hundredths of a decibel
// Shown in the time variables while there is no time to tell.
const std::string kBlankTime(25, ' ');

// Labels and their patterns alternate between single bars; the double bar ends the list.
constexpr const char* kOpenVideoFilter =
    "Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v; *.asf; *.wmv)|*.avi; *.qt; *.mov; *.mpg; *.mpeg; "
    "*.m1v; *.asf; *.wmv|AVI Files (*.avi)|*.avi|Windows Media (*.asf; *.wmv)|*.asf; *.wmv|MPEG Files (*.mpg; "
    "*.mpeg; *.m1v)|*.mpg; *.mpeg; *.m1v|QuickTime Files (*.qt; *.mov)|*.qt; *.mov|All Files (*.*)|*.*||";

// Hours appear only from 3600 seconds on: 125 gives "02:05" and 3725 gives "1:02:05".
std::string FormatClipTime(int64_t seconds)
{
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02d:%02d", int(seconds / 60), int(seconds % 60));
    return text;
}

std::string ClipName(const std::string& path)
{
    // Both kinds of slash end the folder part, and only the last dot starts the extension:
    // "clips\a.b.avi" gives "a.b". A name without a dot stays whole.
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    return name;
}

// The shape of a window from its mask picture: the pixels brighter than the threshold.
CRegion RegionFromMask(const CPicture& mask, int threshold)
{
    std::vector<SRect> rects;
    for (int y = 0; y < mask.height; ++y) {
        int x = 0;
        while (x < mask.width) {
            auto inside = [&](int px) {
                const uint8_t* p = &mask.rgb[size_t(px + mask.width * y) * 3];
                // The plain average of the three colours must lie above the threshold: with 127,
                // an average of 128 is inside and 127 is not. The picture must hold three bytes
                // per pixel with no padding between rows.
                return (int(p[0]) + p[1] + p[2]) / 3 > threshold;
            };
            if (!inside(x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < mask.width && inside(end))
                ++end;
            // Each run of inside pixels becomes a rectangle one row high with an exclusive right
            // edge: pixels 2, 3 and 4 of row y give {2, y, 5, y + 1}. A mask with no bright pixel
            // gives an empty list.
            rects.push_back({x, y, end, y + 1});
            x = end;
        }
    }
    return CRegion::FromRects(rects);
}

} // namespace

// The window as the page sees it. The page object shares its ownership, so it can outlive the
// CVideoWindow; after Detach it reports itself invisible and has no frame. The region set from
// outside and the shape made from the mask are kept apart, so changing one leaves the other.
class CVideoSurface : public IVideoSurfaceWindow {
public:
    explicit CVideoSurface(CVideoWindow* owner) : m_owner(owner) {}
    void Detach() { m_owner = nullptr; }
    void SetRect(const SRect& pageRect) override { m_rect = pageRect; }
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override { return {0, 0, m_rect.Width(), m_rect.Height()}; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible && m_owner; }
    void SetWindowRegion(std::optional<CRegion> region) override { m_region = std::move(region); }
    std::optional<CRegion> WindowRegion() const override { return m_region; }
    void SetShape(std::optional<CRegion> shape) { m_shape = std::move(shape); }
    std::optional<CRegion> ShapeRegion() const override { return m_shape; }
    const QImage* CurrentFrame() override { return m_owner ? m_owner->CurrentFrame() : nullptr; }

private:
    CVideoWindow* m_owner;
    SRect m_rect;
    bool m_visible = false;
    std::optional<CRegion> m_region;
    std::optional<CRegion> m_shape;
};

CVideoWindow::CVideoWindow(CVideoObjects& owner, CPageObject& object)
    : m_owner(owner), m_object(object), m_surface(std::make_shared<CVideoSurface>(this)), m_rect(object.rect)
{
    m_muted = object.kindValues[kind_value::kVideoSound] != 1;
    m_loop = object.kindValues[kind_value::kVideoLoop] == 1;
    // The speed word is in thousandths, so 1000 is normal speed.
    m_rate = object.kindValues[kind_value::kVideoSpeed] * 0.001;
    const int end = object.kindValues[kind_value::kVideoEndAction];
    // Actions 0 to 3 are kept and every other value, such as -1 or 7, becomes 4, the mode that
    // runs event scripts. Later tests for scripts need only compare with 4.
    m_endAction = end >= 0 && end <= 3 ? end : 4;
    m_surface->SetRect(m_rect);
    m_object.childWindow = m_surface;
}

CVideoWindow::~CVideoWindow()
{
    m_surface->Detach();
    // A newer window of the same object may have put its own surface here while this one waited in
    // the retired list; that surface must stay.
    if (m_object.childWindow == m_surface)
        m_object.childWindow.reset();
}

bool CVideoWindow::WindowVisible() const
{
    return m_surface->IsVisible();
}

const QImage* CVideoWindow::CurrentFrame()
{
    return m_clip && !m_soundOnly ? m_clip->Frame() : nullptr;
}

void CVideoWindow::ShowWindow(bool show)
{
    if (m_surface->IsVisible() == show)
        return;
    m_surface->SetVisible(show);
    m_owner.Runner().Host().Invalidate(m_rect, true);
}

// The script can run any Video command, including one that closes this window. Callers must look
// at m_state and m_clip again before they go on using the clip.
void CVideoWindow::RunEventScript(int slot)
{
    CScript& script = m_object.scripts[size_t(slot)];
    if (script.Empty())
        return;
    script.ownerName = m_object.name;
    m_owner.Runner().RunScript(script);
}

void CVideoWindow::ApplyVolume()
{
    if (m_clip)
        m_clip->SetVolume(std::pow(10.0, double(m_volume) / 2000.0));
}

void CVideoWindow::ReleaseClip()
{
    if (!m_clip)
        return;
    // Both handlers capture this window, so they are cleared before the clip outlives it in the
    // retired list. The clip is not destroyed here because the call may come from inside one of
    // its handlers.
    m_clip->SetEndHandler({});
    m_clip->SetFrameHandler({});
    m_owner.RetireClip(std::move(m_clip));
}

// Needs an open clip. An explicit size wins; otherwise a rectangle empty in either direction takes
// the clip's own picture size, and any other rectangle stays as it is.
void CVideoWindow::ApplySizing(std::optional<SSize> size)
{
    if (m_rect.Width() == 0 || m_rect.Height() == 0) {
        const SClipInfo& info = m_clip->Info();
        if (info.width > 0 && info.height > 0) {
            m_rect.right = m_rect.left + info.width;
            m_rect.bottom = m_rect.top + info.height;
        }
    }
    if (size) {
        m_rect.right = m_rect.left + size->cx;
        m_rect.bottom = m_rect.top + size->cy;
    }
    // Picture 2 is the mask. Without it any earlier shape is taken away, so the whole rectangle
    // shows.
    if (m_object.HasPicture(2))
        m_surface->SetShape(RegionFromMask(m_object.pictures[2], 127));
    else
        m_surface->SetShape(std::nullopt);
    m_surface->SetRect(m_rect);
}

// Makes the clip's current frame the object's picture 0.
void CVideoWindow::GrabStill()
{
    const QImage* frame = m_clip->Frame();
    if (!frame || frame->isNull())
        return;
    CPicture still;
    still.width = frame->width();
    still.height = frame->height();
    still.rgb.resize(size_t(still.width) * size_t(still.height) * 3);
    for (int y = 0; y < still.height; ++y) {
        // Rows are fetched one at a time because a QImage row may be padded, while the target is
        // packed.
        const uint8_t* row = frame->constScanLine(y);
        uint8_t* out = &still.rgb[size_t(y) * size_t(still.width) * 3];
        for (int x = 0; x < still.width; ++x) {
            // The frame is read as four bytes per pixel in blue, green, red order and written as
            // red, green, blue; the fourth byte is dropped.
            out[x * 3] = row[x * 4 + 2];
            out[x * 3 + 1] = row[x * 4 + 1];
            out[x * 3 + 2] = row[x * 4];
        }
    }
    m_object.pictures[0] = std::move(still);
    m_object.needsDisplayRebuild = true;
}

// Replaces the clip. The old one goes before the new one is tried, so a failure leaves the window
// in kNoClip with an error code published.
bool CVideoWindow::LoadClip(const std::string& path, bool grabStill)
{
    CScriptRunner& runner = m_owner.Runner();
    if (m_clip) {
        ShowWindow(false);
        runner.Host().InvalidateAll();
        ReleaseClip();
    }
    m_state = kNoClip;
    m_openComplete = false;
    const CVideoObjects::SServices& services = m_owner.Services();
    std::optional<std::string> host = services.resolveFile ? services.resolveFile(path) : std::nullopt;
    std::string why;
    if (host && services.engine)
        m_clip = services.engine->Open(*host, why);
    if (!m_clip) {
        // A file that was found but did not open is unsupported; for one that was not found the
        // renderError service picks the code, or file-not-found stands in when there is no such
        // service.
        const int32_t code = host ? kVideoErrUnsupported
                                  : services.renderError ? services.renderError(path) : kVideoErrFileNotFound;
        runner.SystemVariables().PublishError(code);
        return false;
    }
    m_path = path;
    const SClipInfo& info = m_clip->Info();
    m_soundOnly = !info.hasVideo;
    // Only clips with pictures get the sizing, the rate and the two handlers. A sound-only clip
    // therefore does not reach OnClipEnded.
    if (!m_soundOnly) {
        ApplySizing(std::nullopt);
        if (m_clip->SetRate(m_rate))
            m_rate = m_clip->Rate();
        m_frameFormatAvailable = info.framesPerSecond > 0;
        m_clip->SetEndHandler([this] { OnClipEnded(); });
        m_clip->SetFrameHandler([this] {
            // In full screen the page rectangle does not describe what is covered, so a square of
            // 65536 pixels stands for the whole client area.
            if (m_surface->IsVisible())
                m_owner.Runner().Host().Invalidate(m_fullScreen ? SRect{0, 0, 1 << 16, 1 << 16} : m_rect, false);
        });
    } else {
        m_frameFormatAvailable = false;
    }
    // Frame units need a known frame rate: Seek and FrameStep divide by it when m_framesFormat is
    // set.
    if (!m_frameFormatAvailable)
        m_framesFormat = false;
    m_durationMs = info.durationMs;
    // 10000 ms at 25 frames per second make 250 frames of 0.04 s. Without a frame rate both values
    // stay 0, which also avoids dividing by zero.
    m_durationFrames = info.framesPerSecond > 0 ? int64_t(std::llround(double(m_durationMs) * info.framesPerSecond / 1000.0)) : 0;
    m_secondsPerFrame = m_durationFrames > 0 ? double(m_durationMs) * 0.001 / double(m_durationFrames) : 0;
    m_volume = m_muted ? kMutedVolume : 0;
    ApplyVolume();
    if (grabStill && !m_soundOnly)
        GrabStill();
    m_state = kLoaded;
    runner.Host().KillTimer(kVideoPositionTimer);
    m_openComplete = true;
    // Comes last, because the script may already use the loaded clip and its totals.
    if (m_endAction == 4)
        RunEventScript(kScriptMouseDown);
    return true;
}

void CVideoWindow::Load(std::string_view datum)
{
    CScriptRunner& runner = m_owner.Runner();
    const SRect oldRect = m_object.rect;
    // An empty rectangle at the object's corner makes ApplySizing take the new clip's own size
    // instead of the old one.
    m_rect = {oldRect.left, oldRect.top, oldRect.left, oldRect.top};
    // Read now, because LoadClip resets m_state.
    const bool wasPlaying = m_state == kPlaying;
    std::optional<std::string> path;
    // The dialog opens only for an empty argument. A name that does not exist gives no path and
    // loads nothing.
    if (!datum.empty()) {
        const CVideoObjects::SServices& services = m_owner.Services();
        if (!services.fileExists || services.fileExists(datum))
            path = std::string(datum);
    } else if (IDialogs* dialogs = m_owner.Services().dialogs) {
        SFileDialog dialog;
        dialog.title = "Open Video";
        dialog.filter = kOpenVideoFilter;
        dialog.initialName = "*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v; *.asf; *.wmv";
        dialog.mustExist = true;
        path = dialogs->OpenFile(dialog);
    }
    bool loaded = false;
    if (path)
        loaded = LoadClip(*path, true);
    if (loaded) {
        PublishTotals();
        if (wasPlaying) {
            Play();
            ShowWindow(true);
        }
    }
    m_object.rect = CRect(m_rect);
    // The union covers both what the old size leaves behind and what the new size needs drawn.
    runner.Host().Invalidate(SRect::Union(oldRect, m_rect), true);
}

void CVideoWindow::Play()
{
    if (m_state == kPlaying || m_state == kClosing)
        return;
    CScriptRunner& runner = m_owner.Runner();
    if (m_state == kNoClip) {
        // The first Play opens the file named in the object's text, without taking a still picture
        // from it.
        if (!LoadClip(runner.Host().ExpandPathMacros(m_object.text), false))
            return;
        if (!m_soundOnly)
            PublishTotals();
    } else if (m_state == kEnded) {
        // Rewinds an ended clip without running the stop script. The state becomes kStopped, so
        // the start script below runs again for the replay.
        Stop(false);
    }
    m_owner.SetStartedLast(this);
    PublishCleared(false);
    // Taken after the possible rewind and before the change to kPlaying. Starting from kLoaded or
    // kStopped runs the start script; resuming from kPaused does not.
    const EState before = m_state;
    m_clip->Play();
    m_state = kPlaying;
    runner.Host().SetTimer(kVideoPositionTimer, 500);
    if (m_endAction == 4 && m_openComplete && (before == kStopped || before == kLoaded))
        RunEventScript(kScriptMain);
    // The start script may have paused, stopped or closed the clip; showing the window then would
    // undo that.
    if (m_state != kPlaying || !m_clip)
        return;
    if (!m_soundOnly) {
        SetFullScreen(m_object.kindValues[kind_value::kVideoFullScreen] == 1);
        ShowWindow(true);
        m_object.hidden = false;
    }
}

void CVideoWindow::Pause()
{
    if (m_state == kClosing || !m_clip)
        return;
    // A second Pause resumes, without the start script and the timer set-up that Play does.
    if (m_state == kPaused) {
        m_clip->Play();
        m_state = kPlaying;
        return;
    }
    m_clip->Pause();
    m_state = kPaused;
    if (!m_soundOnly && m_surface->IsVisible())
        m_owner.Runner().Host().Invalidate(m_rect, false);
}

void CVideoWindow::Stop(bool runEvent)
{
    if (m_state == kClosing || !m_clip)
        return;
    // A clip already stopped at its start is left alone, so a repeated Stop does not run the stop
    // script again.
    if (m_state == kStopped && m_clip->PositionMs() == 0)
        return;
    if (m_state != kLoaded)
        m_state = kStopped;
    m_clip->Stop();
    // The clip's own Stop keeps its position, so the rewind is a separate step.
    m_clip->SetPosition(0);
    m_owner.Runner().Host().KillTimer(kVideoPositionTimer);
    if (!m_soundOnly && m_surface->IsVisible())
        m_owner.Runner().Host().Invalidate(m_rect, false);
    if (m_endAction == 4 && runEvent)
        RunEventScript(kScriptSlot4);
}

void CVideoWindow::Close()
{
    if (m_state == kClosing)
        return;
    // Set first, so that operations called back from the steps below find the window closing and
    // return.
    m_state = kClosing;
    CScriptRunner& runner = m_owner.Runner();
    ShowWindow(false);
    m_object.hidden = true;
    // Has to come before ReleaseClip: SetFullScreen does nothing without a clip, and the owner's
    // full-screen count would stay one too high.
    SetFullScreen(false);
    runner.Host().InvalidateAll();
    PublishCleared(true);
    // The position timer follows this pointer, so it must not keep pointing at a window about to
    // be freed.
    if (m_owner.StartedLast() == this)
        m_owner.SetStartedLast(nullptr);
    runner.Host().KillTimer(kVideoPositionTimer);
    ReleaseClip();
    m_owner.Retire(*this);
}

// The position in the unit Seek uses: milliseconds, or whole frames in the frames format. It needs
// an open clip.
int64_t CVideoWindow::PositionUnits()
{
    const int64_t ms = m_clip->PositionMs();
    if (!m_framesFormat)
        return ms;
    // The small addition keeps a product that lands just below a whole number, through rounding,
    // from losing a frame.
    return int64_t(std::floor(double(ms) * m_clip->Info().framesPerSecond / 1000.0 + 1e-6));
}

void CVideoWindow::Seek(int64_t amount, bool relative)
{
    if (!m_clip || m_state == kClosing)
        return;
    int64_t target = relative ? PositionUnits() + amount : std::max<int64_t>(0, amount);
    // A relative step may lead below the start: -500 from 200 gives -300, which becomes 0.
    target = std::max<int64_t>(0, target);
    // Rounds up so that the position reads back as the same frame: frame 10 at 30 per second is
    // 333.33 ms, and 334 ms reads as 10, where 333 would read as 9.
    const int64_t ms = m_framesFormat ? int64_t(std::ceil(double(target) * 1000.0 / m_clip->Info().framesPerSecond - 1e-6))
                                      : target;
    m_clip->SetPosition(ms);
    if (!m_soundOnly && m_surface->IsVisible())
        m_owner.Runner().Host().Invalidate(m_rect, false);
}

void CVideoWindow::SetRate(double rate)
{
    if (!m_clip)
        return;
    // m_rate changes only when the clip accepts the rate, so the next load starts from one that
    // worked.
    if (m_clip->SetRate(rate))
        m_rate = rate;
    else
        m_owner.Runner().SystemVariables().PublishError(kVideoErrInvalidArgument);
}

void CVideoWindow::ChangeRate(double change)
{
    if (change == 0 || !m_clip)
        return;
    SetRate(m_clip->Rate() + change);
}

double CVideoWindow::GetRate() const
{
    return m_clip ? m_clip->Rate() : 0.0;
}

void CVideoWindow::SetSize(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return;
    CEvaluator& evaluator = m_owner.Runner().Evaluator();
    const double w = evaluator.Evaluate(text.substr(0, comma));
    const double h = evaluator.Evaluate(text.substr(comma + 1));
    // Written as a negated test so that NaN fails it too. The upper limit keeps the casts below
    // within 32 bits.
    if (!(w >= 1 && h >= 1 && w < 1e6 && h < 1e6))
        return;
    IScriptHost& host = m_owner.Runner().Host();
    // Invalidated here with the old size and again at the end with the new one, so that shrinking
    // leaves no remains.
    host.Invalidate(m_object.rect, true);
    m_object.rect.right = m_object.rect.left + int32_t(w);
    m_object.rect.bottom = m_object.rect.top + int32_t(h);
    if (!m_clip) {
        m_object.needsPictureRefit = true;
    } else {
        m_rect = m_object.rect;
        ApplySizing(SSize{int32_t(w), int32_t(h)});
    }
    host.Invalidate(m_object.rect, true);
}

SSize CVideoWindow::GetSize() const
{
    if (!m_clip || m_state == kClosing)
        return {m_object.rect.Width(), m_object.rect.Height()};
    if (m_soundOnly)
        return {0, 0};
    return {m_rect.Width(), m_rect.Height()};
}

// Counts with the owner only on a real change, so one +1 is matched by one -1 however often it is
// called with the same value.
void CVideoWindow::SetFullScreen(bool on)
{
    if (!m_clip || m_soundOnly)
        return;
    if (on && !m_fullScreen) {
        m_owner.CountFullScreen(1);
        m_fullScreen = true;
        m_owner.Runner().Host().InvalidateAll();
    } else if (!on && m_fullScreen) {
        m_owner.CountFullScreen(-1);
        m_fullScreen = false;
        m_owner.Runner().Host().InvalidateAll();
    }
}

void CVideoWindow::OnFullScreenClick()
{
    SetFullScreen(false);
}

void CVideoWindow::SetMute(bool on)
{
    if (!m_clip)
        return;
    // A clip without sound has no volume to read: the call fails and nothing changes.
    if (!m_clip->Info().hasAudio) {
        m_owner.Runner().SystemVariables().PublishError(kVideoErrNotImplemented);
        return;
    }
    // The choice outlives this clip: LoadClip sets the volume of the next one from m_muted.
    m_muted = on;
    m_volume = on ? kMutedVolume : 0;
    ApplyVolume();
}

void CVideoWindow::SetTimeFormat(bool frames)
{
    if (frames && !m_frameFormatAvailable)
        return;
    m_framesFormat = frames;
}

void CVideoWindow::FrameStep(bool forward)
{
    if (m_state == kClosing || !m_clip)
        return;
    m_state = kPaused;
    m_clip->Pause();
    // At 25 frames per second both formats step 40 ms. A clip without a known frame rate has a
    // step of 0 and is only paused.
    const double stepMs = m_framesFormat ? 1000.0 / m_clip->Info().framesPerSecond : m_secondsPerFrame * 1000.0;
    const int64_t step = int64_t(std::llround(stepMs));
    const int64_t position = m_clip->PositionMs();
    m_clip->SetPosition(std::max<int64_t>(0, forward ? position + step : position - step));
    if (!m_soundOnly && m_surface->IsVisible())
        m_owner.Runner().Host().Invalidate(m_rect, false);
}

// Takes over the object's rectangle after it changed elsewhere. Nothing is redrawn here.
void CVideoWindow::Sync()
{
    m_rect = m_object.rect;
    m_surface->SetRect(m_rect);
}

void CVideoWindow::OnClipEnded()
{
    if (!m_clip || m_state == kClosing)
        return;
    if (m_loop) {
        // A loop starts again from 0 and stays in kPlaying, so neither the end action nor an event
        // script runs.
        m_clip->Play(0);
        return;
    }
    // Actions 1 to 3 take the clip off the screen or back to its start, so full screen ends first;
    // 0 and 4 leave it as it is.
    if (m_endAction != 0 && m_endAction != 4)
        SetFullScreen(false);
    m_clip->Stop();
    // Tells Play to rewind before it starts again. Action 1 rewinds here itself and goes on to
    // kStopped.
    m_state = kEnded;
    IScriptHost& host = m_owner.Runner().Host();
    switch (m_endAction) {
    case 0:
        break;
    case 1:
        m_state = kStopped;
        m_clip->SetPosition(0);
        host.KillTimer(kVideoPositionTimer);
        host.Invalidate(m_rect, false);
        break;
    case 2:
        Close();
        break;
    case 3:
        ShowWindow(false);
        host.InvalidateAll();
        host.ChangePage(kPageNext, {});
        break;
    default:
        // Nothing of this window is used after the script, which may have closed it; keep it the
        // last step.
        RunEventScript(kScriptSlot5);
        break;
    }
}

void CVideoWindow::PublishTotals()
{
    CSystemVariables& variables = m_owner.Runner().SystemVariables();
    const int64_t seconds = m_durationMs / 1000;
    variables.PublishText("CBK_VName", ClipName(m_path));
    variables.PublishText("CBK_VTotal", FormatClipTime(seconds));
    variables.PublishNumber("CBK_VTotalSec", double(seconds), std::to_string(seconds));
    variables.PublishNumber("CBK_VTotalFrames", double(m_durationFrames), std::to_string(m_durationFrames));
}

// Play clears only the position, since the totals still hold; Close clears both.
void CVideoWindow::PublishCleared(bool totalsToo)
{
    CSystemVariables& variables = m_owner.Runner().SystemVariables();
    if (totalsToo) {
        variables.PublishText("CBK_VName", "");
        variables.PublishText("CBK_VTotal", kBlankTime);
        variables.PublishNumber("CBK_VTotalSec", 0, "0");
        variables.PublishNumber("CBK_VTotalFrames", 0, "0");
    }
    variables.PublishText("CBK_VTime", kBlankTime);
    variables.PublishNumber("CBK_VTimeSec", 0, "0");
    variables.PublishNumber("CBK_VFrame", 0, "0");
}

void CVideoWindow::PublishPosition()
{
    if (!m_clip)
        return;
    CSystemVariables& variables = m_owner.Runner().SystemVariables();
    const int64_t ms = m_clip->PositionMs();
    const int64_t seconds = ms / 1000;
    // Only the number of the chosen format counts and the other is 0, while the time text is given
    // in both. At 62000 ms and 25 frames per second the text is "01:02", with 62 and 0 in the time
    // format or 0 and 1550 in the frames format.
    const int64_t timeSec = m_framesFormat ? 0 : seconds;
    const int64_t frame = m_framesFormat ? PositionUnits() : 0;
    variables.PublishText("CBK_VTime", FormatClipTime(seconds));
    variables.PublishNumber("CBK_VTimeSec", double(timeSec), std::to_string(timeSec));
    variables.PublishNumber("CBK_VFrame", double(frame), std::to_string(frame));
}

} // namespace qlx
