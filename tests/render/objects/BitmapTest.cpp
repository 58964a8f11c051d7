/*
 * Builds page objects around tiny solid pictures, then checks them either by drawing one object
 * into an image and reading single pixels, or by calling the panning, fading, hit-test and refit
 * functions directly. In these objects pictures[0] is the source, pictures[1] the display picture
 * that a refit makes, and pictures[2] the opacity mask; bitmap buttons use the slots for their
 * states instead. Fake scroll bars record what they are told and let a test play the user's part.
 * Pixels outside an object are expected to keep the background colour, which is how clipping and
 * transparency are detected.
 */
#include "render/objects/BitmapButton.h"
#include "render/objects/BitmapObject.h"
#include "render/objects/ObjectDrawers.h"

#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::DrawOne;
using test::Px;
using test::Solid;

// Colours hold red in the lowest byte, so 0x0000FF is red. The background has three different
// bytes, so swapped channels would show up in the mixed colours.
constexpr TColor kBack = 0x123456, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

// Fitting is switched off so that the source picture is shown at its own size; tests of fitting
// turn it on again themselves.
CPageObject Bitmap(SRect frame, CPicture picture)
{
    CPageObject o;
    o.kind = kKindBitmap;
    o.rect = frame;
    o.pictures[0] = std::move(picture);
    o.fitToFrame = false;
    return o;
}

// 20 x 20: left half red, right half blue.
CPicture Halves()
{
    CPicture p = Solid(20, 20, kRed);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            test::SetPixel(p, x, y, kBlue);
    return p;
}

TEST(BitmapObject, APictureLargerThanItsFrameIsClippedAndPannedByItsOrigin)
{
    CPageObject o = Bitmap({10, 10, 20, 20}, Halves());
    // Bars would be painted just right of and below the frame, where the clipping checks expect
    // plain background.
    o.scrollBarsAllowed = false;
    QImage image = DrawOne(o);
    EXPECT_EQ(Px(image, 15, 15), kRed);
    EXPECT_EQ(Px(image, 21, 15), kBack);
    EXPECT_EQ(Px(image, 15, 21), kBack);
    SetPictureOrigin(o, -10, 0);   // frame width minus picture width: the right edge shows
    image = DrawOne(o);
    // Frame pixel 15 now shows picture column 15 - 10 + 10 = 15, in the blue half. The picture
    // itself now begins at x = 0, so the next check proves that the frame clips on the left too.
    EXPECT_EQ(Px(image, 15, 15), kBlue);
    EXPECT_EQ(Px(image, 9, 15), kBack);
}

TEST(BitmapObject, SetPictureOriginClampsAndObeysTheLocks)
{
    struct SCase {
        int pictureWidth;
        bool fitted, keepAspect, locked;
        int x;
        int expected;
    } cases[] = {
        {20, false, false, false, -50, -10}, {20, false, false, false, 5, 0},   // larger: covers the frame
        {6, false, false, false, -3, 0},     {6, false, false, false, 9, 4},    // smaller: stays inside
        {20, false, false, true, -5, 0},                                        // not fitted, locked
        {20, true, true, false, -5, 0},                                         // fitted with keep-aspect
        {20, true, false, false, -5, -5},                                       // fitted without it
    };
    // A larger picture may move between frame minus picture and 0, here -10 to 0, so -50 becomes
    // -10 and 5 becomes 0. A smaller one may move between 0 and 10 - 6 = 4. Where panning is
    // barred, the origin keeps its initial 0 although -5 would be in range.
    for (const SCase& c : cases) {
        CPageObject o = Bitmap({0, 0, 10, 10}, Solid(c.pictureWidth, 10, kRed));
        o.fitToFrame = c.fitted;
        o.keepAspect = c.keepAspect;
        o.panningLock = c.locked;
        SetPictureOrigin(o, c.x, 0);
        EXPECT_EQ(o.pictureOrigin.x, c.expected) << c.pictureWidth << " " << c.x;
    }
}

