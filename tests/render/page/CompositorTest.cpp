/*
 * Composes small pages into an image and reads back single pixels, which settles layer order,
 * backgrounds, tiling, linked objects and the window frame line by a few coordinates. The fixture
 * owns the page manager, the compositor and the options; a test changes these first and then calls
 * Compose, which paints onto a fresh canvas of 0x123456, so a pixel still holding that value was
 * not painted. The child-window tests attach a fake window to an object and look at the region
 * that composing hands to it. The last test checks only the arithmetic of repaint rectangles and
 * composes nothing.
 */
#include "render/page/Compositor.h"

#include "support/DrawingCompositor.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::Add;
using test::Canvas;
using test::Px;

// TColor keeps red in the low byte and blue in the third, so 0x0000FF is red here and 0xFF0000 is
// blue.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

struct SFixture {
    CPageManager pages;
    // Refers to a page owned by pages. Members are initialised in the order of their declaration,
    // so pages must stay above this line: the constructor calls pages.AddPage to bind the
    // reference.
    CPage& page;
    CDrawingCompositor compositor;
    SComposeOptions options;

    SFixture() : page(pages.AddPage("Page 1"))
    {
        // The page is as large as the default canvas and clip, so it fills the frame. Tests that
        // look at the client area beyond the page lower these two values.
        options.pageWidth = 40;
        options.pageHeight = 40;
    }
    // The clip goes both to the device and to ComposePage. The image is new on each call, while
    // the pages and the compositor live on in the fixture, so a second call can show what was kept
    // from the first one.
    QImage Compose(SRect clip = {0, 0, 40, 40}, int w = 40, int h = 40)
    {
        QImage image = Canvas(w, h, 0x123456);
        CDrawDevice dc(image);
        dc.SetClipRect(clip);
        compositor.ComposePage(dc, pages, options, clip);
        return image;
    }
};

CPageObject& Box(CPage& page, SRect r, TColor fill)
{
    CPageObject& o = Add(page, kKindRectangle, r);
    o.colour1 = fill;
    o.styleValue = 3;   // no border
    return o;
}

TEST(Compose, LayersAreDrawnMasterPageThenPageThenMasterLayer)
{
    // The boxes overlap on purpose: (7, 7) lies in the first master page box and the page's box,
    // (22, 22) lies in a box of all three layers, and (35, 35) lies in none.
    SFixture f;
    Box(*f.pages.masterPage, {0, 0, 10, 10}, kRed);
    Box(*f.pages.masterPage, {20, 20, 30, 30}, kRed);
    Box(f.page, {5, 5, 25, 25}, kGreen);
    Box(*f.pages.masterLayer, {20, 20, 30, 30}, kBlue);
    const QImage image = f.Compose();
    EXPECT_EQ(Px(image, 2, 2), kRed);
    EXPECT_EQ(Px(image, 7, 7), kGreen);      // the page covers the master page
    EXPECT_EQ(Px(image, 22, 22), kBlue);     // the master layer covers the page
    EXPECT_EQ(Px(image, 35, 35), kWhite);    // page colour
    // The fixture sets the size only in the options, so it is composing that passes it on to the
    // page and to the master layer.
    EXPECT_EQ(f.page.pageWidth, 40);
    EXPECT_EQ(f.pages.masterLayer->pageHeight, 40);
}

TEST(Compose, ObjectsOutsideTheClipAndHiddenOrUndrawableOnesAreNotDrawn)
{
    SFixture f;
    std::vector<std::string> drawn;
    // This drawer paints nothing and notes the object's name, so the test sees which objects
    // reached drawing, and in what order, without reading pixels.
    f.compositor.SetDrawer(kKindTimerObject, [&](SDrawContext&, CPageObject& o) { drawn.push_back(o.name); });
    // Each of the last three entries differs from "inside" in one respect only, so a name too many
    // in the result points to the check that let it through.
    const struct {
        const char* name;
        SRect rect;
        bool hidden, drawable;
    } objects[] = {
        {"inside", {2, 2, 8, 8}, false, true},
        {"outside", {30, 30, 38, 38}, false, true},
        {"hidden", {2, 2, 8, 8}, true, true},
        {"undrawable", {2, 2, 8, 8}, false, false},
    };
    for (const auto& d : objects) {
        CPageObject& o = Add(f.page, kKindTimerObject, d.rect);
        o.name = d.name;
        o.hidden = d.hidden;
        o.drawable = d.drawable;
    }
    f.Compose({0, 0, 10, 10});
    EXPECT_EQ(drawn, std::vector<std::string>{"inside"});
}

