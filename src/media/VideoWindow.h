#pragma once
// The window of one Video object: its clip (a device of the media engine), the surface the clip's
// pictures show on, and the operations scripts, clicks and the page's life run on it. States,
// numbers and the CBK_V variables are those of the video object of the original player, which
// drove a media graph; the graph's answers come from the media engine here.

#include "media/MediaEngine.h"
#include "platform/ChildWindows.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CPageObject;
class CVideoObjects;
class CVideoSurface;

// Result codes a failing media graph gave, stored in CBK_Error.
enum EVideoError : int32_t {
    kVideoErrFileNotFound = int32_t(0x80070002u),   // the file does not exist
    kVideoErrAccessDenied = int32_t(0x80070005u),   // a folder, or a file that cannot be read
    kVideoErrUnsupported = int32_t(0x80040265u),    // no stream in it can be played
    kVideoErrNotImplemented = int32_t(0x80004001u), // the volume of a clip without sound
    kVideoErrInvalidArgument = int32_t(0x80070057u), // a rate the clip cannot take
};

class CVideoWindow {
public:
    enum EState : int32_t { kStopped = 0, kPaused = 1, kPlaying = 2, kEnded = 3, kNoClip = 4, kLoaded = 5, kClosing = 6 };

    CVideoWindow(CVideoObjects& owner, CPageObject& object);
    ~CVideoWindow();
    CVideoWindow(const CVideoWindow&) = delete;
    CVideoWindow& operator=(const CVideoWindow&) = delete;

    // The operations, by number: 0 load ... 17 sync.
    void Load(std::string_view datum);
    void Play();
    void Pause();
    void Stop(bool runEvent = true);
    void Close();
    void Seek(int64_t amount, bool relative);
    void SetRate(double rate);
    void ChangeRate(double change);
    double GetRate() const;
    void SetSize(std::string_view text);
    SSize GetSize() const;
    void SetFullScreen(bool on);
    void SetLoop(bool on) { m_loop = on; }
    void SetMute(bool on);
    void SetTimeFormat(bool frames);
    void FrameStep(bool forward);
    void Sync();

    EState State() const { return m_state; }
    bool HasClip() const { return m_clip != nullptr; }
    bool SoundOnly() const { return m_soundOnly; }
    bool Loop() const { return m_loop; }
    bool Muted() const { return m_muted; }
    bool FullScreen() const { return m_fullScreen; }
    bool FramesFormat() const { return m_framesFormat; }
    int32_t Volume() const { return m_volume; }
    int64_t DurationMs() const { return m_durationMs; }
    int64_t DurationFrames() const { return m_durationFrames; }
    CPageObject& Object() { return m_object; }
    const SRect& Rect() const { return m_rect; }
    bool WindowVisible() const;

    // Timer 502: the position variables of the clip started last.
    void PublishPosition();
    // The picture of the clip now (full screen drawing).
    const QImage* CurrentFrame();
    // A left-button release on the full-screen picture ends full screen.
    void OnFullScreenClick();

private:
    friend class CVideoSurface;
    bool LoadClip(const std::string& windowsPath, bool grabStill);
    void OnClipEnded();
    void ReleaseClip();
    void ApplySizing(std::optional<SSize> explicitSize);
    void ShowWindow(bool show);
    void RunEventScript(int slot);
    void PublishTotals();
    void PublishCleared(bool totalsToo);
    int64_t PositionUnits();
    void ApplyVolume();
    void GrabStill();

    CVideoObjects& m_owner;
    CPageObject& m_object;
    std::shared_ptr<CVideoSurface> m_surface;
    std::unique_ptr<CMediaDevice> m_clip;
    SRect m_rect;
    std::string m_path;
    EState m_state = kNoClip;
    bool m_soundOnly = false;
    bool m_loop = false;
    bool m_muted = false;
    int32_t m_volume = 0;
    double m_rate = 1.0;
    int m_endAction = 0;
    bool m_framesFormat = false;
    bool m_frameFormatAvailable = false;
    int64_t m_durationMs = 0;
    int64_t m_durationFrames = 0;
    double m_secondsPerFrame = 0;
    bool m_fullScreen = false;
    bool m_openComplete = false;
};

} // namespace qlx
