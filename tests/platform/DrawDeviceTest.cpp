/*
 * Draws on small in-memory images through CDrawDevice and reads the pixels back, covering lines,
 * shapes, clipping, saved state, picture copies and text. A typical test makes an image, wraps a
 * device round it, sets pen, brush or clip, draws, and then looks at single pixels or at the set
 * or bounding box of a colour. The device draws straight into the image it was given, so results
 * can be read back at once. Rectangles leave out their right and bottom edges, and the expected
 * pixel counts depend on that.
 */
#include "platform/DrawDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using namespace qlx;

namespace {

// Colours keep red in the low byte and blue in the high one, the reverse of QImage's pixel order.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlack = 0x000000;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before a test can count colours.
    image.fill(0xFFFFFFFFu);
    return image;
}

TColor At(const QImage& image, int x, int y)
{
    // QImage hands out pixels with red above blue; the conversion puts them in TColor order so
    // that they compare with the constants above.
    return Pixel32ToColor(image.pixel(x, y));
}

// The pixels of a colour, as "x,y" pairs.
std::set<std::pair<int, int>> PixelsOf(const QImage& image, TColor color)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == color)
                out.insert({x, y});
    return out;
}

// Finds the smallest rectangle round all pixels that differ from the background, with right and
// bottom one past the last. The starting box is inside out, so the first such pixel sets all four
// edges. An image without ink gives {width, height, 0, 0}, whose width is negative.
SRect InkBox(const QImage& image, TColor background)
{
    SRect box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != background)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    return box;
}

TEST(DrawDevice, LinesLeaveOutTheirEndPixel)
{
    struct SCase {
        SPoint from, to;
        size_t count;
    };
    // The count is the larger of the two distances: {9,1} to {1,5} spans 8 columns and 4 rows and
    // so paints 8 pixels. A line that ends where it starts paints none.
    const SCase cases[] = {
        {{2, 2}, {10, 2}, 8}, {{10, 2}, {2, 2}, 8}, {{3, 1}, {3, 9}, 8},
        {{1, 1}, {9, 9}, 8},  {{9, 1}, {1, 5}, 8},  {{4, 4}, {4, 4}, 0},
    };
    for (const SCase& c : cases) {
        QImage image = White(12, 12);
        CDrawDevice dc(image);
        dc.SetPen(kBlack);
        dc.Line(c.from, c.to);
        const auto ink = PixelsOf(image, kBlack);
        EXPECT_EQ(ink.size(), c.count) << c.from.x << "," << c.from.y;
        EXPECT_EQ(At(image, c.to.x, c.to.y), kWhite);
        if (c.count) {
            EXPECT_EQ(At(image, c.from.x, c.from.y), kBlack);
        }
        // The position moves to the end point although that pixel is not painted, so a line joined
        // on there paints it as its own first pixel.
        EXPECT_EQ(dc.CurrentPosition(), c.to);
    }
}

// Projects may place lines anywhere in the 32-bit range: the distance must not overflow and a line
// that passes beside the image must not be walked step by step.
TEST(DrawDevice, LinesWithFarOffEndsDrawOnlyWhereTheyCrossTheImage)
{
    QImage image = White(12, 12);
    CDrawDevice dc(image);
    dc.SetPen(kBlack);
    // The distance between these ends is 4294967293, more than a 32-bit integer holds. Row -3 lies
    // above the image, so nothing may show.
    dc.Line({INT32_MIN + 1, -3}, {INT32_MAX - 1, -3});
    // Starts below the last row, 11, and only runs further down.
    dc.Line({-2000000000, 20}, {2000000000, 2000000000});
    EXPECT_TRUE(PixelsOf(image, kBlack).empty());

    // Of the 200000 steps only columns 0 to 11 of row 5 fall on the image, both edge columns
    // included.
    dc.Line({-100000, 5}, {100000, 5});
    const auto ink = PixelsOf(image, kBlack);
    EXPECT_EQ(ink.size(), size_t(12));
    EXPECT_TRUE(ink.count({0, 5}) && ink.count({11, 5}));
}

