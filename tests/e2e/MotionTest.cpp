// Motion, animated GIFs, Effects and transitions played by the real player through the headless
// runner: what the screenshots show at given virtual times and what the scripts saw.

#include "support/HeadlessRun.h"

#include "support/GifWriter.h"

#include <QImage>

namespace qlx::e2e {
namespace {

constexpr uint32_t kRedPage = 0x0000FF;    // 0x00BBGGRR
constexpr uint32_t kBluePage = 0xFF0000;

// Screenshots hold 0xRRGGBB.
constexpr QRgb Rgb(uint32_t colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

class PlayerMotionTest : public HeadlessTest {
protected:
    CProjectBuilder project;

    PlayerMotionTest()
    {
        project.settings.pageWidth = 240;
        project.settings.pageHeight = 100;
        project.Page().backgroundColour = kRedPage;
    }
    std::string Shot(const char* name) const { return Folder() + "/" + name + ".png"; }
};

// MoveTo in a start script: the page shows the box on its way, the script goes on after the move.
TEST_F(PlayerMotionTest, MoveToAnimatesThePage)
{
    CPageObject& box = project.AddObject(kKindRectangle, "Box", {0, 0, 20, 20});
    box.colour1 = box.colour2 = 0x00FF00;
    SetScript(project.Page().startScript, "MoveTo(\"Box\", \"200, 0, 100\")\nX = objectx(Box)");
    SRunResult r = Run(project, "wait 300\nscreenshot " + Shot("mid") + "\nwait 500\n", {"--screenshot", Shot("end")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ScreenshotPixel(Shot("mid"), 5, 5), Rgb(kRedPage));
    EXPECT_EQ(ScreenshotPixel(Shot("mid"), 105, 5), 0x00FF00u);
    EXPECT_EQ(ScreenshotPixel(Shot("mid"), 215, 5), Rgb(kRedPage));
    EXPECT_EQ(ScreenshotPixel(Shot("end"), 215, 5), 0x00FF00u);
    EXPECT_EQ(r.Number("X"), "200");
}

// An autoplaying GIF steps its frames on its timer and runs its script at the end; one stopped by
// AGifStop keeps its frame.
TEST_F(PlayerMotionTest, AnimatedGifsPlayOnTheirTimers)
{
    test::STestGif gif;
    gif.width = gif.height = 4;
    gif.globalTable = {0xFF0000, 0x00FF00, 0x0000FF};
    for (uint8_t k = 0; k < 3; ++k) {
        test::STestGifFrame frame;
        frame.width = frame.height = 4;
        frame.indices.assign(16, k);
        frame.control = true;
        frame.delay = 10;
        gif.frames.push_back(frame);
    }
    for (auto [name, left] : {std::pair{"Ends", 10}, std::pair{"Stopped", 30}}) {
        CPageObject& o = project.AddObject(kKindAnimatedGif, name, {left, 10, left + 4, 14});
        o.gifData = test::WriteGif(gif);
        o.styleValue = 3;
        o.kindValues[2] = 1;   // main script at the end
        o.kindValues[3] = 100;
        o.flag2 = true;        // autoplay
        o.timerId = left;
        SetScript(o.scripts[kScriptMain], std::string("Ended$ = Ended$ + '") + name + "'");
    }
    CPageObject& stop = project.AddObject(kKindHotSpot, "Stop", {100, 0, 140, 40});
    stop.clickable = true;
    SetScript(stop.scripts[kScriptMain], "AGifStop(\"Stopped\")");
    SRunResult r = Run(project, "wait 150\nscreenshot " + Shot("green") + "\nclick 110 10\nwait 1000\n",
                       {"--screenshot", Shot("end")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ScreenshotPixel(Shot("green"), 11, 11), 0x00FF00u);
    EXPECT_EQ(ScreenshotPixel(Shot("green"), 31, 11), 0x00FF00u);
    EXPECT_EQ(ScreenshotPixel(Shot("end"), 11, 11), 0x0000FFu);
    EXPECT_EQ(ScreenshotPixel(Shot("end"), 31, 11), 0x00FF00u);
    EXPECT_EQ(r.Text("Ended$"), "Ends");
}

// Timer 100 runs at the count value of the last Effect the page started: with 50 and then 200 the
// frames change at 200 ms, not before.
TEST_F(PlayerMotionTest, EffectTimerRunsAtThePeriodOfTheLastStarted)
{
    for (auto [name, period] : {std::pair{"Fast", 50}, std::pair{"Slow", 200}}) {
        CPageObject& o = project.AddObject(kKindEffect, name, {period == 50 ? 0 : 120, 0, period == 50 ? 100 : 220, 100});
        o.styleValue = 0;
        o.kindValues[2] = o.kindValues[3] = 400;
        o.colour3 = 0x070503;
        o.countValue = period;
    }
    SRunResult r = Run(project, "wait 60\nscreenshot " + Shot("a") + "\nwait 130\nscreenshot " + Shot("b")
                                    + "\nwait 20\nscreenshot " + Shot("c") + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage a(QString::fromStdString(Shot("a"))), b(QString::fromStdString(Shot("b"))),
        c(QString::fromStdString(Shot("c")));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
    EXPECT_NE(b.copy(0, 0, 100, 100), c.copy(0, 0, 100, 100));
    EXPECT_NE(b.copy(120, 0, 100, 100), c.copy(120, 0, 100, 100));
}

// A one-second wipe runs 19 ticks of 55 ms: the last frame still shows a strip of the old page
// 1044 ms after the click; the tick at 1045 ends it (a screenshot taken at that very millisecond
// comes before the timers due then, so the new page is looked for a millisecond later).
TEST_F(PlayerMotionTest, TransitionRunsToItsEndInVirtualTime)
{
    CPage& two = project.AddPage("Two");
    two.backgroundColour = kBluePage;
    two.transitionType = 2;
    two.transitionDuration = 1000;
    CPageObject& next = project.AddObject(kKindHotSpot, "Next", {0, 0, 240, 100});
    next.clickable = true;
    next.action = kActionNextPage;
    SRunResult r = Run(project, "wait 10\nclick 10 10\nwait 1044\nscreenshot " + Shot("last") + "\nwait 2\nscreenshot "
                                    + Shot("done") + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ScreenshotPixel(Shot("last"), 120, 0), Rgb(kBluePage));
    EXPECT_EQ(ScreenshotPixel(Shot("last"), 120, 99), Rgb(kRedPage));
    EXPECT_EQ(ScreenshotPixel(Shot("done"), 120, 99), Rgb(kBluePage));
}

// A press on the transition window ends it: the new page shows at once and the press reaches no
// object of the page.
TEST_F(PlayerMotionTest, PressEndsTheTransition)
{
    CPage& two = project.AddPage("Two");
    two.backgroundColour = kBluePage;
    two.transitionType = 12;
    two.transitionDuration = 1000;
    CPageObject& next = project.AddObject(kKindHotSpot, "Next", {0, 0, 240, 100});
    next.clickable = true;
    next.action = kActionNextPage;
    CPageObject& pressed = project.AddObject(kKindHotSpot, "Pressed", {0, 0, 240, 100}, &two);
    pressed.clickable = true;
    SetScript(pressed.scripts[kScriptMouseDown], "presses = presses + 1");
    SRunResult r = Run(project, "wait 10\nclick 10 10\nwait 200\nscreenshot " + Shot("fading") + "\ndown 10 10\nscreenshot "
                                    + Shot("pressed") + "\nup 10 10\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ScreenshotPixel(Shot("fading"), 120, 50), Rgb(kBluePage));
    EXPECT_EQ(ScreenshotPixel(Shot("pressed"), 120, 50), Rgb(kBluePage));
    EXPECT_EQ(r.Number("presses"), "<unset>");
}

} // namespace
} // namespace qlx::e2e