TEST(BitmapObject, OpacityShowsTheBackgroundAndKeepsKeyPixelsInvisible)
{
    CPicture p = Solid(10, 10, 0xFFFFFF);
    test::SetPixel(p, 2, 2, kGreen);
    struct SCase {
        double opacity;
        TColor plain, key;
    } cases[] = {{0.0, kBack, kBack}, {1.0, 0xFFFFFF, kBack}, {0.5, MakeColor(0xAA, 0x99, 0x88), kBack}};
    // At 0.5 each channel is the truncated mean of white and the background: red (255 + 0x56) / 2
    // = 170 = 0xAA, and likewise 0x99 and 0x88. The key pixel has to show the background at full
    // opacity as well.
    for (const SCase& c : cases) {
        CPageObject o = Bitmap({0, 0, 10, 10}, p);
        o.opacityMode = true;
        o.opacity = c.opacity;
        // This flag turns the key colour on; colour1 holds the colour that is left out.
        o.flag1 = true;
        o.colour1 = kGreen;
        const QImage image = DrawOne(o);
        EXPECT_EQ(Px(image, 5, 5), c.plain) << c.opacity;
        EXPECT_EQ(Px(image, 2, 2), c.key) << c.opacity;
    }
}

TEST(BitmapObject, ATwoByTwoMaskMakesACheckerboard)
{
    CPageObject o = Bitmap({4, 4, 12, 12}, Solid(8, 8, 0xFFFFFF));
    // Mask pixels (0, 0) and (1, 1) keep a full red byte and the other two get 0. The 2 x 2 mask
    // repeats over the 8 x 8 picture, which gives the checkerboard.
    CPicture mask = Solid(2, 2, 0x0000FF);
    test::SetPixel(mask, 1, 0, 0);
    test::SetPixel(mask, 0, 1, 0);
    o.pictures[2] = mask;
    o.opacityMode = true;
    // With full object opacity, whatever background shows through comes from the mask alone.
    o.opacity = 1.0;
    const QImage image = DrawOne(o);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Px(image, 4 + x, 4 + y), (x + y) % 2 == 0 ? 0xFFFFFFu : kBack) << x << "," << y;
    // The mask's red byte also decides the hit.
    EXPECT_TRUE(PictureHitTest(o, {4, 4}));
    EXPECT_FALSE(PictureHitTest(o, {5, 4}));
}

TEST(BitmapObject, FrameBackgroundAndPaintedScrollBarsBelowAndRightOfTheFrame)
{
    CPageObject o = Bitmap({5, 5, 25, 25}, Solid(30, 10, kRed));
    o.frameBackground = true;
    o.frameBackgroundColour = kGreen;
    const QImage image = DrawOne(o, 60, 60);
    // The picture is 10 high and covers y = 5 to 14, so y = 20 is inside the frame but below the
    // picture.
    EXPECT_EQ(Px(image, 10, 20), kGreen);     // frame background under the short picture
    EXPECT_EQ(Px(image, 10, 7), kRed);
    EXPECT_NE(Px(image, 15, 30), kBack);      // a horizontal bar, 16 high, under the frame
    EXPECT_EQ(Px(image, 15, 41), kBack);
    // The picture is shorter than the frame, yet the painted vertical bar appears together with
    // the horizontal one. CreateScrollBars differs: for a picture that is only too wide it makes
    // one bar.
    EXPECT_NE(Px(image, 30, 10), kBack);      // and a vertical one right of it
    o.scrollBarsAllowed = false;
    const QImage plain = DrawOne(o, 60, 60);
    EXPECT_EQ(Px(plain, 15, 30), kBack);
    EXPECT_EQ(Px(plain, 30, 10), kBack);
}

