/*
 * Plays clips against one tick clock and mixes their sound into 16-bit stereo for the outputs.
 * Calls that change a device first run Advance, which mixes everything up to now under the old
 * settings and settles clips that reached their end. Restart ties a media position to a tick and a
 * mix frame, and position, end and sound are all computed from that. Ends are queued and their
 * handlers run from DeliverEvents, outside the mixing. ScheduleWake asks the clock for the next
 * moment something is due, and Wake does that work and schedules again.
 */
#include "media/MediaEngine.h"

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

// A live output is fed this far ahead of the clock, so that a late timer never starves it.
constexpr int64_t kLiveLeadFrames = int64_t(kMixRate) * 120 / 1000;
// The live lead is 5292 frames, or 120 ms, so it spans six of these wakes.
constexpr uint32_t kLiveWakeMs = 20;
// While anything plays the engine is woken at least this often, so that decoded sound keeps being
// taken and no pipeline holds more than this much.
constexpr uint32_t kLongestWakeMs = 1000;
// Long stretches are mixed in pieces of this size, which bounds the mixing buffers.
constexpr size_t kMixChunk = 4096;
// Added before rounding down, so that a position a hair below a whole frame through floating-point
// error does not pick the frame before it.
constexpr double kFrameEpsilon = 1e-7;

double FramesOfMs(double ms)
{
    return ms * double(kMixRate) / 1000.0;
}

} // namespace

// Computed from tick 0 each time, so rounding does not add up: tick 1 gives 44 and tick 10 gives
// 441. The 64-bit argument keeps the product of a 32-bit tick from overflowing.
int64_t MixFrameOfTick(uint64_t tick)
{
    return int64_t(tick * kMixRate / 1000);
}

// ---------------------------------------------------------------------------------------------
// CMediaDevice

CMediaDevice::CMediaDevice(CMediaEngine& engine, std::unique_ptr<CMediaClip> clip)
    : m_engine(engine), m_clip(std::move(clip))
{
    m_engine.Register(this);
}

// Advance lets the device's sound up to now be mixed before it leaves the lists; the new wake is
// then worked out without it.
CMediaDevice::~CMediaDevice()
{
    m_engine.Advance();
    m_engine.Unregister(this);
    m_engine.ScheduleWake();
}

double CMediaDevice::EndFrame() const
{
    const int64_t end = std::min(m_toMs.value_or(LengthMs()), LengthMs());
    return FramesOfMs(double(end));
}

double CMediaDevice::FromFrame() const
{
    return FramesOfMs(double(m_fromMs));
}

// Media position, in fractional frames, of mix frame k. From 1000 ms at rate 2, the frame 100
// after the start is 44100 + 200 = 44300.
double CMediaDevice::MediaFrameAt(int64_t k) const
{
    return FramesOfMs(double(m_positionMs)) + double(k - m_mixStartFrame) * m_rate;
}

// Sets a new origin for the straight-line position formula. Callers run Advance first and pass in
// a position worked out from the old origin.
void CMediaDevice::Restart(uint32_t tick, int64_t positionMs)
{
    m_startTick = tick;
    m_positionMs = positionMs;
    // Sound starts where the mix stands: exactly the tick in a headless run, a little later when a
    // live output was fed ahead (nothing of the clip is skipped).
    m_mixStartFrame = std::max(MixFrameOfTick(tick), m_engine.m_mixedFrames);
}

std::optional<uint32_t> CMediaDevice::EndTick() const
{
    if (m_state != EPlayState::Playing || m_repeat)
        return std::nullopt;
    const int64_t end = std::min(m_toMs.value_or(LengthMs()), LengthMs());
    // Time left in real ticks, rounded up so the clip does not end early: 1000 ms at rate 1.5
    // gives 667. A position past the end gives 0, so the clip ends at its start tick. The small
    // subtraction stops rounding error from adding a tick.
    const double left = double(end - m_positionMs) / m_rate;
    return m_startTick + uint32_t(std::max(0.0, std::ceil(left - 1e-9)));
}

