// Page transitions played through the message loop: timer period and number of ticks in virtual
// time, the transition window over the page (what the frame shows while it runs, and that the
// page paints nothing under it), cancel on press, and plug-in transitions.

#include "support/MotionHarness.h"

#include <filesystem>

namespace qlx::test {
namespace {

constexpr TColor kOld = MakeColor(200, 0, 0);
constexpr TColor kNew = MakeColor(0, 0, 200);

class TransitionFixture : public ::testing::Test {
protected:
    CMotionHarness h{{64, 48}};

    TransitionFixture()
    {
        h.One().backgroundColour = kOld;
        h.Two().backgroundColour = kNew;
        h.InvalidateAll();
        h.Paint();
    }
    void Go(int type, int duration)
    {
        h.Two().transitionType = type;
        h.Two().transitionDuration = duration;
        h.ChangePage(kPageNext, {});
    }
    // Advances until the transition is over; the virtual time it ended at.
    uint64_t RunToEnd()
    {
        while (h.transition.IsRunning() && h.loop.Now() < 100000)
            h.loop.AdvanceTo(h.loop.Now() + 1);
        return h.loop.Now();
    }
    // The frame equals the transition's output at a few places.
    void ExpectFrameShowsOutput()
    {
        const CDIBSection& out = h.transition.Engine().Output();
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {31, 24}, {0, 47}, {63, 47}}) {
            const uint8_t* px = out.Row(out.Height() - 1 - y) + x * 4;
            EXPECT_EQ(h.Pixel(x, y), MakeColor(px[2], px[1], px[0])) << x << "," << y;
        }
    }
};

// The timer runs at duration / steps (at least the timers' 10 ms), and the transition ends after
// its steps + 1 ticks (types up to 12) or when its progress passes 1 (types above).
TEST_F(TransitionFixture, TimingThroughTheLoop)
{
    struct SCase {
        int type, duration;
        uint32_t period;   // as the loop runs it
        int ticks;
    };
    const SCase cases[] = {
        {2, 1000, 55, 19},
        {12, 300, 25, 13},
        {4, -10, 10, 11},
        {1, 0, 10, 5},
        {13, 500, 31, CTransition::Timing(13, 500).ticks},
        {18, 100, 25, CTransition::Timing(18, 100).ticks},
    };
    for (const SCase& c : cases) {
        CMotionHarness local{{32, 24}};
        local.Two().transitionType = c.type;
        local.Two().transitionDuration = c.duration;
        local.InvalidateAll();
        local.Paint();
        local.ChangePage(kPageNext, {});
        ASSERT_TRUE(local.transition.IsRunning()) << c.type;
        uint64_t end = 0;
        while (local.transition.IsRunning() && local.loop.Now() < 100000) {
            local.loop.AdvanceTo(local.loop.Now() + 1);
            end = local.loop.Now();
        }
        EXPECT_EQ(local.transition.Ticks(), c.ticks) << c.type << " " << c.duration;
        EXPECT_EQ(end, uint64_t(c.ticks) * c.period) << c.type << " " << c.duration;
        EXPECT_FALSE(local.loop.HasTimer(kTestTransitionTimer));
    }
}

// While the wipe runs the frame shows its output (the old page below, the new one uncovering from
// the top) and nothing of the page is painted under the window; at the end the new page shows.
TEST_F(TransitionFixture, TheWindowCoversThePageWhileItRuns)
{
    CPageObject& mark = h.Add(h.Two(), kKindRectangle, "Mark", {0, 40, 8, 48});
    mark.colour1 = MakeColor(0, 255, 0);
    Go(2, 1000);
    h.loop.AdvanceTo(55 * 6 + 1);
    ASSERT_TRUE(h.transition.IsRunning());
    EXPECT_EQ(h.Pixel(5, 0), kNew);
    EXPECT_EQ(h.Pixel(5, 47), kOld);
    h.Invalidate(mark.rect, true);
    h.Paint();
    ExpectFrameShowsOutput();
    EXPECT_EQ(RunToEnd(), 19u * 55);
    h.Paint();
    EXPECT_EQ(h.Pixel(30, 47), kNew);
    EXPECT_EQ(h.Pixel(2, 45), MakeColor(0, 255, 0));
}

TEST_F(TransitionFixture, PressCancelsAndShowsTheNewPage)
{
    Go(12, 1000);
    h.loop.AdvanceTo(200);
    ASSERT_TRUE(h.transition.IsRunning());
    EXPECT_NE(h.Pixel(10, 10), kNew);
    SInputEvent press;
    press.kind = SInputEvent::EKind::MouseDown;
    press.point = {10, 10};
    h.loop.ScheduleInput(210, press);
    h.loop.AdvanceTo(210);
    EXPECT_FALSE(h.transition.IsRunning());
    EXPECT_FALSE(h.loop.HasTimer(kTestTransitionTimer));
    EXPECT_EQ(h.presses, 0);
    EXPECT_EQ(h.Pixel(10, 10), kNew);
    EXPECT_EQ(h.Pixel(63, 47), kNew);
}

// A transition asked for while one runs is not prepared; the page is repainted at once.
TEST_F(TransitionFixture, NoSecondTransitionWhileOneRuns)
{
    Go(2, 1000);
    h.loop.AdvanceTo(100);
    h.Two().transitionType = 0;
    h.One().transitionType = 3;
    h.ChangePage(kPageFirst, {});
    EXPECT_TRUE(h.transition.IsRunning());
    EXPECT_EQ(RunToEnd(), 19u * 55);
    h.Paint();
    EXPECT_EQ(h.Pixel(30, 30), kOld);
}

// A plug-in that cannot be found leaves the old page up for the transition's full time; one that
// loads draws the frames (the iris opens from the middle).
TEST_F(TransitionFixture, PluginTransitions)
{
    h.Two().transitionPlugin = "Z:\\nowhere\\Missing.so";
    Go(18, 500);
    h.loop.AdvanceTo(250);
    EXPECT_TRUE(h.transition.IsRunning());
    EXPECT_EQ(h.Pixel(31, 24), kOld);
    RunToEnd();
    h.Paint();
    EXPECT_EQ(h.Pixel(31, 24), kNew);
#ifdef QLX_IRIS_PLUGIN
    h.ChangePage(kPageFirst, {});
    h.Paint();
    // A project that names a library by its path outside the player's folders does not load it.
    h.Two().transitionPlugin = QLX_IRIS_PLUGIN;
    h.transition.Engine().SetPluginFolders({});
    Go(18, 500);
    EXPECT_FALSE(h.transition.Engine().Plugin().IsLoaded());
    RunToEnd();
    h.ChangePage(kPageFirst, {});
    h.Paint();
    const std::filesystem::path iris(QLX_IRIS_PLUGIN);
    h.transition.Engine().SetPluginFolders({iris.parent_path().string()});
    h.Two().transitionPlugin = "Z:\\show\\" + iris.stem().string() + ".dll";
    Go(18, 500);
    ASSERT_TRUE(h.transition.Engine().Plugin().IsLoaded());
    h.loop.AdvanceTo(h.loop.Now() + 250);
    EXPECT_EQ(h.Pixel(31, 24), kNew);
    EXPECT_EQ(h.Pixel(0, 0), kOld);
    ExpectFrameShowsOutput();
#endif
}

} // namespace
} // namespace qlx::test