TEST(BitmapObject, FadeStepsDownByOneOverOnePointFourThenHides)
{
    CPageObject o = Bitmap({0, 0, 10, 10}, Solid(1, 1, kRed));
    o.opacity = 0.5;
    StartFade(o);
    // FadeStep returns true while the fade goes on. The call that ends it returns false, hides the
    // object and puts the starting opacity back, so that a later show is not faint.
    std::vector<double> seen;
    while (FadeStep(o))
        seen.push_back(o.opacity);
    // Dividing 0.5 by 1.4 gives about 0.357, 0.255, 0.182, 0.130 and 0.093. The next value, about
    // 0.066, is not kept: that step ends the fade.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen[0], 0.357142857, 1e-9);
    EXPECT_NEAR(seen[4], 0.5 / (1.4 * 1.4 * 1.4 * 1.4 * 1.4), 1e-12);
    EXPECT_TRUE(o.hidden);
    EXPECT_FALSE(o.fadeRunning);
    EXPECT_DOUBLE_EQ(o.opacity, 0.5);
    // Showing it while it fades stops the fade and brings the opacity back.
    o.hidden = false;
    StartFade(o);
    FadeStep(o);
    // One step has brought the opacity down to about 0.357; stopping must restore 0.5 instead of
    // leaving the object partly faded.
    StopFade(o);
    EXPECT_FALSE(o.fadeRunning);
    EXPECT_DOUBLE_EQ(o.opacity, 0.5);
}

TEST(BitmapObject, PictureHitTestsInTheirOrder)
{
    CPicture keyed = Solid(10, 10, kRed);
    test::SetPixel(keyed, 3, 3, kGreen);
    struct SCase {
        const char* what;
        bool frameBackground, transparent, picture;
        SPoint point;
        bool hit;
    } cases[] = {
        {"frame background", true, true, true, {18, 18}, true},
        {"key colour", false, true, true, {3, 3}, false},
        {"other colour", false, true, true, {4, 3}, true},
        {"outside the picture", false, false, true, {15, 15}, false},
        {"inside the picture", false, false, true, {3, 3}, true},
        {"no picture", false, false, false, {15, 15}, true},
    };
    // The frame is 20 x 20 and the picture 10 x 10, so (18, 18) is a hit through the frame
    // background alone. Point (3, 3) has the key colour: it misses with the key on and hits with
    // it off. Without a picture the frame itself takes the hit.
    for (const SCase& c : cases) {
        CPageObject o = Bitmap({0, 0, 20, 20}, c.picture ? keyed : CPicture{});
        o.frameBackground = c.frameBackground;
        o.flag1 = c.transparent;
        o.colour1 = kGreen;
        EXPECT_EQ(PictureHitTest(o, c.point), c.hit) << c.what;
    }
}

// Stores each setting for the test to read back. The stored listener can be called by hand to act
// as a moved thumb, and the video test uses the class as a plain child window of which it sets
// just the visibility.
class CFakeBar : public IScrollBarWindow {
public:
    EChildWindowKind Kind() const override { return horizontal ? EChildWindowKind::HorizontalScrollBar : EChildWindowKind::VerticalScrollBar; }
    void SetRect(const SRect& r) override { rect = r; }
    SRect Rect() const override { return rect; }
    SRect ClientRect() const override { return {}; }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void SetWindowRegion(std::optional<CRegion> r) override { region = std::move(r); }
    std::optional<CRegion> WindowRegion() const override { return region; }
    void SetScrollInfo(const SScrollInfo& i) override { info = i; }
    SScrollInfo ScrollInfo() const override { return info; }
    void SetScrollListener(std::function<void(int)> l) override { listener = std::move(l); }

    bool horizontal = true;
    SRect rect;
    bool visible = false;
    std::optional<CRegion> region;
    SScrollInfo info;
    std::function<void(int)> listener;
};

class CFakeFactory : public IChildWindowFactory {
public:
    std::shared_ptr<IScrollBarWindow> CreateScrollBar(bool horizontal, const SRect& r) override
    {
        auto bar = std::make_shared<CFakeBar>();
        bar->horizontal = horizontal;
        bar->rect = r;
        bars.push_back(bar);
        return bar;
    }
    // Shared ownership here keeps the bars alive after the object lets go of them, so a test can
    // still inspect a destroyed bar.
    std::vector<std::shared_ptr<CFakeBar>> bars;
};