// Stops the clip if its end tick has been reached. True comes once per end, because a stopped clip
// has no end tick.
bool CMediaDevice::Settle(uint32_t tick)
{
    std::optional<uint32_t> end = EndTick();
    // The unsigned difference stays right when the tick counter wraps: tick 5 against end 10 gives
    // a huge value, so the end is still ahead, while tick 10 against end 5 gives 5.
    if (!end || tick - *end >= 0x80000000u)
        return false;
    m_positionMs = std::min(m_toMs.value_or(LengthMs()), LengthMs());
    m_state = EPlayState::Stopped;
    m_ended = true;
    return true;
}

EPlayState CMediaDevice::State()
{
    m_engine.Advance();
    return m_state;
}

bool CMediaDevice::Ended()
{
    m_engine.Advance();
    return m_ended;
}

// Derived from the clock, not from the sound mixed, so a live output's lead does not show in it.
int64_t CMediaDevice::PositionMs()
{
    m_engine.Advance();
    if (m_state != EPlayState::Playing)
        return m_positionMs;
    const uint32_t now = m_engine.Now();
    const int64_t end = std::min(m_toMs.value_or(LengthMs()), LengthMs());
    double position = double(m_positionMs) + double(now - m_startTick) * m_rate;
    // A repeating clip is folded back into its loop: from 1000 to 3000, a raw position of 5500
    // becomes 1000 + 4500 mod 2000 = 1500.
    if (m_repeat && end > m_fromMs && position >= double(end))
        position = double(m_fromMs) + std::fmod(position - double(m_fromMs), double(end - m_fromMs));
    return std::min<int64_t>(int64_t(std::floor(position + 1e-9)), end);
}

void CMediaDevice::Play(std::optional<int64_t> fromMs, std::optional<int64_t> toMs, bool repeat)
{
    m_engine.Advance();
    // Must be read before the range and repeat fields below change, because PositionMs uses them.
    // Without fromMs, playback goes on from where the clip stands.
    int64_t position = m_state == EPlayState::Playing ? PositionMs() : m_positionMs;
    if (fromMs)
        position = std::clamp<int64_t>(*fromMs, 0, LengthMs());
    // The point a loop returns to. A repeat without fromMs returns to 0, even when it starts in
    // the middle.
    m_fromMs = repeat ? fromMs.value_or(0) : 0;
    m_toMs = toMs;
    m_repeat = repeat;
    m_ended = false;
    m_state = EPlayState::Playing;
    Restart(m_engine.Now(), position);
    // A clip standing at its end (or its "to" point) ends at once.
    if (m_engine.Settle(this))
        return;
    m_engine.ScheduleWake();
}

void CMediaDevice::Pause()
{
    m_engine.Advance();
    if (m_state == EPlayState::Playing) {
        // Stored while the state is still Playing; after the change PositionMs would return the
        // old start position.
        m_positionMs = PositionMs();
        m_state = EPlayState::Paused;
    }
    m_engine.ScheduleWake();
}

// Keeps the position reached and does not rewind; a later Play without fromMs goes on from there.
void CMediaDevice::Stop()
{
    m_engine.Advance();
    if (m_state == EPlayState::Playing)
        m_positionMs = PositionMs();
    m_state = EPlayState::Stopped;
    m_engine.ScheduleWake();
}

void CMediaDevice::SetPosition(int64_t ms)
{
    m_engine.Advance();
    ms = std::clamp<int64_t>(ms, 0, LengthMs());
    m_ended = false;
    Restart(m_engine.Now(), ms);
    // A jump to the end of a playing clip ends it at once; the engine's Settle then schedules the
    // wake and queues the end event.
    if (m_state == EPlayState::Playing && m_engine.Settle(this))
        return;
    m_engine.ScheduleWake();
}

void CMediaDevice::SetRepeat(bool repeat)
{
    m_engine.Advance();
    // Starts again from the folded position before the flag changes. A clip looping over 2000 ms
    // that has run for 5000 ms stands at 1000; without this, turning repeat off would count the
    // whole 5000 and end it at once.
    if (m_state == EPlayState::Playing)
        Restart(m_engine.Now(), PositionMs());
    m_repeat = repeat;
    m_engine.ScheduleWake();
}

