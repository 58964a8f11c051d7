#pragma once
// The media clock and mixer of one player window. Every clip (an MCI device, a Video object's
// clip) is a CMediaDevice of the engine; the engine decides where each clip stands from the
// player's tick count, so media time follows the real clock in a window and the virtual clock in a
// headless run, where a clip started at t is at position p at t + p and ends at t + its length.
//
// Sound is mixed by the engine: each playing clip's frames are pulled for the stretch of time
// that passed, scaled by the clip's and the master volume, and written to the outputs (the sound
// server in a window, the --audio file in a headless run). Everything that changes what plays
// first mixes up to now with the old state, so a recording is sample-exact in virtual time.
//
// The engine is told the time through its clock and asks to be woken (a player timer) when
// something is due: a clip's end, a new picture, more sound for the sound server.

#include "media/MediaClip.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

class CMediaEngine;

// Where mixed sound goes: 44100 Hz 16-bit stereo frames in time order.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // `firstFrame` counts frames from tick 0.
    virtual void Write(int64_t firstFrame, const int16_t* samples, size_t frameCount) = 0;
    // True for an output that plays to a listener now: the engine mixes a little ahead for it.
    virtual bool Live() const { return false; }
};

enum class EPlayState : uint8_t { Stopped, Playing, Paused };

class CMediaDevice {
public:
    CMediaDevice(CMediaEngine& engine, std::unique_ptr<CMediaClip> clip);
    ~CMediaDevice();
    CMediaDevice(const CMediaDevice&) = delete;
    CMediaDevice& operator=(const CMediaDevice&) = delete;

    const SClipInfo& Info() const { return m_clip->Info(); }
    int64_t LengthMs() const { return m_clip->Info().durationMs; }

    // The state and position now (a clip that reached its end is stopped there).
    EPlayState State();
    int64_t PositionMs();
    bool Ended();   // stopped because it played to its end (or its "to" point)

    // Plays from the current position (or `fromMs`) up to `toMs` or the end; with repeat it goes
    // round from `fromMs` (or the start) for ever. A clip standing at its end plays nothing.
    void Play(std::optional<int64_t> fromMs = {}, std::optional<int64_t> toMs = {}, bool repeat = false);
    void Pause();
    // Stops where it is.
    void Stop();
    // Moves to a position and keeps playing when it played.
    void SetPosition(int64_t ms);
    void SetRepeat(bool repeat);
    bool Repeat() const { return m_repeat; }

    // Linear gain 0..1, and mute; both apply to the sound only.
    void SetVolume(double gain);
    double Volume() const { return m_gain; }
    void SetMuted(bool muted);
    bool Muted() const { return m_muted; }
    // Playback speed (1 normal); false for a rate the clip cannot take (not above 0, or above 16).
    bool SetRate(double rate);
    double Rate() const { return m_rate; }

    // The picture of the current position; null for a clip without pictures or before the first.
    const QImage* Frame();

    // Called once when the clip reaches its end while playing (not when it repeats), at the tick
    // of the end, from the engine's wake.
    void SetEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }
    // Called from the engine's wake when a new picture is due while the clip plays.
    void SetFrameHandler(std::function<void()> handler) { m_onFrame = std::move(handler); }

private:
    friend class CMediaEngine;
    // The media position of global mix frame k (fractional), while playing.
    double MediaFrameAt(int64_t k) const;
    double EndFrame() const;
    double FromFrame() const;
    void Mix(int64_t firstFrame, size_t frameCount, int32_t* accumulator, std::vector<int16_t>& scratch);
    // Brings the state up to `tick`: a clip past its end stops there. True when it just ended.
    bool Settle(uint32_t tick);
    std::optional<uint32_t> EndTick() const;
    std::optional<uint32_t> NextFrameTick();
    void Restart(uint32_t tick, int64_t positionMs);

    CMediaEngine& m_engine;
    std::unique_ptr<CMediaClip> m_clip;
    EPlayState m_state = EPlayState::Stopped;
    int64_t m_positionMs = 0;   // while not playing; the start of the timeline while playing
    uint32_t m_startTick = 0;   // tick at which m_positionMs held
    int64_t m_mixStartFrame = 0;   // mix frame at which the sound of m_positionMs plays
    int64_t m_fromMs = 0;
    std::optional<int64_t> m_toMs;
    bool m_repeat = false;
    bool m_ended = false;
    double m_rate = 1.0;
    double m_gain = 1.0;
    bool m_muted = false;
    std::function<void()> m_onEnd;
    std::function<void()> m_onFrame;
    int64_t m_lastFrameMs = -1;
};

class CMediaEngine {
public:
    struct SClock {
        // The player's tick count in ms.
        std::function<uint32_t()> now;
        // Asks for Wake() after the given delay, or cancels the request (nullopt).
        std::function<void(std::optional<uint32_t> delayMs)> wakeIn;
        // Asks for DeliverEvents() as soon as the current handler is over (a posted message), so
        // that a clip's end found while someone asked for its position is told at the same tick
        // but never in the middle of that question.
        std::function<void()> post;
    };
    explicit CMediaEngine(SClock clock);
    ~CMediaEngine();
    CMediaEngine(const CMediaEngine&) = delete;
    CMediaEngine& operator=(const CMediaEngine&) = delete;

    // Opens a clip (host path). Null with a reason when it cannot be played.
    std::unique_ptr<CMediaDevice> Open(const std::string& hostPath, std::string& error);

    // The one place the player's global volume and mute act: every clip's sound is scaled by the
    // master gain (0..1) and silenced while muted.
    void SetMasterVolume(double gain);
    double MasterVolume() const { return m_masterGain; }
    void SetMasterMute(bool muted);
    bool MasterMuted() const { return m_masterMuted; }

    // Outputs of the mix. Several may be added (a live sound server and a recording).
    void AddOutput(IAudioOutput* output);
    void RemoveOutput(IAudioOutput* output);

    // The player's timer fired.
    void Wake();
    // The posted message arrived: the end handlers of clips that ended run.
    void DeliverEvents();
    // Mixes up to now and settles every clip (ends due by now fire their handlers).
    void Advance();
    // Mixes every output up to `tick` exactly (the end of a recording).
    void FinishAt(uint32_t tick);

    uint32_t Now() const { return m_clock.now ? m_clock.now() : 0; }

private:
    friend class CMediaDevice;
    void Register(CMediaDevice* device);
    void Unregister(CMediaDevice* device);
    void MixTo(int64_t frame);
    // Settles one device now; its end is told later when it just ended. True then.
    bool Settle(CMediaDevice* device);
    void QueueEnd(CMediaDevice* device);
    void ScheduleWake();

    SClock m_clock;
    std::vector<CMediaDevice*> m_devices;
    std::vector<IAudioOutput*> m_outputs;
    int64_t m_mixedFrames = 0;   // global frames mixed so far (frame 0 at tick 0)
    double m_masterGain = 1.0;
    bool m_masterMuted = false;
    bool m_advancing = false;
    std::vector<CMediaDevice*> m_ended;   // ends not told yet
    bool m_posted = false;
    std::vector<int32_t> m_accumulator;
    std::vector<int16_t> m_scratch;
    std::vector<int16_t> m_mixed;
};

// Global mix frame of a tick.
int64_t MixFrameOfTick(uint64_t tick);

} // namespace qlx