TEST(BitmapScrollBars, BarsFollowThePictureAndMoveIt)
{
    CFakeFactory factory;
    CPageObject o = Bitmap({10, 10, 70, 60}, Solid(100, 50, kRed));   // wider than the frame only
    std::vector<SRect> invalidated;
    CreateScrollBars(o, &factory, [&](const SRect& r) { invalidated.push_back(r); });
    ASSERT_EQ(factory.bars.size(), 1u);
    CFakeBar& bar = *factory.bars[0];
    EXPECT_TRUE(bar.horizontal);
    EXPECT_EQ(bar.rect, (SRect{10, 60, 70, 76}));
    EXPECT_TRUE(bar.visible);
    // The range runs from 60 - 100 = -40 to 59 with a page of 60, so the furthest thumb position
    // is 59 - 60 + 1 = 0. The position is -40 minus the picture origin: origin 0 gives -40, and
    // position 0 gives origin -40.
    EXPECT_EQ(bar.info, (SScrollInfo{-40, 59, 60, -40}));
    EXPECT_EQ(RectWithScrollBars(o), (SRect{10, 10, 70, 76}));
    bar.listener(0);   // thumb at the right end
    EXPECT_EQ(o.pictureOrigin.x, -40);
    ASSERT_EQ(invalidated.size(), 1u);
    // Moving the picture from code must move the thumb as well: -40 + 15 = -25.
    SetPictureOrigin(o, -15, 0);
    EXPECT_EQ(bar.info.position, -25);

    // Fitted pictures, locked panning and disallowed bars get none.
    for (int k = 0; k < 3; ++k) {
        // The picture overflows the frame both ways, so bars would be due; each round sets exactly
        // one of the three conditions that prevent them.
        CPageObject p = Bitmap({0, 0, 10, 10}, Solid(20, 20, kRed));
        p.fitToFrame = k == 0;
        p.panningLock = k == 1;
        p.scrollBarsAllowed = k != 2;
        CreateScrollBars(p, &factory, {});
        EXPECT_FALSE(p.scrollBars[0] || p.scrollBars[1]) << k;
    }
    DestroyScrollBars(o);
    EXPECT_FALSE(o.scrollBars[0]);
    // Destroying hides the window besides releasing it, since other owners may still hold it, as
    // the factory does here.
    EXPECT_FALSE(bar.visible);
}

TEST(BitmapRefit, FittedPicturesAreResampledTurnedAndMasked)
{
    struct SCase {
        double angle;
        bool keepAspect;
        SSize display;
        bool masked;
    } cases[] = {
        {0, false, {30, 20}, false},
        {0, true, {20, 20}, false},
        {90, false, {30, 20}, false},   // resampled to 20 x 30, then turned
        {180, true, {20, 20}, false},
        {45, false, {0, 0}, true},      // another angle: the stored display size
    };
    for (const SCase& c : cases) {
        // A square picture in a 30 x 20 frame tells the modes apart: keeping the aspect scales by
        // the smaller factor, 20 / 10 = 2, and gives 20 x 20, while free fitting fills the frame.
        CPageObject o = Bitmap({0, 0, 30, 20}, Solid(10, 10, kRed));
        o.fitToFrame = true;
        o.keepAspect = c.keepAspect;
        o.rotationAngle = c.angle;
        o.displaySize = {10, 10};
        o.outline = {{0, 0}, {10, 0}, {10, 10}};
        o.outlineWidth = o.outlineHeight = 10;
        RefitPicture(o);
        const CPicture& shown = o.pictures[1];
        // An empty size in the table marks the 45 degree case. A 10 x 10 square turned by 45
        // degrees spans 10 x 1.414 = 14.14 pixels, which takes 15 each way.
        if (c.display.cx)
            EXPECT_EQ((SSize{shown.width, shown.height}), c.display) << c.angle;
        else
            EXPECT_EQ((SSize{shown.width, shown.height}), (SSize{15, 15})) << c.angle;
        EXPECT_EQ(o.styleValue, 1) << c.angle;
        // A slanted picture leaves empty corners in its bounding box, so that case needs a mask,
        // and opacity mode must be on for the mask to be used. Turns by 0, 90 and 180 degrees fill
        // their box and need neither.
        EXPECT_EQ(o.pictures[2].Empty(), !c.masked) << c.angle;
        EXPECT_EQ(o.opacityMode, c.masked) << c.angle;
        // The three outline points are carried over into the vertices at each angle, including 0.
        EXPECT_EQ(o.vertices.size(), 3u) << c.angle;
        EXPECT_EQ(&DisplayedPicture(o), &o.pictures[1]);
    }
}

