// A screenshot shows what a user would see: the composed page, and the transition window while a
// transition runs.

#include "support/HeadlessRun.h"

namespace qlx::e2e {
namespace {

class ScreenshotTest : public HeadlessTest {};

QRgb Pixel(const std::string& path, int x, int y)
{
    QImage image(QString::fromStdString(path));
    return image.isNull() ? 0 : image.pixel(x, y) & 0xFFFFFF;
}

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
    EXPECT_EQ(Pixel(before, 10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(before, 75, 40), 0x00FF00u);
    // Part way through the wipe the left part shows the new page, the right part the old one.
    EXPECT_EQ(Pixel(during, 2, 50), 0x0000FFu);
    EXPECT_EQ(Pixel(during, 197, 90), 0xFF0000u);
    EXPECT_EQ(Pixel(after, 197, 90), 0x0000FFu);
    EXPECT_EQ(Pixel(after, 75, 40), 0x0000FFu);
}

} // namespace
} // namespace qlx::e2e
