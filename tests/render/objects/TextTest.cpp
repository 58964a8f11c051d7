/*
 * Checks how text is split into lines, sized, aligned, smoothed and clipped, and how text buttons
 * look in each mouse state. Exact glyph shapes depend on the font, so the text tests rely on
 * InkOf, which reduces an image to the bounds and colours of its non-background pixels, and on
 * sizes measured with the same font. Drawing can change the object: a text without a fixed width
 * gets its natural size written into its rectangle, so several tests read the rectangle after
 * DrawOne. Buttons have fixed edges and are checked pixel by pixel.
 */
#include "render/objects/TextObject.h"

#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

#include "support/DrawingCompositor.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <set>

namespace qlx {
namespace {

using test::DrawOne;
using test::Px;

constexpr TColor kBack = 0xFFFFFF;

TEST(TextLines, LineFeedsSplitFirstAndTheBackslashEscapeOnlyAfterThem)
{
    // Each step looks for a line feed in the remaining text and tries the escape only when there
    // is none. A cut at a line feed also drops the character before it, normally the carriage
    // return. For "p\\nq\nr" that removes the q, and the escape stays in the first line as plain
    // characters.
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"abc", {"abc"}},
        {"a\r\nb", {"a", "b"}},
        {"ab\ncd", {"a", "cd"}},                // a bare line feed loses the character before it
        {"a\\nb", {"a", "b"}},
        {"x\r\ny\\nz", {"x", "y", "z"}},
        {"p\\nq\nr", {"p\\n", "r"}},            // the line feed is used first, even after the escape
        {"\nq", {"", "q"}},
        {"a\\n", {"a", ""}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

struct SInk {
    // The limits start inside out, so the first inked pixel sets all four. Without ink they keep
    // these values, and the empty colour set is the sign to test for.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    std::set<TColor> colours;
};

SInk InkOf(const QImage& image, TColor background)
{
    SInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = Px(image, x, y);
            if (c == background)
                continue;
            ink.colours.insert(c);
            ink.left = std::min(ink.left, x);
            // right and bottom are the last inked pixels, not one past them, hence the strict
            // comparisons with rectangle edges in the tests.
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// The three colours belong to mouse states 0, 1 and 2 in that order and all differ, so the ink
// reveals which one was used.
CPageObject TextObject(std::string text, SRect r)
{
    CPageObject o;
    o.kind = kKindText;
    o.rect = r;
    o.text = std::move(text);
    o.colour1 = 0x000000;
    o.colour2 = 0x0000FF;
    o.colour3 = 0x00FF00;
    return o;
}

TEST(PlainText, TakesItsNaturalSizeAndTheColourOfItsMouseState)
{
    CDrawingCompositor measure;
    const SLogFont font = DefaultObjectFont();
    const SSize one = measure.MeasureText(font, "Hello");
    const SSize two = measure.MeasureText(font, "World, wide");
    const SSize whole = measure.MeasureText(font, "Hello\r\nWorld, wide");
    ASSERT_GT(one.cx, 0);
    for (int state : {0, 1, 2}) {
        // The rectangle starts at 1 by 1 pixel, so any larger size found afterwards was written by
        // the drawing.
        CPageObject o = TextObject("Hello\r\nWorld, wide", {10, 10, 11, 11});
        o.mouseState = state;
        const QImage image = DrawOne(o, 200, 100, kBack);
        // The width is that of the wider line. The height is the number of lines times the height
        // measured for the whole text, whereas TextNaturalSize below adds up the heights of the
        // single lines.
        EXPECT_EQ(o.rect, (SRect{10, 10, 10 + two.cx, 10 + 2 * whole.cy})) << state;
        const SInk ink = InkOf(image, kBack);
        const TColor expected[] = {0x000000, 0x0000FF, 0x00FF00};
        EXPECT_EQ(ink.colours, std::set<TColor>{expected[state]}) << state;   // drawn without smoothing
        EXPECT_GE(ink.left, 10);
        EXPECT_LT(ink.right, 10 + two.cx);
        EXPECT_GE(ink.top, 10);
        EXPECT_LT(ink.bottom, 10 + one.cy + two.cy);
    }
    EXPECT_EQ(TextNaturalSize(measure, font, "Hello\r\nWorld, wide"), (SSize{two.cx, one.cy + two.cy}));
}

TEST(PlainText, KeepWidthKeepsTheBoxAndAlignsInsideIt)
{
    struct SCase {
        // 0 aligns left, 1 centres and 2 aligns right. The ranges are wide because the width of
        // the word depends on the font: the centred one only has to lie around x = 100, the middle
        // of the box.
        int style;
        int minLeft, maxRight;   // where the ink may lie in the 10..190 box
    } cases[] = {{0, 10, 80}, {1, 60, 140}, {2, 120, 190}};
    for (const SCase& c : cases) {
        CPageObject o = TextObject("Centre", {10, 10, 190, 40});
        // With this set the rectangle is kept as given. Otherwise it would shrink to the text and
        // leave no room to align in.
        o.value4 = 1;
        o.styleValue = c.style;
        const SInk ink = InkOf(DrawOne(o, 200, 60, kBack), kBack);
        EXPECT_EQ(o.rect.right, 190) << c.style;
        EXPECT_GE(ink.left, c.minLeft) << c.style;
        EXPECT_LE(ink.right, c.maxRight) << c.style;
    }
}

// An empty text is not given a natural size, so the object keeps its 40 by 40 rectangle.
TEST(PlainText, AnEmptyTextDrawsNothingAndKeepsItsRectangle)
{
    CPageObject o = TextObject("", {10, 10, 50, 50});
    const QImage image = DrawOne(o, 60, 60, kBack);
    EXPECT_TRUE(InkOf(image, kBack).colours.empty());
    EXPECT_EQ(o.rect, (SRect{10, 10, 50, 50}));
}

TEST(AntiAliasedText, AveragesTwiceTheSizeOverTheBackground)
{
    CPageObject o = TextObject("Smooth\r\n\r\nAa", {10, 10, 11, 11});
    // Turns smoothing on for this object.
    o.kindValues[0] = 1;
    o.colour1 = 0x000000;
    const QImage image = DrawOne(o, 300, 150, kBack);
    CDrawingCompositor measure;
    SLogFont big = o.font;
    big.height *= 2;
    const int w2 = std::max(measure.MeasureText(big, "Smooth").cx, measure.MeasureText(big, "Aa").cx);
    // The middle line is empty and has no height of its own to measure, so it takes the height of
    // "Mj".
    const int h2 = measure.MeasureText(big, "Smooth").cy + measure.MeasureText(big, "Mj").cy + measure.MeasureText(big, "Aa").cy;
    // The size is half of what the doubled font needs, plus 2 pixels each way. The halves are
    // whole-number divisions, so an odd w2 loses its half pixel.
    EXPECT_EQ(o.rect, (SRect{10, 10, 10 + w2 / 2 + 2, 10 + h2 / 2 + 2}));
    const SInk ink = InkOf(image, kBack);
    EXPECT_TRUE(ink.colours.count(0x000000));
    // Edge pixels mix text and background in steps of a quarter.
    EXPECT_TRUE(ink.colours.count(0x3F3F3F) || ink.colours.count(0x7F7F7F) || ink.colours.count(0xBFBFBF));
    // Each pixel averages four samples, black or white here: one white sample gives 255 / 4 = 63
    // (0x3F), two give 127 (0x7F) and three give 191 (0xBF), all rounded down.
    for (TColor c : ink.colours)
        EXPECT_TRUE(c == 0 || c == 0x3F3F3F || c == 0x7F7F7F || c == 0xBFBFBF) << std::hex << c;
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, o.rect.right);
    EXPECT_LT(ink.bottom, o.rect.bottom);
}

// A clip that cuts through smoothed text (a dirty rectangle) leaves the pixels inside exactly as a
// whole drawing makes them, and the others untouched.
TEST(AntiAliasedText, AClippedDrawingMatchesTheWholeOneInsideTheClip)
{
    CPageObject whole = TextObject("Smooth text\r\nAa", {10, 10, 11, 11});
    whole.kindValues[0] = 1;
    const QImage expected = DrawOne(whole, 200, 80, 0x808080);
    CPageObject cut = whole;   // with its natural size, as after its first paint
    QImage image = test::Canvas(200, 80, 0x808080);
    const SRect clip{27, 13, 61, 29};
    {
        CDrawDevice dc(image);
        // This clip starts and ends inside the text, so glyphs are cut on several sides.
        dc.SetClipRect(clip);
        CDrawingCompositor compositor;
        SDrawContext context{dc, compositor, nullptr, false};
        compositor.DrawObject(context, cut);
    }
    // Counts text pixels inside the clip. Without it the comparison would also succeed if the clip
    // held nothing but background.
    int inked = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            ASSERT_EQ(Px(image, x, y), inside ? Px(expected, x, y) : 0x808080u) << x << "," << y;
            inked += inside && Px(image, x, y) != 0x808080u;
        }
    EXPECT_GT(inked, 0);
}

TEST(TextButton, ThreeDFramesRaiseAndPush)
{
    // State 2 looks pushed in: the dark edge moves to the top left and the bright one to the
    // bottom right. The black frame is there in states 1 and 2.
    struct SCase {
        int state;
        TColor topLeft, bottomRight;
        bool blackFrame;
    } cases[] = {{0, classic::kLight, classic::kDarkShadow, false},
                 {1, classic::kLight, classic::kDarkShadow, true},
                 {2, classic::kDarkShadow, classic::kHighlight, true}};
    for (const SCase& c : cases) {
        CPageObject o;
        o.kind = kKindTextButton;
        o.rect = {10, 10, 90, 35};
        o.text = "";
        o.colour1 = 0x00C000;
        o.mouseState = c.state;
        const QImage image = DrawOne(o, 100, 50, 0x123456);
        EXPECT_EQ(Px(image, 10, 10), c.topLeft) << c.state;
        EXPECT_EQ(Px(image, 89, 34), c.bottomRight) << c.state;
        // The face: the rectangle less 1 pixel and the 2-pixel edges; a black frame 2 inside it.
        EXPECT_EQ(Px(image, 13, 20), 0x00C000u) << c.state;
        // The face starts at 10 + 1 + 2 = 13, so the frame 2 pixels further in lies on x = 15, and
        // on y = 15 along the top.
        EXPECT_EQ(Px(image, 15, 20), c.blackFrame ? 0x000000u : 0x00C000u) << c.state;
        EXPECT_EQ(Px(image, 50, 15), c.blackFrame ? 0x000000u : 0x00C000u) << c.state;
        EXPECT_EQ(Px(image, 50, 22), 0x00C000u) << c.state;
    }
}

TEST(TextButton, FlatStyleFillsOnlyUnderThePointer)
{
    for (int state : {0, 1, 2}) {
        CPageObject o;
        o.kind = kKindTextButton;
        // Selects the flat style, which has no raised edges and uses colour3 as its fill under the
        // pointer.
        o.countValue = 1;
        o.rect = {10, 10, 90, 35};
        o.text = "Go";
        o.colour2 = 0x000000;
        o.colour3 = 0x800000;
        o.hoverTextColour = 0xFFFFFF;
        o.mouseState = state;
        const QImage image = DrawOne(o, 100, 50, 0x123456);
        const bool hover = state != 0;
        EXPECT_EQ(Px(image, 10, 10), 0x123456u) << state;
        // The filled area is the rectangle less 1 pixel, so it starts at 11 while (10, 10) stays
        // background.
        EXPECT_EQ(Px(image, 11, 11), hover ? 0x800000u : 0x123456u) << state;
        const TColor text = hover ? 0xFFFFFF : 0x000000;
        int left = -1;
        // Scans column by column, so the first match is the leftmost text pixel. If none is found,
        // left stays -1 and the lower bound below fails.
        for (int x = 0; x < image.width() && left < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (Px(image, x, y) == text) {
                    left = x;
                    break;
                }
        // 11 + 10 = 21. The upper limit of 30 leaves room for the blank space a font may put
        // before its first glyph.
        EXPECT_GE(left, 21) << state;   // the text starts 10 pixels into the shrunk rectangle
        EXPECT_LT(left, 30) << state;
    }
}

} // namespace
} // namespace qlx
