/*
 * Checks a message loop whose clock is simulated: time moves only when a test advances or pumps
 * the loop, so the expected times are exact to the millisecond. A recorder registers itself as the
 * loop's handler and turns the callbacks it overrides into strings stamped with the loop's time.
 * Comparing the whole log checks order, time and the absence of extra calls at once. Hooks in the
 * recorder let a test call back into the loop from inside a handler, to kill timers, post messages
 * or pump again. The tests that paint also attach a window of a fixed client size.
 */
#include "platform/DrawDevice.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qlx;

namespace {

// Records every call as "TIME:what" and lets a test hook into timers and messages.
struct SRecorder : IWindowHandler {
    CHeadlessMessageLoop& loop;
    std::vector<std::string> log;
    std::function<void(uint32_t)> onTimer;
    std::function<void(uint32_t)> onMessage;
    std::function<void(CDrawDevice&, const SRect&)> onPaint;

    // The loop is given the address of this object, so a recorder has to stay where it was built
    // for as long as the loop runs.
    explicit SRecorder(CHeadlessMessageLoop& l) : loop(l) { loop.SetHandler(this); }
    void Add(const std::string& what) { log.push_back(std::to_string(loop.Now()) + ":" + what); }

    void OnTimer(uint32_t id) override
    {
        Add("timer" + std::to_string(id));
        if (onTimer)
            onTimer(id);
    }
    void OnMessage(uint32_t id, uintptr_t, intptr_t) override
    {
        Add("msg" + std::to_string(id));
        if (onMessage)
            onMessage(id);
    }
    void OnPaint(CDrawDevice& device, const SRect& r) override
    {
        Add("paint" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom));
        if (onPaint)
            onPaint(device, r);
    }
    void OnMouseDown(EMouseButton, SPoint p, uint32_t state) override
    {
        // The state passed with a press already counts the button that went down, while the one
        // passed with its release no longer does: hence "L" after a press and none after a
        // release.
        Add("down" + std::to_string(p.x) + "," + std::to_string(p.y) + (state & kStateLButton ? "L" : ""));
    }
    void OnMouseUp(EMouseButton, SPoint p, uint32_t state) override
    {
        Add("up" + std::to_string(p.x) + "," + std::to_string(p.y) + (state & kStateLButton ? "L" : ""));
    }
    void OnKeyDown(int vk, uint32_t state, bool systemKey) override
    {
        // "held" is asked of the loop and "S" is read from the state argument, so one entry checks
        // that both views of the keyboard agree at the time of the call.
        Add("keydown" + std::to_string(vk) + (loop.IsKeyDown(vk) ? "held" : "") + (state & kStateShift ? "S" : "") +
            (systemKey ? "sys" : ""));
    }
    void OnKeyUp(int vk, uint32_t, bool) override { Add("keyup" + std::to_string(vk) + (loop.IsKeyDown(vk) ? "held" : "")); }
    void OnChar(char32_t c) override { Add("char" + std::to_string(uint32_t(c))); }
    void OnClose() override { Add("close"); }
};

using TLog = std::vector<std::string>;

TEST(HeadlessMessageLoop, TimersFireByDueTimeThenStartOrderAndRearmFromFiringTime)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    // Timer 4 runs every 10 ms. The single advance to 60 still stops at each due time on the way,
    // and a timer's next firing is counted from the last one: 1 fires at 20, 40 and 60, while 2
    // and 3 fire at 30 and 60.
    loop.SetTimer(2, 30);
    loop.SetTimer(1, 20);
    loop.SetTimer(3, 30);
    loop.SetTimer(4, 3);   // below the 10 ms floor
    // At 60 all four are due: 2 was started before 1, whatever their ids.
    EXPECT_TRUE(loop.AdvanceTo(60));
    EXPECT_EQ(rec.log, (TLog{"10:timer4", "20:timer1", "20:timer4", "30:timer2", "30:timer3", "30:timer4", "40:timer1",
                             "40:timer4", "50:timer4", "60:timer2", "60:timer1", "60:timer3", "60:timer4"}));
    EXPECT_EQ(loop.Now(), 60u);
    EXPECT_EQ(loop.TickCount(), 60u);
}

TEST(HeadlessMessageLoop, RestartingATimerMovesItsNextFiring)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    loop.SetTimer(7, 100);
    loop.AdvanceTo(50);
    loop.SetTimer(7, 100);   // now due at 150, not 100
    // Setting the timer again inside its own handler must win over the loop's automatic rearming.
    // From 150 the new period gives 175 and 200; with the old one nothing more would come before
    // 250.
    rec.onTimer = [&](uint32_t id) {
        if (loop.Now() == 150)
            loop.SetTimer(id, 25);
    };
    loop.AdvanceTo(200);
    EXPECT_EQ(rec.log, (TLog{"150:timer7", "175:timer7", "200:timer7"}));
}