// Shapes from projects may span the whole 32-bit range. Each is cut to the device before it is
// drawn, and shows on it what the whole shape would: no overflow, no rasterising of billions of
// pixels, no rectangle that wraps to nothing.
TEST(DrawDevice, ShapesSpanningTheWholeRangeShowTheirPartOnTheDevice)
{
    // From kMin to kMax is 2^32 - 1, which a signed 32-bit width would hold as -1.
    constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
    const TColor green = MakeColor(0, 255, 0);
    const uint8_t rgb[] = {255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 255, 0};   // red, blue / white, green
    // The expected list names sample points and the colour each must have once draw has run.
    struct SCase {
        const char* name;
        std::function<void(CDrawDevice&)> draw;
        std::vector<std::pair<SPoint, TColor>> expected;
    };
    // The samples show that the whole shape counts, not just its cut piece. A rectangle ending at
    // 20 has its border on row 19 and nothing below. The polygon widens downwards from its tip at
    // (20,20), so (20,35) is inside and (20,10) is not. The stretched picture has its middle near
    // 0, so (20,20) lies in its lower right quarter, which is green.
    const SCase cases[] = {
        {"fill", [&](CDrawDevice& dc) { dc.FillRect({kMin, kMin, kMax, kMax}, kRed); }, {{{0, 0}, kRed}, {{39, 39}, kRed}}},
        {"rectangle", [&](CDrawDevice& dc) { dc.Rectangle({kMin + 1, kMin + 1, kMax, 20}); },
         {{{20, 10}, kRed}, {{20, 19}, kBlack}, {{20, 30}, kWhite}}},
        {"ellipse", [&](CDrawDevice& dc) { dc.Ellipse({kMin, kMin, kMax, kMax}); }, {{{0, 0}, kRed}, {{39, 39}, kRed}}},
        {"ellipse edge", [&](CDrawDevice& dc) { dc.Ellipse({kMin + 1, kMin + 1, kMax, 20}); },
         {{{20, 10}, kRed}, {{20, 19}, kBlack}, {{20, 30}, kWhite}}},
        {"rounded", [&](CDrawDevice& dc) { dc.RoundRect({kMin, kMin, kMax, kMax}, 10, 10); }, {{{20, 20}, kRed}}},
        {"polygon", [&](CDrawDevice& dc) { dc.Polygon({{20, 20}, {kMax, kMax}, {kMin, kMax}}); },
         {{{20, 35}, kRed}, {{20, 10}, kWhite}}},
        {"line", [&](CDrawDevice& dc) { dc.Line({kMin, kMin}, {kMax, kMax}); }, {{{20, 20}, kBlack}, {{21, 20}, kWhite}}},
        {"wide line",
         [&](CDrawDevice& dc) {
             dc.SetPen(kBlack, 3);
             dc.Line({kMin, kMin}, {kMax, kMax});
         },
         {{{20, 20}, kBlack}, {{30, 20}, kWhite}}},
        {"stretched", [&](CDrawDevice& dc) { dc.StretchBlit({kMin, kMin, kMax, kMax}, SBitmapView::Rgb(rgb, 2, 2)); },
         {{{20, 20}, green}}},
        {"arrow",
         [&](CDrawDevice& dc) { dc.DrawFrameControl({kMin, kMin, kMax, kMax}, EFrameControl::ScrollUp, 0); },
         {{{20, 20}, kBlack}}},
        {"far picture",
         [&](CDrawDevice& dc) {
             // With this origin the device position would be kMin - 10, below the 32-bit range.
             // Picture, pixel write and pixel read must all land off the device instead of
             // wrapping round onto it.
             dc.SetOrigin({10, 10});
             dc.Blit(kMin, kMin, SBitmapView::Rgb(rgb, 2, 2));
             dc.SetPixel({kMin, kMin}, kRed);
             EXPECT_FALSE(dc.GetPixel({kMin, kMax}));
         },
         {{{0, 0}, kWhite}}},
    };
    for (const SCase& c : cases) {
        // Each case gets a new image and device, so a wide pen or a moved origin does not carry
        // over to the next.
        QImage image = White(40, 40);
        CDrawDevice dc(image);
        dc.SetPen(kBlack);
        dc.SetBrush(kRed);
        c.draw(dc);
        for (const auto& [at, colour] : c.expected)
            EXPECT_EQ(At(image, at.x, at.y), colour) << c.name << " at " << at.x << "," << at.y;
    }
}

