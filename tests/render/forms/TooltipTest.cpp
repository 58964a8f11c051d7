// Tooltip bubbles: when the tracker shows and hides the bubble, in the virtual time of the headless
// message loop, and how the bubble is sized, placed and painted.

#include "render/forms/Tooltip.h"
#include "render/forms/TooltipTracker.h"

#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Passes the loop's timer events on to the tracker. Without this handler RunFor would let the wait
// run out and the tracker would not hear of it, so no bubble would appear.
class CTimerRouter : public IWindowHandler {
public:
    CTooltipTracker* tracker = nullptr;
    void OnTimer(uint32_t id) override
    {
        if (tracker)
            tracker->OnTimer(id);
    }
};

// Member order matters: the bubble takes the popup's address, and the tracker takes the bubble,
// the loop and the window, so each of these must be constructed before its user and destroyed
// after it.
class TooltipTest : public ::testing::Test {
protected:
    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    CHeadlessBubbleWindow popup;
    CBubble bubble{&popup, 96};
    CTooltipTracker tracker{bubble, loop, window};
    CTimerRouter router;

    TooltipTest()
    {
        window.SetClientSize({640, 480});
        // This offset is the 100 and 50 that Below adds, so the two must change together. Client
        // point (205, 95) gives (100 + 205, 50 + 95 + 20) = (305, 165).
        window.MoveTo({100, 50});
        router.tracker = &tracker;
        loop.SetHandler(&router);
    }
    // Where the bubble's top-left corner goes for a client point.
    SPoint Below(SPoint client) { return {100 + client.x, 50 + client.y + 20}; }
};

TEST_F(TooltipTest, BubbleShowsAfterHalfASecondOfRest)
{
    tracker.OnMouseMove({200, 100});
    tracker.OnObjectTooltip("Hello", {200, 100});
    // One millisecond short of the 500 ms wait. The single millisecond run after the small move
    // completes it, which shows that the move did not restart the timer.
    loop.RunFor(499);
    EXPECT_FALSE(popup.IsVisible());
    // Moves of up to 5 pixels keep the wait and move the place.
    tracker.OnMouseMove({205, 95});
    tracker.OnObjectTooltip("Hello", {205, 95});
    loop.RunFor(1);
    ASSERT_TRUE(popup.IsVisible());
    EXPECT_EQ(popup.Position(), Below({205, 95}));
    EXPECT_EQ(bubble.Text(), "Hello");
    // The timer has to be gone once the bubble is up, or it would fire again and the count of
    // shows would grow during the later rest.
    EXPECT_FALSE(loop.HasTimer(CTooltipTracker::kTimerId));
    EXPECT_EQ(popup.Shows(), 1);

    tracker.OnMouseMove({205, 95});
    tracker.OnObjectTooltip("Hello", {205, 95});
    loop.RunFor(1000);
    EXPECT_EQ(popup.Shows(), 1) << "resting on the same object shows nothing new";

    // A jump of 25 pixels hides a visible bubble at once, with no timer run and no OnNoTooltip
    // call.
    tracker.OnMouseMove({230, 95});
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_FALSE(tracker.Pending());
}

TEST_F(TooltipTest, MoveOfSixPixelsCancelsAWaitingBubble)
{
    tracker.OnObjectTooltip("Hello", {200, 100});
    loop.RunFor(300);
    // The distance counts from the point given to OnObjectTooltip: 206 - 200 = 6, one more than
    // the tolerance.
    tracker.OnMouseMove({206, 100});
    EXPECT_FALSE(tracker.Pending());
    EXPECT_FALSE(loop.HasTimer(CTooltipTracker::kTimerId));
    loop.RunFor(1000);
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(popup.Shows(), 0);
}

TEST_F(TooltipTest, AnotherObjectShowsItsTextAtOnce)
{
    tracker.OnObjectTooltip("First", {200, 100});
    loop.RunFor(500);
    ASSERT_TRUE(popup.IsVisible());
    tracker.OnMouseMove({203, 102});
    // The move of (3, 2) is within the tolerance, so the bubble stays up, and the new text
    // replaces the old one without a second wait: no time passes before the checks.
    tracker.OnObjectTooltip("Second", {203, 102});
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_EQ(bubble.Text(), "Second");
    EXPECT_EQ(popup.Position(), Below({203, 102}));

    tracker.OnNoTooltip();
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_FALSE(tracker.Pending());
}