TEST(HeadlessMessageLoop, TimerKilledInsideAHandlerDoesNotFireAgain)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    loop.SetTimer(1, 10);
    loop.SetTimer(2, 10);   // due together with 1; 1's handler kills it
    loop.SetTimer(3, 10);
    // All three are due at 10, so the loop may not work through a list of due timers gathered
    // beforehand: 2 has to be dropped after 1's handler has run. Timer 3 goes on alone at 20 and
    // 30.
    rec.onTimer = [&](uint32_t id) {
        if (id == 1) {
            EXPECT_TRUE(loop.KillTimer(2));
            loop.KillTimer(1);
        }
    };
    loop.AdvanceTo(30);
    EXPECT_EQ(rec.log, (TLog{"10:timer1", "10:timer3", "20:timer3", "30:timer3"}));
    EXPECT_FALSE(loop.HasTimer(1));
    EXPECT_FALSE(loop.KillTimer(2));
}

TEST(HeadlessMessageLoop, PostedMessagesFirstInOrderThenPaintThenTimers)
{
    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    window.SetClientSize({100, 100});
    loop.AttachWindow(&window);
    SRecorder rec(loop);
    loop.SetTimer(9, 10);
    // At 9 the timer is still 1 ms away. The messages and the paint are then handled before the
    // clock moves, which is why they are stamped 9 although the advance goes to 10.
    loop.AdvanceTo(9);
    loop.Invalidate({0, 0, 10, 10});
    loop.PostMessage(2245);
    loop.PostMessage(2247);
    rec.onMessage = [&](uint32_t id) {
        if (id == 2245)
            loop.PostMessage(2250);   // posted while handling: still before paint and timers
    };
    loop.AdvanceTo(10);
    EXPECT_EQ(rec.log, (TLog{"9:msg2245", "9:msg2247", "9:msg2250", "9:paint0,0,10,10", "10:timer9"}));
}

TEST(HeadlessMessageLoop, InvalidationAccumulatesIntoOnePaintClippedToTheRegion)
{
    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    window.SetClientSize({40, 30});
    window.Frame().fill(0xFF000000u);
    loop.AttachWindow(&window);
    SRecorder rec(loop);
    // Fills the whole client area on purpose, so that the clipping alone decides which pixels
    // change. The colour has red in its low byte: 0x0000FF is read back from the frame as
    // 0xFFFF0000.
    rec.onPaint = [](CDrawDevice& device, const SRect&) { device.FillRect({0, 0, 40, 30}, 0x0000FF); };
    loop.Invalidate({2, 2, 5, 5});
    loop.Invalidate({20, 10, 25, 12});
    loop.Invalidate({30, 25, 60, 60});   // cut to the client area
    loop.UpdateWindow();
    loop.UpdateWindow();                 // nothing invalid any more: no second paint
    // The handler gets the bounding box of the three pieces: left and top 2 from the first, right
    // 40 and bottom 30 from the last after the cut.
    EXPECT_EQ(rec.log, (TLog{"0:paint2,2,40,30"}));
    const QImage& f = window.Frame();
    EXPECT_EQ(f.pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(f.pixel(24, 11), 0xFFFF0000u);
    EXPECT_EQ(f.pixel(39, 29), 0xFFFF0000u);
    EXPECT_EQ(f.pixel(10, 10), 0xFF000000u);   // inside the bounding box, outside the region
    // Right and bottom edges are exclusive, so the piece from 2 to 5 ends at pixel 4.
    EXPECT_EQ(f.pixel(5, 5), 0xFF000000u);
}

TEST(HeadlessMessageLoop, NestedPumpCostsOneMillisecondWhenIdleAndWaitsJumpToTheNextEvent)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    // Without the cost of 1 ms, a script that pumps in a loop until some time has passed would
    // never see the clock move.
    EXPECT_TRUE(loop.PumpMessages());
    EXPECT_TRUE(loop.PumpMessages());
    EXPECT_EQ(loop.Now(), 2u);

    loop.SetTimer(5, 40);   // due at 42
    // A wait until 500 stops at the timer, handles it on the next call, then goes to the deadline.
    EXPECT_TRUE(loop.PumpMessagesUntil(500));
    EXPECT_EQ(loop.Now(), 42u);
    // The wait stopped at 42 with the timer due but not yet handled, so killing it here still
    // prevents the call. The empty log at the end proves it.
    loop.KillTimer(5);
    EXPECT_TRUE(loop.PumpMessagesUntil(500));   // handles nothing (timer gone): to the deadline
    EXPECT_EQ(loop.Now(), 500u);
    EXPECT_TRUE(loop.PumpMessagesUntil(100));   // a deadline already passed still moves 1 ms
    EXPECT_EQ(loop.Now(), 501u);
    EXPECT_TRUE(rec.log.empty());
}