TEST(Compose, KindsWithoutADrawerLeaveThePageAsItWas)
{
    SFixture f;
    // The objects cover the whole page in red, so a single kind that did paint its fill would show
    // at the sampled pixels.
    for (int kind : std::initializer_list<int>{kKindHotSpot, kKindGroup, kKindScript, kKindMci, kKindWebBrowser, kKindFlash, kKindListBox, 18, 28, 30})
        Add(f.page, kind, {0, 0, 40, 40}).colour1 = kRed;
    const QImage image = f.Compose();
    // Steps of 7 give the coordinates 0, 7, 14, 21, 28 and 35, that is 36 samples spread over the
    // page.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 40; x += 7)
            ASSERT_EQ(Px(image, x, y), kWhite) << x << "," << y;
}

TEST(Compose, BackgroundComesFromTheMasterPageOrTheFirstPageWhenAsked)
{
    // The first page is red, the second green and the master page blue, so the colour names its
    // source. With both flags set the result is blue: the master page goes before the first page.
    struct SCase {
        bool master, sameAsFirst;
        TColor expected;
    } cases[] = {{false, false, kGreen}, {true, false, kBlue}, {false, true, kRed}, {true, true, kBlue}};
    for (const SCase& c : cases) {
        SFixture f;
        f.page.backgroundColour = kRed;
        CPage& second = f.pages.AddPage("Two");
        second.backgroundColour = kGreen;
        second.masterBackground = c.master;
        second.sameBackgroundAsFirstPage = c.sameAsFirst;
        f.pages.masterPage->backgroundColour = kBlue;
        // ComposePage draws the manager's current page, so the second page, which carries the
        // flags, has to be made current first.
        f.pages.SetCurrentPage(&second);
        EXPECT_EQ(Px(f.Compose(), 10, 10), c.expected) << c.master << c.sameAsFirst;
    }
}

TEST(Compose, NoBackgroundFillKeepsWhatTheFrameHeld)
{
    SFixture f;
    // Without the fill, the canvas value 0x123456 stays wherever no object paints.
    f.options.noBackgroundFill = true;
    Box(f.page, {0, 0, 5, 5}, kRed);
    const QImage image = f.Compose();
    EXPECT_EQ(Px(image, 2, 2), kRed);
    EXPECT_EQ(Px(image, 20, 20), 0x123456u);
}

TEST(Compose, TiledBackgroundLargerThanThePageIsClearedToWhiteBeyondIt)
{
    // Picture 30 x 30 on a 20 x 20 page, composed into a 40 x 40 frame.
    struct SCase {
        bool tile;
        TColor right, below, corner;
    } cases[] = {{true, kWhite, kWhite, kGreen}, {false, kGreen, kGreen, kGreen}};
    for (const SCase& c : cases) {
        // The picture covers pixels 0 to 29. When tiled, (25, 5) and (5, 25) lie beyond the page's
        // 20 pixels and are cleared; untiled, the picture hangs over the page edge and both stay
        // green. (35, 35) is outside the picture in both cases.
        SFixture f;
        f.options.pageWidth = f.options.pageHeight = 20;
        f.page.hasPicture = true;
        f.page.picture = test::Solid(30, 30, kGreen);
        f.page.tilePicture = c.tile;
        const QImage image = f.Compose();
        EXPECT_EQ(Px(image, 25, 5), c.right) << c.tile;
        EXPECT_EQ(Px(image, 5, 25), c.below) << c.tile;
        EXPECT_EQ(Px(image, 20, 20), c.corner) << c.tile;   // the overflow is cleared from page size + 1
        EXPECT_EQ(Px(image, 35, 35), kWhite);   // the client area is filled with the page colour first
    }
}

// Three sources meet in one frame: the current page's colour beyond the page, the master page's
// background colour on the page around its picture, and the picture.
TEST(Compose, BackgroundColourSurroundsAPictureSmallerThanThePage)
{
    SFixture f;
    f.options.pageWidth = f.options.pageHeight = 20;
    f.page.backgroundColour = kRed;
    f.page.masterBackground = true;
    f.pages.masterPage->backgroundColour = kBlue;
    f.pages.masterPage->hasPicture = true;
    f.pages.masterPage->picture = test::Solid(10, 12, kGreen);
    const QImage image = f.Compose();
    // The 10 x 12 picture ends at x = 9 and y = 11, so this is its last pixel, and the next two
    // checks take the first pixel to its right and the first one below it. In the same way 19 is
    // the last page pixel and 20 the first beyond it.
    EXPECT_EQ(Px(image, 9, 11), kGreen);
    EXPECT_EQ(Px(image, 10, 5), kBlue);
    EXPECT_EQ(Px(image, 5, 12), kBlue);
    EXPECT_EQ(Px(image, 19, 19), kBlue);
    EXPECT_EQ(Px(image, 20, 5), kRed);
    EXPECT_EQ(Px(image, 5, 20), kRed);
    EXPECT_EQ(Px(image, 39, 39), kRed);
}

