// Effect objects on the page: what timer 100 advances and invalidates, the engine made by the
// first paint, and the frame drawn into the object's rectangle.

#include "support/MotionHarness.h"

#include "render/effects/EffectEngine.h"

namespace qlx::test {
namespace {

class EffectObjectFixture : public ::testing::Test {
protected:
    CMotionHarness h;

    // A plasma whose phases move at every frame.
    CPageObject& AddPlasma(CPage& page, std::string name, SRect rect)
    {
        CPageObject& o = h.Add(page, kKindEffect, std::move(name), rect);
        o.styleValue = 0;
        o.kindValues[2] = 400;
        o.kindValues[3] = 400;
        o.colour3 = MakeColor(3, 5, 7);
        o.countValue = 40;
        return o;
    }
};

// One tick advances every visible, not paused Effect of the current page and invalidates the union
// of their rectangles; hidden, paused and master-page Effects keep their frame.
TEST_F(EffectObjectFixture, TickAdvancesVisibleEffectsOfTheCurrentPage)
{
    CPageObject& a = AddPlasma(h.One(), "A", {0, 0, 20, 20});
    CPageObject& hidden = AddPlasma(h.One(), "Hidden", {50, 50, 60, 60});
    hidden.hidden = true;
    CPageObject& paused = AddPlasma(h.One(), "Paused", {70, 0, 80, 10});
    paused.value3 = 1;
    CPageObject& b = AddPlasma(h.One(), "B", {30, 40, 40, 50});
    CPageObject& master = AddPlasma(*h.pages.masterPage, "Master", {90, 90, 95, 95});
    std::vector<std::pair<CPageObject*, bool>> expected = {
        {&a, true}, {&hidden, false}, {&paused, false}, {&b, true}, {&master, false}};
    std::vector<std::array<int, 4>> before;
    for (auto& [object, moves] : expected)
        before.push_back(h.effects.EngineOf(*object)->Phases());

    h.effects.StartTimer(a);
    h.loop.AdvanceTo(39);
    EXPECT_TRUE(h.invalidated.empty());
    h.loop.AdvanceTo(40);
    for (size_t i = 0; i < expected.size(); ++i) {
        const bool moved = h.effects.EngineOf(*expected[i].first)->Phases() != before[i];
        EXPECT_EQ(moved, expected[i].second) << expected[i].first->name;
    }
    ASSERT_EQ(h.invalidated.size(), 1u);
    EXPECT_EQ(h.invalidated[0].rect, (SRect{0, 0, 40, 50}));
}

// The engine is made by the first paint; the frame is drawn 1:1 into the object's rectangle when
// the effect size equals the object's size.
TEST_F(EffectObjectFixture, FirstPaintMakesTheEngineAndDrawsItsFrame)
{
    CPageObject& o = AddPlasma(h.One(), "Plasma", {10, 20, 30, 30});
    EXPECT_FALSE(o.effectEngine);
    h.InvalidateAll();
    h.Paint();
    ASSERT_TRUE(o.effectEngine);
    const CDIBSection& frame = o.effectEngine->Output();
    ASSERT_EQ(frame.Width(), 20);
    ASSERT_EQ(frame.Height(), 10);
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {7, 9}, {19, 9}}) {
        const uint8_t* px = frame.Row(frame.Height() - 1 - y) + x * 4;
        EXPECT_EQ(h.Pixel(10 + x, 20 + y), MakeColor(px[2], px[1], px[0])) << x << "," << y;
    }
    EXPECT_EQ(h.Pixel(30, 30), MakeColor(255, 255, 255));
}

// An effect that needs a picture and has none draws nothing, and is not made again at every paint.
TEST_F(EffectObjectFixture, PictureEffectWithoutPictureDrawsNothing)
{
    CPageObject& o = AddPlasma(h.One(), "Warp", {10, 20, 30, 30});
    o.styleValue = 3;
    h.InvalidateAll();
    h.Paint();
    ASSERT_TRUE(o.effectEngine);
    const CEffectEngine* made = o.effectEngine.get();
    EXPECT_FALSE(made->HasOutput());
    EXPECT_EQ(h.Pixel(15, 25), MakeColor(255, 255, 255));
    h.InvalidateAll();
    h.Paint();
    EXPECT_EQ(o.effectEngine.get(), made);
}

// The timer runs at the count value of the Effect started last; a count of 0 runs it at the
// shortest period the timers have.
TEST_F(EffectObjectFixture, TimerPeriodIsTheCountValueOfTheLastStarted)
{
    CPageObject& slow = AddPlasma(h.One(), "Slow", {0, 0, 4, 4});
    slow.countValue = 70;
    CPageObject& fast = AddPlasma(h.One(), "Fast", {0, 0, 4, 4});
    fast.countValue = 30;
    h.effects.StartTimer(fast);
    h.effects.StartTimer(slow);
    h.loop.AdvanceTo(140);
    EXPECT_EQ(h.timerTicks, (std::vector<uint32_t>{100, 100}));
    fast.countValue = 0;
    h.effects.StartTimer(fast);
    h.loop.AdvanceTo(170);
    EXPECT_EQ(h.timerTicks.size(), 5u);
}

} // namespace
} // namespace qlx::test