TEST_F(TooltipTest, PressHidesTheBubbleUntilAnotherTextComes)
{
    tracker.OnObjectTooltip("Hello", {200, 100});
    loop.RunFor(500);
    tracker.HideBubble();
    EXPECT_FALSE(popup.IsVisible());
    // The same text at the same point stays suppressed after HideBubble, even over twice the
    // normal wait.
    tracker.OnObjectTooltip("Hello", {200, 100});
    loop.RunFor(1000);
    EXPECT_FALSE(popup.IsVisible());
}

TEST(Bubble, SizeComesFromTheLineWithMoreCharacters)
{
    CHeadlessBubbleWindow popup;
    CBubble bubble(&popup, 96);
    EXPECT_EQ(CBubble::BubbleFont(96).height, -11);
    EXPECT_EQ(CBubble::BubbleFont(120).height, -13);
    // "WWW" is wider than "iiiiii" but has fewer characters: the width is measured on "iiiiii".
    const SSize two = bubble.SizeFor("WWW\niiiiii");
    const SSize line = bubble.SizeFor("iiiiii");
    EXPECT_EQ(two.cx, line.cx);
    // The height is the number of lines times the font height, plus 4 pixels in total, however
    // many lines there are.
    EXPECT_EQ(line.cy, bubble.Font().metrics().height + 4);
    EXPECT_EQ(two.cy, 2 * bubble.Font().metrics().height + 4);
    EXPECT_EQ(bubble.SizeFor("WWW\r\niiiiii"), two) << "a carriage return ends the first line too";
    // Proves the premise of the first check: if the widest line were measured, the two widths
    // there would differ.
    EXPECT_GT(bubble.SizeFor("WWW").cx, line.cx);
}

TEST(Bubble, PlacementKeepsTheBubbleOnTheDesktop)
{
    const SSize desktop{1024, 768};
    const SSize size{60, 20};
    struct SCase {
        SPoint at;
        SPoint placed;
    };
    // A bubble that would overrun is shifted back by its own size and one pixel: 760 + 20 passes
    // 768, so y becomes 747. A negative y is clamped to 0, but a negative x is read as a centre:
    // 300 - 60 / 2 = 270.
    const SCase cases[] = {
        {{100, 100}, {100, 100}},
        {{1000, 100}, {1024 - 60 - 1, 100}},   // ends one pixel before the right edge
        {{100, 760}, {100, 768 - 20 - 1}},
        {{100, -5}, {100, 0}},
        {{-300, 100}, {270, 100}},              // negative x: centred on 300
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CBubble::Place(c.at.x, c.at.y, size, desktop), c.placed) << c.at.x << "," << c.at.y;
}

TEST(Bubble, PictureHasBorderBackgroundAndBothLines)
{
    CHeadlessBubbleWindow popup;
    CBubble bubble(&popup, 96);
    bubble.Show(1000, 10, "Line one\nLine two", {1024, 768});
    ASSERT_TRUE(popup.IsVisible());
    const QImage& picture = popup.Picture();
    EXPECT_EQ(SSize({picture.width(), picture.height()}), bubble.Size());
    // Placement sets x to 1024 - width - 1, so the sum is 1023 whatever width the font gives,
    // provided the text is wide enough to overrun from x = 1000.
    EXPECT_EQ(popup.Position().x + picture.width(), 1023);
    EXPECT_EQ(Pixel32ToColor(picture.pixel(0, 0)), tooltip_colours::kBorder);
    EXPECT_EQ(Pixel32ToColor(picture.pixel(2, 2)), tooltip_colours::kBackground);
    auto inkIn = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 1; x < picture.width() - 1; ++x)
                if (Pixel32ToColor(picture.pixel(x, y)) == tooltip_colours::kText)
                    return true;
        return false;
    };
    // With a height of two font heights plus 4, the middle falls between the lines, so each half
    // must hold ink of its own line.
    const int half = picture.height() / 2;
    EXPECT_TRUE(inkIn(1, half));
    EXPECT_TRUE(inkIn(half, picture.height() - 1));
    bubble.Hide();
    EXPECT_FALSE(popup.IsVisible());
}

} // namespace
} // namespace qlx::test
