// A screenshot shows what a user would see: the composed page, and the transition window while a
// transition runs, at the scale the window shows them.

#include "support/HeadlessRun.h"

namespace qlx::e2e {
namespace {

class ScreenshotTest : public HeadlessTest {};

TEST_F(ScreenshotTest, ShowsThePageAndTheTransition)
{
    CProjectBuilder project;
    project.settings.pageWidth = 200;
    project.settings.pageHeight = 100;
    project.Page().backgroundColour = 0x0000FF;   // red
    CPage& two = project.AddPage("Two");
    two.backgroundColour = 0xFF0000;              // blue
    two.transitionType = 4;                       // uncovers from the left
    two.transitionDuration = 1000;
    CPageObject& box = project.AddObject(kKindRectangle, "Box", {50, 20, 100, 60});
    box.colour1 = 0x00FF00;
    box.colour2 = 0x00FF00;
    CPageObject& next = project.AddObject(kKindHotSpot, "Next", {150, 0, 200, 20});
    next.clickable = true;
    next.action = kActionNextPage;

    const std::string before = Folder() + "/before.png";
    const std::string during = Folder() + "/during.png";
    const std::string after = Folder() + "/after.png";
    SRunResult r = Run(project, "screenshot " + before + "\nclick 160 10\nwait 400\nscreenshot " + during
                                    + "\nwait 2000\n",
                       {"--screenshot", after});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ScreenshotPixel(before, 10, 10), 0xFF0000u);
    EXPECT_EQ(ScreenshotPixel(before, 75, 40), 0x00FF00u);
    // Part way through the wipe the left part shows the new page, the right part the old one.
    EXPECT_EQ(ScreenshotPixel(during, 2, 50), 0x0000FFu);
    EXPECT_EQ(ScreenshotPixel(during, 197, 90), 0xFF0000u);
    EXPECT_EQ(ScreenshotPixel(after, 197, 90), 0x0000FFu);
    EXPECT_EQ(ScreenshotPixel(after, 75, 40), 0x0000FFu);
}

TEST_F(ScreenshotTest, ScaleMultipliesEveryPagePixelIntoABlock)
{
    // Single pixels in three corners of a small page show any shift or smoothing of the blocks.
    CProjectBuilder project;
    project.settings.pageWidth = 20;
    project.settings.pageHeight = 15;
    project.Page().backgroundColour = 0xFFFFFF;
    const struct {
        SPoint at;
        TColor colour;
    } dots[] = {{{0, 0}, 0x0000FF}, {{19, 14}, 0xFF0000}, {{7, 5}, 0x00FF00}, {{8, 5}, 0x000000}};
    for (const auto& dot : dots) {
        CPageObject& o = project.AddObject(kKindRectangle, "Dot", {dot.at.x, dot.at.y, dot.at.x + 1, dot.at.y + 1});
        o.colour1 = dot.colour;
        o.styleValue = 3;   // no border
    }
    const std::string page = Folder() + "/page.png";
    const std::string scaled = Folder() + "/scaled.png";
    ASSERT_EQ(Run(project, "", {"--screenshot", page}).status, 0);
    ASSERT_EQ(Run(project, "", {"--scale", "3", "--screenshot", scaled}).status, 0);

    const QImage one(QString::fromStdString(page));
    const QImage three(QString::fromStdString(scaled));
    ASSERT_EQ(one.size(), QSize(20, 15));
    ASSERT_EQ(three.size(), QSize(60, 45));
    for (const auto& dot : dots)
        EXPECT_EQ(one.pixel(dot.at.x, dot.at.y) & 0xFFFFFF,
                  (dot.colour & 0xFF) << 16 | (dot.colour & 0xFF00) | dot.colour >> 16);
    int wrong = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 60; ++x)
            if (three.pixel(x, y) != one.pixel(x / 3, y / 3) && wrong++ < 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") is not page pixel (" << x / 3 << ", " << y / 3 << ")";
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace qlx::e2e