TEST(DrawDevice, JoinedLinesOfAClosedOutlineCoverEveryCornerOnce)
{
    QImage image = White(12, 12);
    CDrawDevice dc(image);
    dc.SetNullBrush();
    dc.SetPen(kBlack);
    dc.Rectangle({2, 2, 8, 6});   // border on columns 2..7 and rows 2..5
    // Two rows of 6 pixels and the 2 rows between them with one pixel at each side make 16. A
    // corner left out by the joined lines would lower the count.
    EXPECT_EQ(PixelsOf(image, kBlack).size(), size_t(2 * 6 + 2 * 2));
    EXPECT_EQ(At(image, 7, 5), kBlack);
    EXPECT_EQ(At(image, 8, 5), kWhite);
    EXPECT_EQ(At(image, 7, 6), kWhite);

    QImage dashed = White(40, 3);
    CDrawDevice dd(dashed);
    // In transparent mode the gaps between the dots leave the image as it was.
    dd.SetBkMode(EBkMode::Transparent);
    dd.SetPen(kBlack, 1, EPenStyle::Dot);
    dd.Line({0, 1}, {12, 1});
    // Dots and gaps are 3 pixels long each: x 0 to 2 is black, 3 to 5 white, 6 to 8 black.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(At(dashed, x, 1), (x / 3) % 2 == 0 ? kBlack : kWhite) << x;
}