void CMediaDevice::SetVolume(double gain)
{
    // Sound up to now is mixed with the old gain, so the change applies from here on.
    m_engine.Advance();
    m_gain = std::clamp(gain, 0.0, 1.0);
}

void CMediaDevice::SetMuted(bool muted)
{
    m_engine.Advance();
    m_muted = muted;
}

bool CMediaDevice::SetRate(double rate)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(rate > 0.0) || rate > 16.0)
        return false;
    m_engine.Advance();
    // The position formula assumes one rate since its origin, so the origin moves to the present
    // before m_rate changes.
    if (m_state == EPlayState::Playing)
        Restart(m_engine.Now(), PositionMs());
    m_rate = rate;
    m_engine.ScheduleWake();
    return true;
}

const QImage* CMediaDevice::Frame()
{
    if (!Info().hasVideo)
        return nullptr;
    const int64_t position = PositionMs();
    return m_clip->FrameAt(position);
}

// When the next picture is due, asked only for a playing clip with a frame handler. If the next
// time is unknown or already reached, it is the next tick; 33 ms ahead at rate 2 gives 17 ticks.
std::optional<uint32_t> CMediaDevice::NextFrameTick()
{
    if (m_state != EPlayState::Playing || !m_onFrame || !Info().hasVideo)
        return std::nullopt;
    std::optional<int64_t> next = m_clip->NextFrameTime();
    const int64_t position = PositionMs();
    if (!next || *next <= position)
        return m_engine.Now() + 1;
    return m_engine.Now() + uint32_t(std::ceil(double(*next - position) / m_rate));
}

// Adds this clip's sound to a 32-bit sum shared by the devices; limiting to 16 bits waits until
// MixTo has the full sum.
void CMediaDevice::Mix(int64_t firstFrame, size_t frameCount, int32_t* accumulator, std::vector<int16_t>& scratch)
{
    if (m_state != EPlayState::Playing || !Info().hasAudio)
        return;
    const double endFrame = EndFrame();
    const double fromFrame = FromFrame();
    const bool loops = m_repeat && endFrame > fromFrame;
    // Muted and silent clips are still read, so that their decoder keeps moving with them.
    const double gain = m_muted ? 0.0 : m_gain;
    size_t i = 0;
    // Each pass covers one run up to the end or the loop point. At frame 44000 with the end at
    // 44100 and rate 2, a run is at most 50 output frames; a looping clip then folds back and goes
    // on.
    while (i < frameCount) {
        double at = MediaFrameAt(firstFrame + int64_t(i));
        if (at < 0) {
            ++i;
            continue;
        }
        if (loops && at >= endFrame)
            at = fromFrame + std::fmod(at - fromFrame, endFrame - fromFrame);
        else if (at >= endFrame)
            break;
        // A stretch that does not cross the end (or the loop point).
        size_t count = std::min(frameCount - i, size_t(std::max(1.0, std::ceil((endFrame - at) / m_rate - 1e-9))));
        // Reads just the source span that the run touches. At position 0, rate 1.5 and 4 output
        // frames, the sources are 0, 1, 3 and 4, so five frames are read.
        const int64_t source0 = int64_t(std::floor(at + kFrameEpsilon));
        const int64_t source1 = int64_t(std::floor(at + double(count - 1) * m_rate + kFrameEpsilon));
        const size_t sourceCount = size_t(source1 - source0 + 1);
        scratch.resize(sourceCount * kMixChannels);
        m_clip->ReadAudio(source0, sourceCount, scratch.data());
        if (gain > 0.0) {
            for (size_t j = 0; j < count; ++j) {
                const size_t s = size_t(int64_t(std::floor(at + double(j) * m_rate + kFrameEpsilon)) - source0);
                const size_t out = (i + j) * kMixChannels;
                accumulator[out] += int32_t(std::lround(scratch[s * 2] * gain));
                accumulator[out + 1] += int32_t(std::lround(scratch[s * 2 + 1] * gain));
            }
        }
        i += count;
    }
}

