/*
 * Runs a transition from one page picture to the next as a small state machine. Prepare copies the
 * old picture, Start copies the new one and works out the timing, and Step then renders frames
 * into m_output until it returns Done. Types fall into two groups: those counted down by
 * m_remaining from the step count, and those where m_progress climbs towards 1. The caller
 * supplies the clock.
 */
#include "render/transitions/Transition.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qlx {

namespace {

int StepsFor(int64_t d)
{
    // The 1000 ms bound includes 1000 itself: a one-second transition has always run in 18 steps
    // of 55 ms.
    if (d < 200)
        return 4;
    if (d < 300)
        return 8;
    if (d < 500)
        return 12;
    if (d < 600)
        return 16;
    if (d <= 1000)
        return 18;
    if (d < 1200)
        return 20;
    if (d < 1400)
        return 26;
    return 30;
}

// Beyond this many ticks the count is estimated rather than counted (a transition of hours).
constexpr int64_t kCountedTicks = 10'000'000;

} // namespace

// A duration of 1000 gives a counted type 18 steps of 55 ms and 19 ticks; -10 gives it 10 steps of
// 1 ms. A progress type first raises anything below 100, negatives included, to 100.
STransitionTiming CTransition::Timing(int type, int duration)
{
    STransitionTiming t;
    int64_t d = duration;
    if (RunsByProgress(type)) {
        d = std::max<int64_t>(d, 100);
        t.increment = 10.0 / double(d);
    }
    int64_t n;
    if (d < 0) {
        // Capped so that n + 1 below still fits an int.
        n = std::min<int64_t>(-d, INT_MAX - 1);
        d = 1;
    } else {
        d = std::max<int64_t>(d, 1);
        n = StepsFor(d);
    }
    t.duration = int(d);
    t.steps = int(n);
    t.periodMs = int(std::max<int64_t>(1, d / n));
    if (RunsByProgress(type)) {
        if (d / 10 + 2 > kCountedTicks) {
            t.ticks = int(d / 10 + 1);
        } else {
            // The progress is summed tick by tick, so rounding decides the last tick.
            double progress = 0;
            int k = 0;
            // Repeats the additions Step makes, so the count matches it. At duration 100, ten
            // additions of 0.1 come to just under 1, so there are 11 ticks and 10 frames.
            do {
                ++k;
                progress += t.increment;
            } while (progress <= 1);
            t.ticks = k;
        }
        t.frames = t.ticks - 1;
    } else {
        t.ticks = t.frames = int(n + 1);
    }
    return t;
}

bool CTransition::Prepare(const STransitionSettings& settings, const SBitmapView& oldPicture)
{
    if (m_running)
        return false;
    m_prepared = false;
    if (settings.type <= kTransitionNone)
        return false;
    m_settings = settings;
    if (!m_old.CaptureFromDC(oldPicture, 0, 0, oldPicture.width, oldPicture.height))
        return false;
    m_output = m_old;
    m_prepared = true;
    return true;
}

bool CTransition::Start(const SBitmapView& newPicture, int64_t now)
{
    if (!m_prepared || m_running)
        return false;
    // The preparation is used up even if the capture fails, so another Start needs a new Prepare.
    m_prepared = false;
    if (!m_new.CaptureFromDC(newPicture, 0, 0, m_old.Width(), m_old.Height()))
        return false;
    m_timing = Timing(m_settings.type, m_settings.duration);
    m_remaining = m_timing.steps;
    m_progress = 0;
    m_running = true;
    if (RunsByProgress(m_settings.type))
        PrepareEffect();
    m_nextDue = now + m_timing.periodMs;
    return true;
}

ETransitionStep CTransition::Step(int64_t now)
{
    if (!m_running)
        return ETransitionStep::Done;
    // With m_nextDue 100, a period of 55 and now 230, one frame is made and the next is due at
    // 265.
    if (now < m_nextDue)
        return ETransitionStep::Waiting;
    // Ticks that came too late are not made up for, as with a window timer.
    while (m_nextDue <= now)
        m_nextDue += m_timing.periodMs;

    if (!RunsByProgress(m_settings.type)) {
        Render();
        // Rendering comes before the countdown, so r runs from n to 0 and the final frame is
        // already in m_output when Done is returned.
        if (--m_remaining < 0) {
            Finish();
            return ETransitionStep::Done;
        }
        return ETransitionStep::Frame;
    }
    m_progress += m_timing.increment;
    // Progress types end without rendering, so m_output keeps the last frame from before 1 was
    // passed.
    if (m_progress > 1) {
        Finish();
        return ETransitionStep::Done;
    }
    Render();
    return ETransitionStep::Frame;
}

void CTransition::Cancel()
{
    if (m_running)
        Finish();
    m_prepared = false;
}

// Drops the burn and scatter maps but keeps the pictures, so Output stays readable afterwards.
void CTransition::Finish()
{
    m_running = false;
    FreeEffect();
}

void CTransition::PrepareEffect()
{
    const int w = m_output.Width(), h = m_output.Height();
    switch (m_settings.type) {
    case kTransitionBurn:
        // Burn and scatter share m_random, so a map depends on the seed and on what was drawn
        // since.
        m_burn.Prepare(w, h, m_random);
        break;
    case kTransitionScatterUp:
    case kTransitionScatterDown:
        m_scatter.Prepare(w, h, m_random);
        break;
    case kTransitionRollAway:
    case kTransitionRollOn:
        m_roll.Prepare();
        break;
    case kTransitionPlugin:
        // Without a module the old picture simply stays until the end. The project's plug-in
        // directory is not searched: only the player's own folders are.
        if (m_plugin.Load(m_settings.pluginFile, m_pluginFolders))
            m_plugin.Setup(m_output.Pixels(), m_old.Pixels(), m_new.Pixels(), w, h, m_settings.flagA);
        break;
    default:
        break;
    }
}

void CTransition::FreeEffect()
{
    m_burn.Clear();
    m_scatter.Clear();
}

void CTransition::Render()
{
    const int type = m_settings.type, n = m_timing.steps, r = m_remaining;
    if (type == kTransitionDissolve) {
        const size_t cells = size_t(std::max(0, m_settings.patternWidth)) * size_t(std::max(0, m_settings.patternHeight));
        SDissolvePattern pattern;
        // A pattern with fewer values than cells is left out, so its data is not handed over with
        // a size it cannot fill.
        if (cells > 0 && m_settings.pattern.size() >= cells) {
            pattern.values = m_settings.pattern.data();
            pattern.width = m_settings.patternWidth;
            pattern.height = m_settings.patternHeight;
        }
        pattern.stretched = m_settings.flagA != 0;
        pattern.inverted = m_settings.flagB != 0;
        TransitionDissolve(m_old, m_new, m_output, n, r, pattern);
    } else if (!RunsByProgress(type)) {
        TransitionWipe(type, m_old, m_new, m_output, n, r);
    } else if (type == kTransitionBurn) {
        m_burn.Render(m_old, m_new, m_output, m_progress);
    } else if (type == kTransitionScatterUp || type == kTransitionScatterDown) {
        m_scatter.Render(type == kTransitionScatterDown, m_old, m_new, m_output, m_progress);
    } else if (type == kTransitionRollAway || type == kTransitionRollOn) {
        m_roll.Render(type == kTransitionRollOn, m_old, m_new, m_output, m_progress);
    } else if (type == kTransitionPlugin) {
        m_plugin.Next(float(m_progress));
    }
}

} // namespace qlx
