#pragma once
// The message loop without a window: time is virtual, starts at 0 and moves only when the runner
// advances it (AdvanceTo, RunFor) or a waiting script pumps (PumpMessages moves it 1 ms when
// nothing is due, PumpMessagesUntil to the next due event). What is due is handled in this order:
// posted messages and injected input (FIFO), then paint when something is invalid, then timers by
// due time (ties: the timer started first). A timer re-arms at its firing time plus its period.
//
// The runner's input (mouse, keys, characters, the close box, and actions of its own such as
// screenshots) is scheduled at virtual times and joins the message queue when the clock reaches
// that time, so it also arrives while a script waits in a nested pump.
//
// A clock pacer, when one is set, is asked before every move of the clock: what runs in real time
// (the pages of web views, Flash movies) makes the clock wait for it.

#include "platform/InputState.h"
#include "platform/MessageLoop.h"
#include "platform/Region.h"
#include "platform/VirtualKeys.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qlx {

class IClockPacer {
public:
    virtual ~IClockPacer() = default;
    // The clock is about to move from `from` to `to`. Returns the time it may move to: `to`, or
    // an earlier time when `interrupted` turned true while it waited (the loop has work again).
    virtual uint64_t Pace(uint64_t from, uint64_t to, const std::function<bool()>& interrupted) = 0;
};

// Windows of their own over the page (browser views, list views, scroll bars) take the mouse where
// they are, as they would in a real window: the routers are offered every mouse event first.
class IInputRouter {
public:
    virtual ~IInputRouter() = default;
    // True when a window over the page took the event (it then does not reach the page).
    virtual bool Route(const SInputEvent& event) = 0;
};

class CHeadlessMessageLoop : public IMessageLoop {
public:
    CHeadlessMessageLoop() = default;

    void SetHandler(IWindowHandler* handler) override { m_handler = handler; }
    void AttachWindow(IHostWindow* window) override { m_window = window; }
    void PostMessage(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0) override;
    void SetTimer(uint32_t id, uint32_t periodMs) override;
    bool KillTimer(uint32_t id) override;
    bool HasTimer(uint32_t id) const override { return m_timers.count(id) != 0; }
    void Invalidate(const SRect& rect) override;
    void InvalidateAll() override;
    void UpdateWindow() override;
    bool PumpMessages() override;
    bool PumpMessagesUntil(uint32_t deadlineTick) override;
    uint32_t TickCount() const override { return uint32_t(m_now); }
    void RequestQuit(int exitCode = 0) override;
    bool QuitRequested() const override { return m_quit; }
    bool IsKeyDown(int virtualKey) const override { return m_input.IsKeyDown(virtualKey); }

    // The virtual clock in ms (not wrapped).
    uint64_t Now() const { return m_now; }
    // Handles everything due up to `time` in time order, moving the clock from event to event,
    // and leaves the clock at `time` (never moves it back). Stops early when quit is requested;
    // returns false then.
    bool AdvanceTo(uint64_t time);
    bool RunFor(uint64_t ms) { return AdvanceTo(m_now + ms); }
    // Handles what is due now without moving the clock. Returns whether anything was handled.
    bool HandleDue();

    // Input from the runner, now or when the clock reaches `time` (past times mean now). Events
    // with the same time keep their order.
    void InjectInput(const SInputEvent& event) { ScheduleInput(m_now, event); }
    void ScheduleInput(uint64_t time, const SInputEvent& event);
    // A runner action (screenshot, variable listing ...) that runs from the queue at `time`.
    void ScheduleAction(uint64_t time, std::function<void()> action);
    bool HasScheduled() const { return !m_scheduled.empty(); }
    // When the clock reaches `time`, quit is requested (bounds a project that never ends, also
    // one that loops in a nested pump).
    void SetQuitTime(std::optional<uint64_t> time) { m_quitTime = time; }
    // Once the flag is raised (from any thread), quit is requested at the next thing handled:
    // the real-time bound of a run, which virtual time cannot give.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    int ExitCode() const { return m_exitCode; }
    // The invalid region not yet painted.
    const CRegion& InvalidRegion() const { return m_invalid; }
    // The next time something becomes due (timer or scheduled item), if any.
    std::optional<uint64_t> NextDueTime() const;
    // Moves the clock forward to `time` without handling anything (used by boxes that wait). With
    // a pacer it may stop short of `time` when something arrived meanwhile.
    void MoveClock(uint64_t time);
    void SetClockPacer(IClockPacer* pacer) { m_pacer = pacer; }
    // Routers are offered each mouse event in the order they were added, before the page.
    void AddInputRouter(IInputRouter* router) { m_routers.push_back(router); }

private:
    struct STimer {
        uint32_t periodMs = 0;
        uint64_t due = 0;
        uint64_t sequence = 0;   // start order, for ties
    };
    struct SQueued {
        enum class EKind : uint8_t { Message, Input, Action };
        EKind kind = EKind::Message;
        uint32_t id = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
        SInputEvent input;
        std::function<void()> action;
    };
    struct SScheduled {
        uint64_t time = 0;
        uint64_t sequence = 0;
        SQueued item;
    };

    void ReleaseScheduled();   // moves scheduled items whose time has come into the queue
    void CheckQuitTime();
    bool HandleOne();
    void Dispatch(SQueued& item);
    void Paint();
    SRect FrameRect() const;

    IWindowHandler* m_handler = nullptr;
    IHostWindow* m_window = nullptr;
    uint64_t m_now = 0;
    uint64_t m_sequence = 0;
    std::deque<SQueued> m_queue;
    std::vector<SScheduled> m_scheduled;   // kept sorted by (time, sequence)
    std::map<uint32_t, STimer> m_timers;
    CRegion m_invalid;
    CInputState m_input;
    bool m_quit = false;
    const std::atomic<bool>* m_stop = nullptr;
    int m_exitCode = 0;
    std::optional<uint64_t> m_quitTime;
    IClockPacer* m_pacer = nullptr;
    std::vector<IInputRouter*> m_routers;
};

} // namespace qlx