// ---------------------------------------------------------------------------------------------
// CMediaEngine

CMediaEngine::CMediaEngine(SClock clock) : m_clock(std::move(clock))
{
    // Mixing starts at the present tick, so time before the engine existed is not mixed.
    m_mixedFrames = MixFrameOfTick(Now());
}

// Withdraws the pending wake. Devices hold a reference to the engine and call it in their
// destructors, so they must be destroyed first.
CMediaEngine::~CMediaEngine()
{
    if (m_clock.wakeIn)
        m_clock.wakeIn(std::nullopt);
}

std::unique_ptr<CMediaDevice> CMediaEngine::Open(const std::string& hostPath, std::string& error)
{
    std::unique_ptr<CMediaClip> clip = CMediaClip::Open(hostPath, error);
    if (!clip)
        return nullptr;
    return std::make_unique<CMediaDevice>(*this, std::move(clip));
}

void CMediaEngine::Register(CMediaDevice* device)
{
    // Brings the mix up to now before the device joins it. The engine stores a plain pointer; the
    // device removes itself in its destructor.
    Advance();
    m_devices.push_back(device);
}

void CMediaEngine::Unregister(CMediaDevice* device)
{
    std::erase(m_devices, device);
    std::erase(m_ended, device);
}

void CMediaEngine::SetMasterVolume(double gain)
{
    Advance();
    m_masterGain = std::clamp(gain, 0.0, 1.0);
}

void CMediaEngine::SetMasterMute(bool muted)
{
    Advance();
    m_masterMuted = muted;
}

void CMediaEngine::AddOutput(IAudioOutput* output)
{
    // The new output receives sound from the current mix position on. The engine does not own it,
    // so it must be removed before it is destroyed.
    Advance();
    m_outputs.push_back(output);
}

void CMediaEngine::RemoveOutput(IAudioOutput* output)
{
    Advance();
    std::erase(m_outputs, output);
}