TEST(DrawDevice, PolygonFillsByTheAlternateRule)
{
    // A five-pointed star drawn in one stroke: its middle is crossed twice.
    const std::vector<SPoint> star{{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
    for (EFillMode mode : {EFillMode::Alternate, EFillMode::Winding}) {
        QImage image = White(41, 41);
        CDrawDevice dc(image);
        dc.SetNullPen();
        dc.SetBrush(kRed);
        dc.Polygon(star, mode);
        EXPECT_EQ(At(image, 20, 6), kRed);   // a point of the star
        // The alternate rule fills where an odd number of edges is crossed, so the doubly enclosed
        // middle stays empty. The winding rule fills wherever the turns do not cancel out, and
        // here they add up.
        EXPECT_EQ(At(image, 20, 22), mode == EFillMode::Alternate ? kWhite : kRed);
        EXPECT_EQ(At(image, 2, 30), kWhite);
    }
    // Outline on top of the inside: the right and bottom edges belong to the outline only.
    QImage square = White(12, 12);
    CDrawDevice dc(square);
    dc.SetBrush(kRed);
    dc.SetNullPen();
    dc.Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    // Without a pen the fill covers columns and rows 2 to 7, which is 6 * 6.
    EXPECT_EQ(PixelsOf(square, kRed).size(), size_t(36));
    dc.SetPen(kBlack);
    dc.Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    EXPECT_EQ(At(square, 8, 8), kBlack);
    // The outline takes row 2 and column 2 from the fill, and its other two sides lie on row 8 and
    // column 8 outside it. That leaves 5 * 5 red pixels.
    EXPECT_EQ(PixelsOf(square, kRed).size(), size_t(25));
}

TEST(DrawDevice, RegionClippingLimitsEveryKindOfDrawing)
{
    QImage image = White(30, 30);
    CDrawDevice dc(image);
    CRegion clip = CRegion(SRect{0, 0, 10, 10}).United(CRegion(SRect{20, 20, 30, 30}));
    dc.SetClipRegion(clip);
    // Narrows the two squares to 5..10 and 20..25 on both axes, so 25 pixels remain of each.
    dc.IntersectClipRect({5, 5, 25, 25});
    dc.FillRect({0, 0, 30, 30}, kRed);
    EXPECT_EQ(PixelsOf(image, kRed).size(), size_t(2 * 25));
    EXPECT_EQ(At(image, 5, 5), kRed);
    EXPECT_EQ(At(image, 24, 24), kRed);
    EXPECT_EQ(At(image, 15, 15), kWhite);
    EXPECT_EQ(At(image, 4, 4), kWhite);
    // The clip box spans both parts and the gap between them. RectVisible must therefore ask the
    // region itself: {12,12,18,18} is inside the box but touches neither part.
    EXPECT_EQ(dc.ClipBox(), (SRect{5, 5, 25, 25}));
    EXPECT_FALSE(dc.RectVisible({12, 12, 18, 18}));
    EXPECT_TRUE(dc.RectVisible({8, 8, 12, 12}));

    dc.SetBrush(kBlue);
    dc.SetNullPen();
    dc.Ellipse({0, 0, 30, 30});
    EXPECT_EQ(At(image, 15, 15), kWhite);   // the ellipse's middle is clipped away
    EXPECT_EQ(At(image, 22, 22), kBlue);

    dc.ResetClip();
    // The same pixel was out of reach twice above; after the reset it takes paint again.
    dc.FillRect({14, 14, 16, 16}, kBlack);
    EXPECT_EQ(At(image, 15, 15), kBlack);

    // Clip and drawing follow the origin: page (100,50) is the image's (0,0).
    QImage part = White(10, 10);
    CDrawDevice pd(part);
    pd.SetOrigin({100, 50});
    pd.SetClipRect({102, 52, 200, 200});
    pd.FillRect({100, 50, 104, 54}, kRed);
    // The clip starts at page (102,52), which is image (2,2), and the fill ends before (104,54).
    // Only a 2 x 2 block is left.
    EXPECT_EQ(PixelsOf(part, kRed), (std::set<std::pair<int, int>>{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    EXPECT_EQ(pd.GetPixel({103, 53}), std::optional<TColor>(kRed));
    // Page column 99 lies left of the origin, off the image, so there is no colour to return.
    EXPECT_EQ(pd.GetPixel({99, 53}), std::nullopt);
}

TEST(DrawDevice, SavedStateBringsBackClipAndPens)
{
    QImage image = White(10, 10);
    CDrawDevice dc(image);
    dc.SetClipRect({0, 0, 5, 5});
    dc.SaveState();
    dc.SetClipRect({5, 5, 10, 10});
    dc.SetPen(kRed);
    dc.RestoreState();
    // SetPixel brings its own colour, so only the restored clip can keep (7,7) white.
    dc.SetPixel({7, 7}, kRed);
    dc.Line({0, 0}, {3, 0});
    EXPECT_EQ(At(image, 7, 7), kWhite);
    // No pen was chosen before SaveState, so the line shows the device's initial black pen and not
    // the red one set afterwards.
    EXPECT_EQ(At(image, 1, 0), kBlack);
}

TEST(DrawDevice, PicturesBlitOneToOneWithKeyColourAndFromBottomUpBuffers)
{
    // A 2 x 2 RGB picture: red, green / blue, white.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    CDrawDevice dc(image);
    dc.Blit(1, 1, SBitmapView::Rgb(rgb, 2, 2));
    EXPECT_EQ(At(image, 1, 1), kRed);
    EXPECT_EQ(At(image, 2, 1), MakeColor(0, 255, 0));
    EXPECT_EQ(At(image, 1, 2), kBlue);
    EXPECT_EQ(At(image, 2, 2), kWhite);
    // The source has three bytes per pixel and no alpha, yet the pixel written must be opaque.
    EXPECT_EQ(image.pixel(1, 1) >> 24, 0xFFu);

    dc.BlitKeyed(3, 3, SBitmapView::Rgb(rgb, 2, 2), MakeColor(0, 255, 0));
    EXPECT_EQ(At(image, 3, 3), kRed);
    EXPECT_EQ(At(image, 4, 3), kBlack);   // the key colour leaves the device untouched
    EXPECT_EQ(At(image, 4, 4), kWhite);

    // B,G,R,x rows stored bottom-up: the first stored row is the picture's bottom row.
    const uint8_t bgrx[] = {0, 0, 255, 0, 0, 0, 255, 0, /* bottom: red */ 255, 0, 0, 0, 255, 0, 0, 0 /* top: blue */};
    dc.Blit(-1, 4, SBitmapView::Bgrx(bgrx, 2, 2, true));   // half off the left edge
    // From x = -1 only the picture's right column lands on the image. Reading the buffer top-down
    // would put red above blue.
    EXPECT_EQ(At(image, 0, 4), kBlue);
    EXPECT_EQ(At(image, 0, 5), kRed);
}

TEST(DrawDevice, StretchedBlitTakesThePixelUnderEachCentreAndMirrors)
{
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const TColor green = MakeColor(0, 255, 0);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    CDrawDevice dc(image);
    // A target pixel takes the source pixel under its centre. Column 1 has its centre at 1.5 * 2 /
    // 4 = 0.75, in source column 0; column 2 has it at 1.25, in source column 1.
    dc.StretchBlit({0, 0, 4, 4}, SBitmapView::Rgb(rgb, 2, 2));
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_EQ(At(image, 1, 1), kRed);
    EXPECT_EQ(At(image, 2, 0), green);
    EXPECT_EQ(At(image, 3, 3), kWhite);
    EXPECT_EQ(At(image, 0, 3), kBlue);
    EXPECT_EQ(At(image, 4, 0), kBlack);

    dc.StretchBlit({4, 4, 8, 5}, SBitmapView::Rgb(rgb, 2, 2), SRect{0, 0, 2, 1});   // top row to 4 x 1
    EXPECT_EQ(At(image, 5, 4), kRed);
    EXPECT_EQ(At(image, 6, 4), green);

    dc.StretchBlit({8, 6, 4, 8}, SBitmapView::Rgb(rgb, 2, 2));   // negative width: mirrored
    // Only the columns swap: the picture's left one now fills 6 and 7, its right one 4 and 5. Red
    // therefore still sits above blue.
    EXPECT_EQ(At(image, 4, 6), green);
    EXPECT_EQ(At(image, 7, 6), kRed);
    EXPECT_EQ(At(image, 7, 7), kBlue);
}

TEST(DrawDevice, CaptureCopiesAnAreaWithBlackOutsideTheImage)
{
    QImage image = White(4, 4);
    CDrawDevice dc(image);
    dc.SetPixel({0, 0}, kRed);
    // Three pixels by two rows at 4 bytes each. The 0xAA filling makes any byte that Capture
    // leaves unwritten stand out from the expected zeros.
    std::vector<uint8_t> buffer(3 * 2 * 4, 0xAA);
    // The area covers x from -1 to 1 and y from -1 to 0, so just two of its six pixels lie on the
    // image. The view's 12 is the length of a row in bytes.
    ASSERT_TRUE(dc.Capture({-1, -1, 2, 1}, SMutableBitmapView{buffer.data(), 3, 2, 12, true}));
    // Bottom-up: stored row 0 is the area's row 1 (y = 0).
    EXPECT_EQ(buffer[0], 0);                                              // (-1, 0) is outside: black
    // Red in blue, green, red order, with the fourth byte set to 0.
    EXPECT_EQ((std::vector<uint8_t>(buffer.begin() + 4, buffer.begin() + 8)), (std::vector<uint8_t>{0, 0, 255, 0}));
    EXPECT_EQ((std::vector<uint8_t>(buffer.begin() + 8, buffer.begin() + 12)), (std::vector<uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ((std::vector<uint8_t>(buffer.begin() + 12, buffer.end())), std::vector<uint8_t>(12, 0));   // y = -1
    // A 2 x 2 area does not match the 3 x 2 view and is refused.
    EXPECT_FALSE(dc.Capture({0, 0, 2, 2}, SMutableBitmapView{buffer.data(), 3, 2, 12, false}));

    QImage copy = dc.Capture({0, 0, 2, 2});
    // The form that returns an image gives opaque pixels, unlike the buffer form with its zero
    // fourth byte.
    EXPECT_EQ(copy.pixel(0, 0), 0xFFFF0000u);
}

TEST(DrawDevice, TextDrawsWithoutAntiAliasingInsideItsExtentAndAlignment)
{
    SLogFont record;
    record.height = -16;
    record.faceName = "Arial";
    const CFont font(record);
    struct SCase {
        uint32_t align;
        int x, y;
    };
    // The alignment says which point of the text (x, y) names, so each position is chosen to keep
    // the whole word on the image.
    const SCase cases[] = {
        {kTaLeft | kTaTop, 10, 10}, {kTaRight | kTaTop, 150, 10}, {kTaCenter | kTaBaseline, 80, 30}, {kTaLeft | kTaBottom, 10, 40}};
    for (const SCase& c : cases) {
        QImage image = White(160, 50);
        CDrawDevice dc(image);
        dc.SelectFont(font);
        dc.SetBkMode(EBkMode::Transparent);
        dc.SetTextColor(kBlack);
        dc.SetTextAlign(c.align);
        dc.TextOut(c.x, c.y, std::string_view("Hamburg"));
        const SSize extent = dc.TextExtent(std::string_view("Hamburg"));
        EXPECT_EQ(extent.cy, font.metrics().height);
        int left = c.x;
        // Centre is compared as a whole mask and before right: in the Windows values centre is 6
        // and contains right's 2, so a plain bit test would mix them up.
        if ((c.align & kTaCenter) == kTaCenter)
            left = c.x - extent.cx / 2;
        else if (c.align & kTaRight)
            left = c.x - extent.cx;
        int top = c.y;
        // The same holds here, where baseline is 24 and contains bottom's 8.
        if ((c.align & kTaBaseline) == kTaBaseline)
            top = c.y - font.metrics().ascent;
        else if (c.align & kTaBottom)
            top = c.y - extent.cy;
        const SRect ink = InkBox(image, kWhite);
        // Glyphs may reach a pixel beyond their measured width at either side, but must stay
        // within the cell's height.
        EXPECT_GE(ink.left, left - 1) << c.align;
        EXPECT_LE(ink.right, left + extent.cx + 1) << c.align;
        EXPECT_GE(ink.top, top) << c.align;
        EXPECT_LE(ink.bottom, top + extent.cy) << c.align;
        // Text that was cut short or not drawn would fail here, while it would slip past some of
        // the limits above.
        EXPECT_GT(ink.Width(), extent.cx * 3 / 4) << c.align;
        // Only the two colours: no grey edge pixels.
        EXPECT_EQ(PixelsOf(image, kBlack).size() + PixelsOf(image, kWhite).size(), size_t(160 * 50)) << c.align;
    }
}

TEST(DrawDevice, OpaqueTextFillsItsCellAndDrawTextCentresASingleLine)
{
    SLogFont record;
    record.height = -12;
    record.faceName = "Arial";
    QImage image = White(120, 40);
    CDrawDevice dc(image);
    dc.SelectFont(CFont(record));
    dc.SetBkMode(EBkMode::Opaque);
    dc.SetBkColor(kBlue);
    dc.SetTextColor(kWhite);
    dc.TextOut(5, 5, std::string_view("ab"));
    const SSize extent = dc.TextExtent(std::string_view("ab"));
    // White letters do not count as ink on a white image, so the box found is exactly that of the
    // blue cell.
    EXPECT_EQ(InkBox(image, kWhite), (SRect{5, 5, 5 + extent.cx, 5 + extent.cy}));

    QImage box = White(120, 40);
    CDrawDevice bd(box);
    bd.SelectFont(CFont(record));
    bd.SetBkMode(EBkMode::Transparent);
    bd.SetTextColor(kBlack);
    const SRect rect{0, 0, 120, 40};
    // The ampersand marks the M as mnemonic and is not drawn, which is why the width below is
    // measured on the plain word.
    bd.DrawText(rect, "&Mid", kDtCenter | kDtVCenter | kDtSingleLine);
    const SSize mid = bd.TextExtent(std::string_view("Mid"));
    const SRect ink = InkBox(box, kWhite);
    // The letters' side spacing is uneven, so the ink may sit up to 2 pixels off the middle.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60.0, 2.0);
    EXPECT_GE(ink.top, (40 - mid.cy) / 2);
    EXPECT_LE(ink.bottom, (40 - mid.cy) / 2 + mid.cy + 1);   // the mnemonic underline sits below the baseline
    SRect calc;
    // This flag asks for measurement: the return value is the height of both lines, and calc
    // receives the rectangle.
    EXPECT_EQ(bd.DrawText(rect, "one\ntwo", kDtCalcRect, &calc), 2 * mid.cy);
    EXPECT_EQ(calc.Height(), 2 * mid.cy);
}

TEST(DrawDevice, FrameRectAndFocusRectStayInsideTheRectangle)
{
    QImage image = White(10, 10);
    CDrawDevice dc(image);
    dc.FrameRect({1, 1, 6, 5}, kRed);
    // The frame covers columns 1 to 5 and rows 1 to 4: two rows of 5 and 2 more pixels on each
    // side, 14 in all.
    EXPECT_EQ(PixelsOf(image, kRed).size(), size_t(2 * 5 + 2 * 2));
    EXPECT_EQ(At(image, 5, 4), kRed);
    EXPECT_EQ(At(image, 6, 4), kWhite);
    // The focus rectangle runs over the very pixels of the red frame, so any trace it leaves would
    // lower the count of 14.
    dc.DrawFocusRect({1, 1, 6, 5});
    dc.DrawFocusRect({1, 1, 6, 5});   // drawing it twice takes it away again
    EXPECT_EQ(PixelsOf(image, kRed).size(), size_t(14));
}

TEST(DrawDevice, WindowsCodePageTextIsDecoded)
{
    // Byte 0x81 has no character in Windows-1252 and passes through as U+0081; the other three
    // become the euro sign and two accented letters.
    EXPECT_EQ(DecodeWindows1252("\x80\xe9\x9f\x81"), QString::fromUtf8("\u20ac\u00e9\u0178\u0081"));
}

} // namespace
