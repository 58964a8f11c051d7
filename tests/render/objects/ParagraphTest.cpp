#include "render/objects/Paragraph.h"

#include "render/objects/ObjectDrawers.h"

#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Every character 10 pixels wide: layouts become easy to follow.
int TenEach(std::string_view s) { return int(s.size()) * 10; }

TEST(ParagraphWords, NormalisesSpacesAndKeepsLineFeeds)
{
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"a  b", {"a ", "b"}},
        {"a\tb", {"a ", "b"}},
        {"a\r\n  b", {"a ", "\nb"}},
        {"x \t y", {"x ", "y"}},
        {"  lead", {" ", "lead"}},
        {"end ", {"end "}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CParagraphLayout::Words(c.text), c.words) << c.text;
}

std::vector<std::string> LinesOf(std::string_view text, int objectWidth)
{
    CParagraphLayout p;
    p.SetText(text);
    p.SetBox({0, 0, objectWidth, 100});
    p.Layout(TenEach);
    return p.lines;
}

TEST(ParagraphLayout, WrapsAtWordsAndBreaksWordsWiderThanTheBox)
{
    const struct {
        const char* text;
        int objectWidth;   // the text box is 15 pixels narrower
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc ddd", 115, {"aaa bbb ", "ccc ddd"}},
        {"abcdefghijklmnop", 115, {"abcdefghi", "jklmnop"}},
        {"abc", 15, {"a", "b", "c"}},          // narrower than one character: one per line
        {"one\r\ntwo", 215, {"one ", "two"}},  // the line feed starts a line and goes
        {"a\\nb", 215, {"a\\nb"}},             // the escape means nothing in a paragraph
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesOf(c.text, c.objectWidth), c.lines) << c.text;
}

TEST(ParagraphLayout, NewTextOrBoxSizeDropsTheLines)
{
    CParagraphLayout p;
    p.SetText("aaa bbb");
    p.SetBox({0, 0, 115, 100});
    p.Layout(TenEach);
    ASSERT_FALSE(p.lines.empty());
    p.SetText("aaa bbb");
    p.SetBox({5, 5, 120, 105});   // moved only
    EXPECT_FALSE(p.lines.empty());
    p.SetBox({5, 5, 100, 105});
    EXPECT_TRUE(p.lines.empty());
    p.Layout(TenEach);
    p.SetText("other");
    EXPECT_TRUE(p.lines.empty());
    EXPECT_EQ(p.words, std::vector<std::string>{"other"});
}

CParagraphLayout Scrolling(int lines)
{
    CParagraphLayout p;
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "word ";
    p.SetText(text);
    p.SetBox({0, 0, 75, 100});   // box 60 wide: one word per line; 10 lines of 10 pixels fit
    p.Layout(TenEach);
    p.Fit(10);
    return p;
}

TEST(ParagraphLayout, TheBarAppearsOnlyWhenTheLinesDoNotFit)
{
    CParagraphLayout few = Scrolling(5);
    few.firstLine = 3;
    few.Fit(10);
    EXPECT_FALSE(few.barPresent);
    EXPECT_EQ(few.firstLine, 0);

    CParagraphLayout many = Scrolling(30);
    many.firstLine = 50;
    many.Fit(10);
    EXPECT_TRUE(many.barPresent);
    EXPECT_EQ(many.firstLine, 20);
    // Thumb: track 70 pixels, 70 / 30 per line, 10 lines long, at the bottom of the track.
    EXPECT_EQ(many.lines.size(), 30u);
    EXPECT_EQ(many.thumb, (SRect{60, 61, 75, 84}));
}

TEST(ParagraphMouse, ArrowsRepeatWithTheTimerAndPagesJumpByTheVisibleLines)
{
    CParagraphLayout p = Scrolling(30);
    const SRect r{0, 0, 75, 100};
    SParagraphResponse a = p.Press({70, 5}, r);   // up arrow at the top: stays at 0
    EXPECT_EQ(p.firstLine, 0);
    EXPECT_EQ(a.startTimer, 200u);
    EXPECT_EQ(p.Tick().startTimer, 50u);
    p.Release();
    EXPECT_TRUE(p.Tick().killTimer);

    a = p.Press({70, 95}, r);                     // down arrow
    EXPECT_EQ(p.firstLine, 1);
    EXPECT_EQ(a.startTimer, 200u);
    EXPECT_TRUE(a.invalidate);
    p.Tick();
    EXPECT_EQ(p.firstLine, 2);
    p.Release();

    p.Fit(10);
    p.Press({70, 80}, r);                         // below the thumb: a page down
    EXPECT_EQ(p.firstLine, 12);
    EXPECT_TRUE(p.pageDownPressed);
    p.Release();
    p.Fit(10);
    p.Press({70, 80}, r);
    EXPECT_EQ(p.firstLine, 20);                   // not beyond the last page
    p.Release();
    p.Fit(10);
    p.Press({70, 20}, r);                         // above the thumb: a page up
    EXPECT_EQ(p.firstLine, 10);
    EXPECT_TRUE(p.pageUpPressed);
    EXPECT_FALSE(p.Release().killTimer);
    EXPECT_FALSE(p.pageUpPressed);
}

TEST(ParagraphMouse, DraggingTheThumbOrTheTextSetsTheFirstLine)
{
    CParagraphLayout p = Scrolling(30);
    const SRect r{0, 0, 75, 100};
    p.Press({70, 20}, r);   // thumb at 15..38
    EXPECT_TRUE(p.dragging);
    EXPECT_EQ(p.firstLine, 0);
    SParagraphResponse d = p.Drag({70, 51}, r);
    EXPECT_EQ(p.firstLine, 15);   // (51 - 15) / (70 / 30), truncated
    EXPECT_TRUE(d.invalidate);
    EXPECT_FALSE(p.Drag({70, 52}, r).invalidate);
    p.Release();
    EXPECT_FALSE(p.Drag({70, 90}, r).invalidate);   // no drag after the release

    const SParagraphResponse text = p.Press({20, 50}, r);
    EXPECT_TRUE(text.holdsPointer);
    EXPECT_TRUE(p.dragging);
}

TEST(ParagraphDraw, ShowsItsBarOnlyWithMoreLinesThanFit)
{
    for (int words : {2, 60}) {
        CPageObject o;
        o.kind = kKindParagraph;
        o.rect = {0, 0, 100, 60};
        o.colour1 = 0;
        for (int i = 0; i < words; ++i)
            o.text += "word ";
        const QImage image = test::DrawOne(o, 120, 80, 0x123456);
        const bool bar = words > 2;
        EXPECT_EQ(test::Px(image, 92, 30) != 0x123456u, bar) << words;
        ASSERT_TRUE(o.paragraph);
        EXPECT_EQ(o.paragraph->barPresent, bar);
        // The entry points reach the layout the drawing made; the press rules look only at the
        // position, so the bar's column answers even when no bar is drawn.
        EXPECT_EQ(ParagraphMouseDown(o, {95, 58}).startTimer, 200u);
        EXPECT_TRUE(o.paragraph->downPressed);
        ParagraphMouseMove(o, {-1, -1});   // negative coordinates release
        EXPECT_FALSE(o.paragraph->downPressed);
    }
}

} // namespace
} // namespace qlx
