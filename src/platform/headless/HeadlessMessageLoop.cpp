#include "platform/headless/HeadlessMessageLoop.h"

#include "platform/DrawDevice.h"
#include "platform/HostWindow.h"

#include <algorithm>

namespace qlx {

namespace {
constexpr uint32_t kMinimumTimerPeriod = 10;
}

void CHeadlessMessageLoop::PostMessage(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    SQueued item;
    item.kind = SQueued::EKind::Message;
    item.id = id;
    item.wParam = wParam;
    item.lParam = lParam;
    m_queue.push_back(std::move(item));
}

void CHeadlessMessageLoop::SetTimer(uint32_t id, uint32_t periodMs)
{
    STimer& timer = m_timers[id];
    timer.periodMs = std::max(periodMs, kMinimumTimerPeriod);
    timer.due = m_now + timer.periodMs;
    timer.sequence = ++m_sequence;
}

bool CHeadlessMessageLoop::KillTimer(uint32_t id)
{
    return m_timers.erase(id) != 0;
}

SRect CHeadlessMessageLoop::FrameRect() const
{
    if (!m_window)
        return {};
    SSize size = m_window->ClientSize();
    return {0, 0, size.cx, size.cy};
}

void CHeadlessMessageLoop::Invalidate(const SRect& rect)
{
    // Like the original, invalidation outside the client area is dropped.
    SRect clipped = SRect::Intersect(rect.Normalized(), FrameRect());
    if (!clipped.IsEmpty())
        m_invalid.Unite(clipped);
}

void CHeadlessMessageLoop::InvalidateAll()
{
    Invalidate(FrameRect());
}

void CHeadlessMessageLoop::UpdateWindow()
{
    // A paint may invalidate what it found to reach further (objects that take their size while
    // drawn); a second pass paints that, and a bound keeps a handler that always invalidates from
    // holding the window.
    for (int pass = 0; pass < 2 && !m_invalid.IsEmpty(); ++pass)
        Paint();
}

void CHeadlessMessageLoop::Paint()
{
    CRegion region = m_invalid;
    m_invalid.Clear();
    if (!m_handler || !m_window || m_window->Frame().isNull())
        return;
    m_window->PrepareBackground(region);
    CDrawDevice device(m_window->Frame());
    device.SetClipRegion(region);
    m_handler->OnPaint(device, region.BoundingRect());
}

void CHeadlessMessageLoop::RequestQuit(int exitCode)
{
    if (!m_quit)
        m_exitCode = exitCode;
    m_quit = true;
}

void CHeadlessMessageLoop::ScheduleInput(uint64_t time, const SInputEvent& event)
{
    SScheduled entry;
    entry.time = std::max(time, m_now);
    entry.sequence = ++m_sequence;
    entry.item.kind = SQueued::EKind::Input;
    entry.item.input = event;
    auto at = std::upper_bound(m_scheduled.begin(), m_scheduled.end(), entry.time,
                               [](uint64_t t, const SScheduled& s) { return t < s.time; });
    m_scheduled.insert(at, std::move(entry));
}

void CHeadlessMessageLoop::ScheduleAction(uint64_t time, std::function<void()> action)
{
    SScheduled entry;
    entry.time = std::max(time, m_now);
    entry.sequence = ++m_sequence;
    entry.item.kind = SQueued::EKind::Action;
    entry.item.action = std::move(action);
    auto at = std::upper_bound(m_scheduled.begin(), m_scheduled.end(), entry.time,
                               [](uint64_t t, const SScheduled& s) { return t < s.time; });
    m_scheduled.insert(at, std::move(entry));
}

void CHeadlessMessageLoop::ReleaseScheduled()
{
    size_t count = 0;
    while (count < m_scheduled.size() && m_scheduled[count].time <= m_now)
        ++count;
    for (size_t i = 0; i < count; ++i)
        m_queue.push_back(std::move(m_scheduled[i].item));
    m_scheduled.erase(m_scheduled.begin(), m_scheduled.begin() + std::ptrdiff_t(count));
}

void CHeadlessMessageLoop::CheckQuitTime()
{
    if ((m_quitTime && m_now >= *m_quitTime) || (m_stop && m_stop->load(std::memory_order_relaxed)))
        RequestQuit(m_exitCode);
}

void CHeadlessMessageLoop::MoveClock(uint64_t time)
{
    if (time > m_now && m_pacer) {
        const uint64_t allowed = m_pacer->Pace(m_now, time, [this] { return !m_queue.empty() || m_quit; });
        time = std::min(time, allowed);
    }
    if (time > m_now)
        m_now = time;
    CheckQuitTime();
}

std::optional<uint64_t> CHeadlessMessageLoop::NextDueTime() const
{
    std::optional<uint64_t> next;
    for (const auto& [id, timer] : m_timers)
        if (!next || timer.due < *next)
            next = timer.due;
    if (!m_scheduled.empty() && (!next || m_scheduled.front().time < *next))
        next = m_scheduled.front().time;
    return next;
}

void CHeadlessMessageLoop::Dispatch(SQueued& item)
{
    switch (item.kind) {
    case SQueued::EKind::Message:
        if (m_handler)
            m_handler->OnMessage(item.id, item.wParam, item.lParam);
        break;
    case SQueued::EKind::Input:
        if (std::any_of(m_routers.begin(), m_routers.end(), [&](IInputRouter* r) { return r->Route(item.input); }))
            break;
        m_input.Deliver(m_handler, item.input);
        break;
    case SQueued::EKind::Action:
        if (item.action)
            item.action();
        break;
    }
}

bool CHeadlessMessageLoop::HandleOne()
{
    ReleaseScheduled();
    if (!m_queue.empty()) {
        SQueued item = std::move(m_queue.front());
        m_queue.pop_front();
        Dispatch(item);
        return true;
    }
    auto due = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.due > m_now)
            continue;
        if (due == m_timers.end() || it->second.due < due->second.due ||
            (it->second.due == due->second.due && it->second.sequence < due->second.sequence))
            due = it;
    }
    if (due == m_timers.end())
        return false;
    // Re-armed before the handler runs, so that the handler can kill or restart it.
    const uint32_t id = due->first;
    due->second.due = m_now + due->second.periodMs;
    if (m_handler)
        m_handler->OnTimer(id);
    return true;
}