// A frame (or a zoom) far larger than any page makes no display picture instead of gigabytes of
// pixels; the largest real frames still get theirs.
TEST(BitmapRefit, TargetsBeyondAnyPageMakeNoPicture)
{
    struct SCase {
        SRect frame;
        bool fit;
        int zoom;
        bool shown;
    };
    // The second frame is 4294967295 wide, more than a 32-bit int holds, so its size must not be
    // computed in int. The 40000 x 10 frame has just 400000 pixels, which shows that a long side
    // alone is enough for refusal. The zoom case asks for 10 x 20000000 = 200000000 pixels a side.
    const SCase cases[] = {
        {{0, 0, 2147483647, 2147483647}, true, 0, false},
        {{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, true, 0, false},
        {{0, 0, 40000, 10}, true, 0, false},
        {{0, 0, 30, 20}, false, 2000000000, false},
        {{0, 0, 4096, 4096}, true, 0, true},
    };
    for (const SCase& c : cases) {
        CPageObject o = Bitmap(c.frame, Solid(10, 10, kRed));
        o.fitToFrame = c.fit;
        o.zoomEnabled = c.zoom != 0;
        o.zoomPercent = c.zoom;
        RefitPicture(o);
        EXPECT_EQ(!o.pictures[1].Empty(), c.shown) << c.frame.right << " zoom " << c.zoom;
    }
}

TEST(BitmapRefit, OldRecordsAreRebuiltBeforeTheirFirstDraw)
{
    CPageObject o = Bitmap({0, 0, 8, 8}, Solid(4, 4, kRed));
    o.fitToFrame = true;
    o.needsDisplayRebuild = true;
    // Drawing changes the object: it builds the 8 x 8 display picture and clears the flag. Pixel
    // (7, 7) lies outside the 4 x 4 source, so it is red only if the rebuild came before the
    // paint.
    const QImage image = DrawOne(o);
    EXPECT_FALSE(o.needsDisplayRebuild);
    EXPECT_EQ(o.pictures[1].width, 8);
    EXPECT_EQ(Px(image, 7, 7), kRed);
}

TEST(VideoStill, ShowsOnlyWhileNoVideoWindowCoversIt)
{
    CPageObject o = Bitmap({0, 0, 10, 10}, Solid(10, 10, kRed));
    o.kind = kKindVideo;
    EXPECT_EQ(Px(DrawOne(o), 5, 5), kRed);
    auto window = std::make_shared<CFakeBar>();
    window->visible = true;
    o.childWindow = window;
    // The still is skipped while the child window is visible, so the background remains where the
    // picture was.
    EXPECT_EQ(Px(DrawOne(o), 5, 5), kBack);
}

// Four 2 x 2 quadrants: states 0, 1, 2 and the masks (red, green, blue = their opacities).
CPicture Quadrants(uint8_t a0, uint8_t a1, uint8_t a2)
{
    CPicture p = Solid(4, 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            test::SetPixel(p, x, y, kRed);
            test::SetPixel(p, 2 + x, y, kGreen);
            test::SetPixel(p, x, 2 + y, kBlue);
            // The last quadrant packs three masks into one pixel: its red, green and blue bytes
            // are the opacities of states 0, 1 and 2.
            test::SetPixel(p, 2 + x, 2 + y, MakeColor(a0, a1, a2));
        }
    return p;
}

TEST(BitmapButton, AlphaModeHitsWhereTheStateOpacityIsAboveTen)
{
    struct SCase {
        int state;
        uint8_t a0, a1, a2;
        bool hit;
    } cases[] = {{0, 11, 0, 0, true}, {0, 10, 255, 255, false}, {1, 0, 11, 0, true}, {2, 0, 0, 10, false},
                 {2, 0, 0, 200, true}, {3, 255, 255, 255, false}, {7, 200, 0, 0, true}};
    // Point (11, 11) is pixel (1, 1) of the quadrant. The state picks the channel, and 11 hits
    // where 10 does not; full values in the other channels do not help. State 3 misses even with
    // 255 everywhere, while state 7 hits through the red byte, as state 0 does.
    for (const SCase& c : cases) {
        CPageObject o;
        o.kind = kKindBitmapButton;
        o.rect = {10, 10, 12, 12};
        // Switches the button to alpha mode, in which one picture holds the three states and their
        // masks.
        o.kindValues[1] = 1;
        o.mouseState = c.state;
        o.pictures[0] = Quadrants(c.a0, c.a1, c.a2);
        EXPECT_EQ(BitmapButtonAlphaHit(o, {11, 11}), c.hit) << c.state << " " << int(c.a0);
    }
}

TEST(BitmapButton, AlphaModeMixesTheStatePictureOverThePage)
{
    CPageObject o;
    o.kind = kKindBitmapButton;
    o.rect = {10, 10, 12, 12};
    o.kindValues[1] = 1;
    o.mouseState = 1;
    o.pictures[0] = Quadrants(0, 255, 0);
    const QImage image = DrawOne(o);
    EXPECT_EQ(Px(image, 10, 10), kGreen);
    // The source is 4 x 4 but one quadrant is 2 x 2, so a pixel just past the button must still be
    // page background.
    EXPECT_EQ(Px(image, 12, 12), kBack);
}

TEST(BitmapButton, PlainAndThreeDModesDrawTheStatePicture)
{
    CPageObject o;
    o.kind = kKindBitmapButton;
    o.rect = {10, 10, 30, 30};
    o.pictures[0] = Solid(4, 4, kRed);
    o.pictures[1] = Solid(4, 4, kGreen);
    o.picture2Offset = {5, 5};
    struct SCase {
        int state;
        SPoint at;
        TColor colour;
    } cases[] = {{0, {10, 10}, kRed}, {1, {15, 15}, kGreen}, {2, {10, 10}, kBack}};   // no pressed picture
    // State 1 draws its own picture moved by the offset, from (10, 10) to (15, 15). State 2 has no
    // picture in plain mode and draws nothing.
    for (const SCase& c : cases) {
        o.mouseState = c.state;
        EXPECT_EQ(Px(DrawOne(o), c.at.x, c.at.y), c.colour) << c.state;
    }
    // The frame is sized by the picture, not by the 20 x 20 rectangle: 4 + 2 x 2 = 8, so it covers
    // 10 to 17 and the picture 12 to 15.
    o.kindValues[0] = 1;   // 3-D frame: the picture sits inside the 2-pixel edges, pushed by (1, 1)
    o.mouseState = 0;
    QImage image = DrawOne(o);
    EXPECT_EQ(Px(image, 12, 12), kRed);
    EXPECT_EQ(Px(image, 17, 17), 0u);   // outer bottom-right edge of the 8 x 8 frame
    o.mouseState = 2;
    image = DrawOne(o);
    // Pressed, the picture covers 13 to 16, which uncovers the face at (12, 12). Unlike plain
    // mode, the 3-D mode draws the normal picture when there is no pressed one.
    EXPECT_EQ(Px(image, 16, 16), kRed);
    EXPECT_EQ(Px(image, 11, 12), 0x808080u);   // the pushed frame's inner shadow
    EXPECT_EQ(Px(image, 12, 12), 0xC0C0C0u);   // face uncovered by the moved picture
}

} // namespace
} // namespace qlx