TEST(Compose, SmallTilesRepeatFromTheTopLeftCorner)
{
    SFixture f;
    CPicture tile = test::Solid(8, 8, kRed);
    // One blue pixel marks the tile's position. Repeated every 8 pixels from (0, 0), it comes back
    // at (1 + 2 x 8, 3 + 3 x 8) = (17, 27), while its right neighbour (18, 27) stays red.
    test::SetPixel(tile, 1, 3, kBlue);
    f.page.hasPicture = true;
    f.page.picture = tile;
    f.page.tilePicture = true;
    const QImage image = f.Compose();
    EXPECT_EQ(Px(image, 1, 3), kBlue);
    EXPECT_EQ(Px(image, 17, 27), kBlue);
    EXPECT_EQ(Px(image, 18, 27), kRed);
    // The cache made for the first paint is kept for the next one.
    const std::shared_ptr<void> cache = f.page.displayCache;
    // Two null pointers would also compare equal below. The local copy shares ownership, so the
    // first cache cannot be freed and its address used again: equal pointers mean the same cache.
    ASSERT_TRUE(cache);
    f.Compose();
    EXPECT_EQ(f.page.displayCache, cache);
}

TEST(Compose, LinkedObjectDrawsItsHiddenSourceAtItsOwnPlace)
{
    SFixture f;
    CPageObject& source = Box(f.page, {0, 0, 5, 6}, kRed);
    source.name = "Src";
    source.hidden = true;
    // The link starts as 1 x 1 and takes the source's size of 5 x 6 at its own corner, which gives
    // {20, 20, 25, 26}. Its text names the page and then the object, so it depends on the
    // fixture's page name.
    CPageObject& link = Add(f.page, kKindRectangle, {20, 20, 21, 21});
    link.linked = true;
    link.text = "Page 1::Src";
    const QImage image = f.Compose();
    EXPECT_EQ(Px(image, 2, 2), kWhite);
    EXPECT_EQ(Px(image, 20, 20), kRed);
    EXPECT_EQ(Px(image, 24, 25), kRed);
    EXPECT_EQ(Px(image, 25, 25), kWhite);
    EXPECT_EQ(link.rect, (SRect{20, 20, 25, 26}));
    // Drawing through the link must leave no trace on the source: it is still hidden, not linked
    // and without an offset, or the next frame would show it in the wrong place.
    EXPECT_TRUE(source.hidden);
    EXPECT_FALSE(source.linked);
    EXPECT_EQ(source.drawOffset, (CPoint{0, 0}));
    // A hidden linked object shows nothing.
    link.hidden = true;
    EXPECT_EQ(Px(f.Compose(), 22, 22), kWhite);
}

TEST(Compose, WindowFrameLineRunsAlongTheClientAreaOnePixelInsideTheRightAndBottomEdges)
{
    // A 40 x 40 client area holding a page of 40 x 40, and a sized window's holding a 20 x 16
    // page: the line follows the client area, not the page.
    for (const SSize page : {SSize{40, 40}, SSize{20, 16}}) {
        SFixture f;
        f.options.pageWidth = page.cx;
        f.options.pageHeight = page.cy;
        f.options.client = {40, 40};
        f.options.windowFrame = true;
        const QImage image = f.Compose();
        // The left and top lines lie on pixel 0, the right and bottom ones on 40 - 2 = 38. Pixel
        // 39 keeps the page colour.
        EXPECT_EQ(Px(image, 0, 10), 0u) << page.cx;
        EXPECT_EQ(Px(image, 10, 0), 0u) << page.cx;
        EXPECT_EQ(Px(image, 38, 10), 0u) << page.cx;
        EXPECT_EQ(Px(image, 39, 10), kWhite) << page.cx;
        EXPECT_EQ(Px(image, 10, 38), 0u) << page.cx;
        if (page.cx < 40) {
            EXPECT_EQ(Px(image, page.cx - 2, 10), kWhite);   // no line at the page's own edge
        }
        EXPECT_EQ(Px(image, 20, 20), kWhite) << page.cx;
    }
}

TEST(Compose, NothingIsDrawnDuringATransitionOrWithoutACurrentPage)
{
    SFixture f;
    f.options.transitionRunning = true;
    EXPECT_EQ(Px(f.Compose(), 5, 5), 0x123456u);
    // A manager to which no page was added has no current page, so the canvas must come back
    // unchanged.
    CPageManager empty;
    QImage image = Canvas(10, 10, 0x123456);
    CDrawDevice dc(image);
    f.compositor.ComposePage(dc, empty, SComposeOptions{}, {0, 0, 10, 10});
    EXPECT_EQ(Px(image, 5, 5), 0x123456u);
}

// ---- child-window clipping -----------------------------------------------------------------------

