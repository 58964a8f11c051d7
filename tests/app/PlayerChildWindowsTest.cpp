// The player window's child windows and background on the headless back end: the scroll bars of a
// Bitmap whose picture does not fit its frame, and the see-through background.

#include "PlayerWndFixture.h"

#include "platform/ScrollBarWindow.h"

namespace qlx {
namespace {

constexpr uint32_t kRed = 0x0000FF;    // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;

// A picture whose left half is red and right half blue.
CPicture TwoHalves(int width, int height)
{
    CPicture picture = SolidPicture(width, height, kRed);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) {
            uint8_t* p = &picture.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = 0, p[1] = 0, p[2] = 0xFF;
        }
    return picture;
}

class PlayerChildWindowsTest : public test::CPlayerWndFixture {
protected:
    ~PlayerChildWindowsTest() override { player.reset(); }   // before the child windows it was handed

    CPlayerWnd& Start(const CProjectBuilder& project)
    {
        SPlayerServices services = Services();
        services.childWindows = &childWindows;
        services.localTime = [] { return SLocalTime{}; };
        CPlayerWnd& started = CPlayerWndFixture::Start(project, std::move(services));
        loop.UpdateWindow();
        return started;
    }

    // 0xRRGGBB of a frame pixel.
    uint32_t Pixel(int x, int y) { return window.Frame().pixel(x, y) & 0xFFFFFFu; }

    std::shared_ptr<CHeadlessScrollBar> Bar(bool horizontal) const
    {
        for (const auto& made : childWindows.Made())
            if (auto bar = made.lock(); bar && bar->Horizontal() == horizontal)
                return bar;
        return nullptr;
    }

    CHeadlessChildWindowFactory childWindows;
};

TEST_F(PlayerChildWindowsTest, APictureWiderThanItsFrameGetsABarThatPansItAndHidesWithIt)
{
    CProjectBuilder project;
    project.settings.pageWidth = 200;
    project.settings.pageHeight = 200;
    project.Page().backgroundColour = 0xFFFFFF;
    CPageObject& bitmap = project.AddObject(kKindBitmap, "Pic", {20, 20, 120, 120});
    bitmap.pictures[0] = TwoHalves(200, 100);
    bitmap.fitToFrame = false;
    Start(project);

    EXPECT_FALSE(Bar(false)) << "the heights match: no vertical bar";
    std::shared_ptr<CHeadlessScrollBar> bar = Bar(true);
    ASSERT_TRUE(bar);
    const int s = childWindows.ScrollBarSize();
    EXPECT_EQ(bar->Rect(), (SRect{20, 120, 120, 120 + s}));
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->ScrollInfo(), (SScrollInfo{-100, 99, 100, -100}));
    EXPECT_EQ(Pixel(30, 50), 0xFF0000u) << "the left half shows first";
    // The bar is in the screenshot: arrows at both ends, and the thumb (the face grey) over the
    // first half of the track (the lighter grey) since the frame shows half the picture.
    const int track = 100 - 2 * s, row = 120 + s / 2;
    EXPECT_NE(Pixel(20 + s / 2, row), 0xFFFFFFu);
    EXPECT_NE(Pixel(120 - s / 2, row), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20 + s + track / 4, row), 0xC0C0C0u);
    EXPECT_EQ(Pixel(20 + s + 3 * track / 4, row), 0xE0E0E0u);

    // The user drags the thumb to the end: the picture's right half comes into the frame.
    bar->UserScroll(1000);
    EXPECT_EQ(bar->ScrollInfo().position, 0) << "kept inside the range";
    CPage& page = *player->PageManager()->CurrentPage();
    CPageObject& shown = *page.FindObject("Pic", false);
    EXPECT_EQ(shown.pictureOrigin.x, -100);
    loop.UpdateWindow();
    EXPECT_EQ(Pixel(30, 50), 0x0000FFu);
    EXPECT_EQ(Pixel(20 + s + track / 4, row), 0xE0E0E0u) << "the thumb went to the end";
    EXPECT_EQ(Pixel(20 + s + 3 * track / 4, row), 0xC0C0C0u);

    shown.SetHidden(true, false, &page, player->ObjectHooks());
    EXPECT_FALSE(bar->IsVisible());
    shown.SetHidden(false, false, &page, player->ObjectHooks());
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(PlayerChildWindowsTest, AnObjectInFrontCutsItsPartOutOfTheBar)
{
    CProjectBuilder project;
    CPageObject& bitmap = project.AddObject(kKindBitmap, "Pic", {20, 20, 120, 120});
    bitmap.pictures[0] = TwoHalves(100, 300);
    bitmap.fitToFrame = false;
    CPageObject& cover = project.AddObject(kKindRectangle, "Cover", {110, 60, 200, 80});
    cover.colour1 = 0x00FF00;
    Start(project);
    loop.InvalidateAll();
    loop.UpdateWindow();   // the first paint gives the windows their regions

    std::shared_ptr<CHeadlessScrollBar> bar = Bar(false);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(Bar(true));
    ASSERT_TRUE(bar->WindowRegion());
    const SRect r = bar->Rect();
    EXPECT_FALSE(bar->WindowRegion()->Contains(SPoint{r.Width() / 2, 70 - r.top})) << "under the rectangle";
    EXPECT_TRUE(bar->WindowRegion()->Contains(SPoint{r.Width() / 2, 100 - r.top}));
}

TEST_F(PlayerChildWindowsTest, SeeThroughLeavesTheDesktopBehindThePage)
{
    for (const bool seeThrough : {false, true}) {
        CProjectBuilder project;
        project.settings.caption = false;
        project.settings.seeThrough = seeThrough;
        project.Page().backgroundColour = 0x00FFFF;
        project.AddObject(kKindBitmap, "Pic", {10, 10, 30, 30}).pictures[0] = SolidPicture(20, 20, kRed);
        window.SetDesktopColour(0x336699);
        Start(project);
        EXPECT_EQ(window.SeeThrough(), seeThrough);
        EXPECT_EQ(Pixel(15, 15), 0xFF0000u) << seeThrough;
        EXPECT_EQ(Pixel(50, 50), seeThrough ? 0x336699u : 0xFFFF00u) << seeThrough;

        // Moving the picture leaves no trail: the desktop comes back where it was.
        CPage& page = *player->PageManager()->CurrentPage();
        CPageObject& pic = *page.FindObject("Pic", false);
        const SRect old = pic.rect;
        pic.rect = pic.rect.Offset(40, 0);
        loop.Invalidate(old);
        loop.Invalidate(pic.rect);
        loop.UpdateWindow();
        EXPECT_EQ(Pixel(15, 15), seeThrough ? 0x336699u : 0xFFFF00u) << seeThrough;
        EXPECT_EQ(Pixel(55, 15), 0xFF0000u) << seeThrough;
    }
}

} // namespace
} // namespace qlx