// Mixes up to the given frame and does nothing if that point has been passed. Devices are read
// even without outputs, which keeps their decoders moving.
void CMediaEngine::MixTo(int64_t frame)
{
    while (m_mixedFrames < frame) {
        const size_t count = size_t(std::min<int64_t>(frame - m_mixedFrames, int64_t(kMixChunk)));
        m_accumulator.assign(count * kMixChannels, 0);
        for (CMediaDevice* device : m_devices)
            device->Mix(m_mixedFrames, count, m_accumulator.data(), m_scratch);
        if (!m_outputs.empty()) {
            const double master = m_masterMuted ? 0.0 : m_masterGain;
            m_mixed.resize(count * kMixChannels);
            for (size_t i = 0; i < m_mixed.size(); ++i) {
                // Master gain is applied to the full sum before limiting: 30000 + 10000 is cut to
                // 32767 at gain 1, but at 0.5 gives an undistorted 20000.
                const double v = master == 1.0 ? double(m_accumulator[i]) : std::round(m_accumulator[i] * master);
                m_mixed[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
            }
            for (IAudioOutput* output : m_outputs)
                output->Write(m_mixedFrames, m_mixed.data(), count);
        }
        m_mixedFrames += int64_t(count);
    }
}

bool CMediaEngine::Settle(CMediaDevice* device)
{
    if (!device->Settle(Now()))
        return false;
    ScheduleWake();
    QueueEnd(device);
    return true;
}

// Posts one request for a whole batch: m_posted stays set until DeliverEvents runs, so further
// ends just join the list.
void CMediaEngine::QueueEnd(CMediaDevice* device)
{
    m_ended.push_back(device);
    if (!m_posted) {
        m_posted = true;
        if (m_clock.post)
            m_clock.post();
    }
}

void CMediaEngine::DeliverEvents()
{
    m_posted = false;
    Advance();
    std::vector<CMediaDevice*> ended;
    // The list is emptied before handlers run, so ends they cause go into a fresh m_ended instead
    // of the vector being walked.
    ended.swap(m_ended);
    // The handlers may close devices or start others; each device is looked up again, and a copy
    // of its handler runs (the handler may destroy the device).
    for (CMediaDevice* device : ended)
        if (std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end())
            if (std::function<void()> handler = device->m_onEnd)
                handler();
}

void CMediaEngine::Advance()
{
    // Mixing calls outputs, which may call back into the engine; a nested call returns at once
    // instead of mixing the same stretch twice.
    if (m_advancing)
        return;
    m_advancing = true;
    const uint32_t now = Now();
    const bool live = std::any_of(m_outputs.begin(), m_outputs.end(), [](IAudioOutput* o) { return o->Live(); });
    int64_t target = MixFrameOfTick(now);
    // With sound mixed to frame 5292 and the next call at tick 200, the mix jumps to 8820 and then
    // runs to 14112.
    if (live) {
        // Time that passed with nothing fed is not made up: the sound server goes on from now.
        m_mixedFrames = std::max(m_mixedFrames, target);
        target += kLiveLeadFrames;
    }
    // Clips that end before `now` stop mixing at their end by themselves (Mix stops there).
    MixTo(target);
    // Settling must follow the mixing, because a stopped device adds no sound and its last stretch
    // would be lost.
    for (CMediaDevice* device : m_devices)
        if (device->Settle(now))
            QueueEnd(device);
    m_advancing = false;
}

// Mixes up to exactly this tick, without the live lead and without settling ended clips.
void CMediaEngine::FinishAt(uint32_t tick)
{
    if (m_advancing)
        return;
    m_advancing = true;
    MixTo(MixFrameOfTick(tick));
    m_advancing = false;
}

void CMediaEngine::Wake()
{
    Advance();
    if (!m_ended.empty())
        DeliverEvents();
    // Handlers may open or close devices, so a copy is walked, and each pointer is looked up in
    // the live list before it is used.
    std::vector<CMediaDevice*> devices = m_devices;
    for (CMediaDevice* device : devices) {
        if (std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
            continue;
        if (device->m_state != EPlayState::Playing || !device->m_onFrame || !device->Info().hasVideo)
            continue;
        device->m_clip->FrameAt(device->PositionMs());
        const int64_t shown = device->m_clip->FrameTime();
        // The handler runs only when the picture changed. The new time is stored first and the
        // handler copied, since the handler may destroy the device.
        if (shown != device->m_lastFrameMs) {
            device->m_lastFrameMs = shown;
            std::function<void()> handler = device->m_onFrame;
            handler();
        }
    }
    ScheduleWake();
}

void CMediaEngine::ScheduleWake()
{
    if (!m_clock.wakeIn)
        return;
    const uint32_t now = Now();
    std::optional<uint32_t> due;
    auto consider = [&](uint32_t tick) {
        // A tick already past counts as due now: with now at 100, tick 133 gives 33 and tick 90
        // gives 0.
        const uint32_t delay = tick - now < 0x80000000u ? tick - now : 0;
        due = due ? std::min(*due, delay) : delay;
    };
    bool playing = false;
    for (CMediaDevice* device : m_devices) {
        if (device->m_state != EPlayState::Playing)
            continue;
        playing = true;
        if (std::optional<uint32_t> end = device->EndTick())
            consider(*end);
        if (std::optional<uint32_t> frame = device->NextFrameTick())
            consider(*frame);
    }
    // With nothing playing, the pending wake is withdrawn; Play schedules one again.
    if (!playing) {
        m_clock.wakeIn(std::nullopt);
        return;
    }
    const bool live = std::any_of(m_outputs.begin(), m_outputs.end(), [](IAudioOutput* o) { return o->Live(); });
    consider(now + (live ? kLiveWakeMs : kLongestWakeMs));
    // At least one tick, so overdue work cannot make the clock wake again without any delay.
    m_clock.wakeIn(std::max<uint32_t>(1, *due));
}

} // namespace qlx