bool CHeadlessMessageLoop::HandleDue()
{
    // Messages go first; paint is handled once per round, when the queue is empty, so that a
    // paint handler that invalidates again cannot hold the clock; then the due timers, each once
    // (a fired timer is re-armed into the future).
    bool handled = false;
    bool painted = false;
    while (!m_quit) {
        CheckQuitTime();
        if (m_quit)
            break;
        ReleaseScheduled();
        if (m_queue.empty() && !painted && !m_invalid.IsEmpty()) {
            Paint();
            painted = true;
            continue;
        }
        if (!HandleOne())
            break;
        handled = true;
    }
    return handled;
}

bool CHeadlessMessageLoop::PumpMessages()
{
    CheckQuitTime();
    if (m_quit)
        return false;
    if (!HandleDue())
        MoveClock(m_now + 1);
    return !m_quit;
}

bool CHeadlessMessageLoop::PumpMessagesUntil(uint32_t deadlineTick)
{
    CheckQuitTime();
    if (m_quit)
        return false;
    if (!HandleDue()) {
        // The deadline is a wrapping tick; what matters is how far ahead of now it lies.
        const uint32_t ahead = deadlineTick - uint32_t(m_now);
        uint64_t target = ahead < 0x80000000u ? m_now + ahead : m_now;
        if (auto next = NextDueTime(); next && *next < target)
            target = *next;
        if (m_quitTime && *m_quitTime < target)
            target = *m_quitTime;
        MoveClock(std::max(target, m_now + 1));
    }
    return !m_quit;
}

bool CHeadlessMessageLoop::AdvanceTo(uint64_t time)
{
    // After each round everything due now has been handled, so what is due next lies ahead (only
    // the quit time can be due now); the clock moves to it, or to `time`, and the last round
    // handles what is due at `time` itself.
    while (!m_quit) {
        HandleDue();
        if (m_quit)
            break;
        uint64_t target = time;
        if (std::optional<uint64_t> next = NextDueTime(); next && *next < target)
            target = *next;
        if (m_quitTime && *m_quitTime < target)
            target = *m_quitTime;
        if (target <= m_now) {
            CheckQuitTime();
            break;
        }
        MoveClock(target);
    }
    return !m_quit;
}

} // namespace qlx