TEST(HeadlessMessageLoop, PauseLoopInsideATimerHandlerLetsOtherTimersAndInputRun)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    loop.SetTimer(1, 100);
    loop.SetTimer(2, 150);
    loop.ScheduleInput(130, {SInputEvent::EKind::MouseDown, EMouseButton::Left, {7, 8}});
    rec.onTimer = [&](uint32_t id) {
        if (id != 1 || loop.Now() != 100)
            return;
        // Otherwise timer 1 would come due again at 200, inside its own wait.
        loop.KillTimer(1);
        // The wait of a script: pump until 100 ms have passed.
        const uint32_t start = loop.TickCount();
        // With start at 100 the condition holds up to 200 and fails at 201, the deadline given to
        // the pump. The press at 130 and timer 2 at 150 each end one call early, and the loop goes
        // round again. The assertion leaves only this lambda, so a quit would show up as a log
        // without "pause-end".
        while (loop.TickCount() - start <= 100)
            ASSERT_TRUE(loop.PumpMessagesUntil(start + 101));
        rec.Add("pause-end");
    };
    loop.AdvanceTo(300);
    EXPECT_EQ(rec.log, (TLog{"100:timer1", "130:down7,8L", "150:timer2", "201:pause-end", "300:timer2"}));
}

TEST(HeadlessMessageLoop, InputKeepsButtonAndKeyState)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    using K = SInputEvent::EKind;
    loop.InjectInput({K::MouseDown, EMouseButton::Left, {1, 2}});
    loop.InjectInput({K::MouseUp, EMouseButton::Left, {3, 4}});
    loop.InjectInput({K::KeyDown, EMouseButton::Left, {}, kVkShift});
    loop.InjectInput({K::KeyDown, EMouseButton::Left, {}, kVkReturn});
    loop.InjectInput({K::KeyUp, EMouseButton::Left, {}, kVkReturn});
    loop.InjectInput({K::KeyUp, EMouseButton::Left, {}, kVkShift});
    // This key makes its own press and the F1 press after it system keys, the "sys" in the log, as
    // long as it is held.
    loop.InjectInput({K::KeyDown, EMouseButton::Left, {}, kVkMenu});
    loop.InjectInput({K::KeyDown, EMouseButton::Left, {}, kVkF1});
    loop.InjectInput({K::Char, EMouseButton::Left, {}, 0, U'\u00e9'});
    loop.InjectInput({K::Close, EMouseButton::Left, {}});
    loop.AdvanceTo(0);
    EXPECT_EQ(rec.log, (TLog{"0:down1,2L", "0:up3,4", "0:keydown16heldS", "0:keydown13heldS", "0:keyup13", "0:keyup16",
                             "0:keydown18heldsys", "0:keydown112heldsys", "0:char233", "0:close"}));
}

TEST(HeadlessMessageLoop, QuitTimeEndsAScriptThatNeverStopsPumping)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    loop.SetQuitTime(1000);
    loop.PostMessage(1);
    int rounds = 0;
    // The handler runs at 0. The calls that bring the clock to 1 up to 999 return true and are
    // counted; the one that reaches 1000 returns false. That ends the script's loop, and the outer
    // advance stops there too instead of going on to 5000.
    rec.onMessage = [&](uint32_t) {
        while (loop.PumpMessages())
            ++rounds;
    };
    EXPECT_FALSE(loop.AdvanceTo(5000));
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_EQ(loop.Now(), 1000u);
    EXPECT_EQ(rounds, 999);
}

TEST(HeadlessMessageLoop, ScheduledActionsRunInTimeOrderAndTheClockStopsAtTheTarget)
{
    CHeadlessMessageLoop loop;
    SRecorder rec(loop);
    loop.ScheduleAction(50, [&] { rec.Add("b"); });
    loop.ScheduleAction(20, [&] { rec.Add("a"); });
    loop.ScheduleAction(50, [&] { rec.Add("c"); });
    loop.ScheduleAction(80, [&] { loop.RequestQuit(3); });
    // The clock lands on 60 although nothing is scheduled there. The second run aims at 160 but
    // the quit holds it at 80, and from then on pumping fails. Actions for the same time, "b" and
    // "c", keep the order in which they were scheduled.
    EXPECT_TRUE(loop.RunFor(60));
    EXPECT_EQ(loop.Now(), 60u);
    EXPECT_FALSE(loop.RunFor(100));
    EXPECT_EQ(loop.Now(), 80u);
    EXPECT_EQ(loop.ExitCode(), 3);
    EXPECT_FALSE(loop.PumpMessages());
    EXPECT_EQ(rec.log, (TLog{"20:a", "50:b", "50:c"}));
}

} // namespace