class CFakeWindow : public IChildWindow {
public:
    EChildWindowKind Kind() const override { return EChildWindowKind::WebView; }
    void SetRect(const SRect& r) override { rect = r; }
    SRect Rect() const override { return rect; }
    // Same size as the window and starting at (0, 0): the fake has no border, so window and client
    // coordinates agree.
    SRect ClientRect() const override { return {0, 0, rect.Width(), rect.Height()}; }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    // Counts the calls besides storing the region, so a test can tell a region given again from
    // one left alone. Until the first call the region is an empty optional.
    void SetWindowRegion(std::optional<CRegion> r) override
    {
        region = std::move(r);
        ++sets;
    }
    std::optional<CRegion> WindowRegion() const override { return region; }

    SRect rect;
    bool visible = true;
    std::optional<CRegion> region;
    int sets = 0;
};

// Creates no windows; the tests attach a CFakeWindow to the object themselves.
class CNoWindows : public IChildWindowFactory {
public:
    std::shared_ptr<IScrollBarWindow> CreateScrollBar(bool, const SRect&) override { return nullptr; }
};

TEST(ChildWindows, ObjectsAboveAWindowAreCutOutOfIt)
{
    SFixture f;
    CNoWindows factory;
    f.compositor.SetChildWindowFactory(&factory);
    // Added first, so the objects added to the page after it lie above it. Its corner is (5, 5),
    // so a page point less 5 in x and y is a point of the region: the box at (10, 10) starts at
    // (5, 5) there.
    CPageObject& flash = Add(f.page, kKindFlash, {5, 5, 35, 35});
    auto window = std::make_shared<CFakeWindow>();
    window->rect = flash.rect;
    flash.childWindow = window;
    Box(f.page, {10, 10, 20, 20}, kRed);                       // a Rectangle's border row and column count too
    Add(f.page, kKindText, {25, 5, 30, 10}).hidden = true;     // hidden objects do not count
    Add(f.page, kKindScript, {25, 25, 30, 30});                // nor Script objects
    Add(*f.pages.masterLayer, kKindHotSpot, {30, 30, 33, 33}); // the master layer lies above the page
    f.Compose();
    ASSERT_TRUE(window->region);
    const CRegion& r = *window->region;
    // Window-relative: the object's top-left corner is (0, 0).
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({5, 5}));
    EXPECT_FALSE(r.Contains({15, 15}));   // (20, 20) on the page: the Rectangle's border pixel
    EXPECT_TRUE(r.Contains({16, 16}));
    EXPECT_TRUE(r.Contains({21, 1}));     // under the hidden Text
    EXPECT_TRUE(r.Contains({21, 21}));    // under the Script object
    EXPECT_FALSE(r.Contains({26, 26}));   // under the master layer's hot spot
    // An unchanged region is not given again.
    const int sets = window->sets;
    f.Compose();
    EXPECT_EQ(window->sets, sets);
}

TEST(ChildWindows, AWindowOnTheMasterPageIsCoveredByThePageAndTheMasterLayer)
{
    SFixture f;
    CNoWindows factory;
    f.compositor.SetChildWindowFactory(&factory);
    CPageObject& list = Add(*f.pages.masterPage, kKindListBox, {0, 0, 40, 40});
    auto window = std::make_shared<CFakeWindow>();
    list.childWindow = window;
    Add(f.page, kKindHotSpot, {0, 0, 10, 10});
    Add(*f.pages.masterLayer, kKindHotSpot, {30, 30, 40, 40});
    f.Compose();
    ASSERT_TRUE(window->region);
    // The list fills the page from (0, 0), so page and region coordinates are the same. (5, 5)
    // lies under the page's hot spot, (35, 35) under the master layer's, and (20, 20) under
    // neither.
    EXPECT_FALSE(window->region->Contains({5, 5}));
    EXPECT_FALSE(window->region->Contains({35, 35}));
    EXPECT_TRUE(window->region->Contains({20, 20}));
}

TEST(Repaint, DirtyRectanglesGrowByTwoAndThenOneMore)
{
    EXPECT_EQ(DirtyRectOf({10, 10, 20, 20}), (SRect{8, 8, 22, 22}));
    EXPECT_EQ(InvalidRectOfDirty({8, 8, 22, 22}), (SRect{7, 7, 23, 23}));
    // An empty rectangle stays empty instead of growing into a small one around the origin.
    EXPECT_TRUE(InvalidRectOfDirty({}).IsEmpty());
    SRect right, bottom;
    FrameLineStrips({100, 50}, right, bottom);
    // Each strip is two pixels thick and ends at the client edge, so it holds the frame line at
    // width - 2 (here 98) as well as the pixel outside it.
    EXPECT_EQ(right, (SRect{98, 0, 100, 50}));
    EXPECT_EQ(bottom, (SRect{0, 48, 100, 50}));
}

} // namespace
} // namespace qlx
