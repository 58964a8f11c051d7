/*
 * Checks the decisions about a window that can be worked out from project settings, screen size
 * and page data without a window: style, layer, full screen, position, shape and default scale.
 * Each test feeds plain values to one or two planning functions and compares the results, so the
 * rules can be tried at their limits.
 */
#include "app/WindowPlan.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

// One settings object is changed step by step, so each check depends on the values set before it.
TEST(WindowPlan, StyleAndLayer)
{
    CProjectSettings s;
    s.caption = false;
    s.resizable = true;
    EXPECT_FALSE(WindowStyleFor(s).resizable) << "no sizing border without a caption";
    s.caption = true;
    EXPECT_TRUE(WindowStyleFor(s).resizable);
    s.minimizeButton = false;
    s.maximizeButton = true;
    EXPECT_FALSE(WindowStyleFor(s).minimizeBox);
    EXPECT_TRUE(WindowStyleFor(s).maximizeBox);

    EXPECT_EQ(WindowLayerFor(s), EWindowLayer::Normal);
    s.windowLayer = 1;
    EXPECT_EQ(WindowLayerFor(s), EWindowLayer::TopMost);
    s.desktopMode = true;
    // windowLayer is still 1 here, so both wishes are present and the desktop one has to win.
    EXPECT_EQ(WindowLayerFor(s), EWindowLayer::Bottom) << "desktop mode wins over top-most";
}

TEST(WindowPlan, FullScreen)
{
    struct Case {
        int32_t fullScreen;
        int32_t mode;
        SSize screen;
        bool expected;
    };
    const Case cases[] = {
        {0, 1, {1920, 1080}, false},
        {1, 1, {800, 600}, false},     // already the mode's width: nothing to do
        {1, 3, {800, 600}, false},     // narrower screen without force
        {2, 3, {800, 600}, true},      // forced
        {1, 0, {1920, 1080}, true},
        {1, 7, {640, 480}, false},     // unknown modes are 640 x 480
    };
    for (const Case& c : cases) {
        CProjectSettings s;
        s.fullScreen = c.fullScreen;
        s.screenMode = c.mode;
        EXPECT_EQ(PlanFullScreen(s, c.screen).fullScreen, c.expected) << c.fullScreen << " " << c.mode;
    }
    EXPECT_EQ(ScreenModeSize(2), (SSize{960, 720}));
    EXPECT_EQ(ScreenModeSize(-1), (SSize{640, 480}));
}

TEST(WindowPlan, Placement)
{
    const SSize screen{1024, 768};
    // With no position to restore, the 5, 5 is ignored and the window is centred: (1024 - 400) / 2
    // = 312 and (768 - 300) / 2 = 234.
    SPlacement p = PlanPlacement(false, 5, 5, screen, {400, 300});
    EXPECT_EQ(p.topLeft, (SPoint{312, 234}));
    EXPECT_FALSE(p.deferred);
    p = PlanPlacement(true, 10, 20, screen, {400, 300});
    EXPECT_EQ(p.topLeft, (SPoint{10, 20}));
    // One negative coordinate drops the stored position as a whole; the valid 20 is not kept.
    p = PlanPlacement(true, -1, 20, screen, {400, 300});
    EXPECT_EQ(p.topLeft, (SPoint{312, 234}));
    p = PlanPlacement(true, 0, 0, screen, {400, 300});
    EXPECT_EQ(p.topLeft, (SPoint{0, 0}));
    EXPECT_TRUE(p.deferred) << "the top-left corner is applied after start-up";
    // A window as large as the screen is centred at (0, 0), so it is deferred too: what counts is
    // the resulting corner, not where it came from.
    p = PlanPlacement(false, 0, 0, screen, screen);
    EXPECT_TRUE(p.deferred);
}

TEST(WindowPlan, RegionFromMaskAndOutline)
{
    CPageManager pages;
    // Neither a mask nor an outline gives an empty region.
    EXPECT_TRUE(BuildWindowRegion(pages, {100, 100}).IsEmpty());

    pages.hasMask = true;
    pages.maskWidth = 4;
    pages.maskHeight = 2;
    // One byte per pixel, row by row. The values around the limit are 249, which is inside, and
    // 250, which is outside. The point (4, 1) is past the mask's width and so outside, although
    // the page is wider.
    pages.mask = {255, 0, 0, 250,
                  249, 255, 10, 10};
    CRegion mask = BuildWindowRegion(pages, {100, 100});
    const std::pair<SPoint, bool> maskCases[] = {
        {{0, 0}, false}, {{1, 0}, true}, {{2, 0}, true}, {{3, 0}, false},
        {{0, 1}, true}, {{1, 1}, false}, {{2, 1}, true}, {{3, 1}, true}, {{4, 1}, false},
    };
    for (auto [point, inside] : maskCases)
        EXPECT_EQ(mask.Contains(point), inside) << point.x << "," << point.y;

    CPageManager outlined;
    outlined.windowOutline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    CRegion outline = BuildWindowRegion(outlined, {100, 100});
    EXPECT_TRUE(outline.Contains({5, 5}));
    EXPECT_TRUE(outline.Contains({10, 5})) << "border lines belong to the window";
    EXPECT_TRUE(outline.Contains({5, 10}));
    EXPECT_FALSE(outline.Contains({11, 5}));
    EXPECT_FALSE(outline.Contains({5, 11}));

    // An outline around the whole coordinate range is the page and its border pixels, made
    // without walking billions of border pixels.
    outlined.windowOutline = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    const CRegion whole = BuildWindowRegion(outlined, {100, 100});
    EXPECT_TRUE(whole.Contains({0, 0}));
    EXPECT_TRUE(whole.Contains({99, 99}));
    // The right and bottom edges are exclusive, so the region covers pixels -1 to 100 each way:
    // the 100 x 100 page and one border pixel on every side.
    EXPECT_EQ(whole.BoundingRect(), (SRect{-1, -1, 101, 101}));
}

TEST(WindowPlan, DefaultScaleOnHiDpiScreensFitsTheAvailableArea)
{
    struct SCase {
        SSize page;
        SSize available;
        int dpi;
        int scale;
    };
    // The wanted scale is the density over 96, rounded: 120 gives 1.25 and so 1, 144 gives 1.5 and
    // so 2. It is then lowered until the page fits both ways. For 800 x 600 at 288, three times is
    // 2400 x 1800, too high for 1700, so 2 is used. An empty page stays at 1.
    const SCase cases[] = {
        {{640, 480}, {1920, 1040}, 96, 1},     // an ordinary screen keeps the page's size
        {{640, 480}, {1920, 1040}, 120, 1},
        {{640, 480}, {3840, 2100}, 192, 2},    // twice as dense
        {{640, 480}, {3840, 2100}, 144, 2},    // one and a half: the nearer integer above
        {{640, 480}, {3840, 2100}, 288, 3},
        {{1024, 768}, {1900, 1400}, 192, 1},   // twice would not fit
        {{800, 600}, {2400, 1700}, 288, 2},    // three times would not fit, twice does
        {{0, 0}, {3840, 2100}, 192, 1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(DefaultViewScale(c.page, c.available, c.dpi), c.scale)
            << c.page.cx << "x" << c.page.cy << " at " << c.dpi;
}

} // namespace
} // namespace qlx
