// The player in a real window under a window manager: what a sized or maximised window shows,
// where a remembered position puts the window, and where it goes back to after full screen. The
// display is looked at as the X server has it.

#include "support/RealWindowTest.h"

#include "platform/files/PlayerSettings.h"
#include "platform/files/ProfileStore.h"

#include <QProcess>

#include <sstream>

namespace qlx::e2e {
namespace {

#ifdef QLX_BARE_PLAYER

constexpr uint32_t kPageColour = 0xC08040;     // 0x00BBGGRR
constexpr uint32_t kMarkerColour = 0x00FF00;
constexpr SSize kPage{300, 200};

// A 300 x 200 page with the frame line, in a sizable window, with a 20 x 20 marker in its
// bottom-right corner.
CProjectBuilder SizablePage()
{
    CProjectBuilder project;
    project.settings.title = "Sizable page";
    project.settings.pageWidth = kPage.cx;
    project.settings.pageHeight = kPage.cy;
    project.settings.caption = true;
    project.settings.resizable = true;
    project.settings.maximizeButton = true;
    project.settings.frameLine = true;
    project.Page().backgroundColour = kPageColour;
    CPageObject& marker = project.AddObject(kKindRectangle, "Marker", {280, 180, 300, 200});
    marker.colour1 = marker.colour2 = kMarkerColour;
    return project;
}

// A project whose window goes where its remembered position says, with that position stored now
// at `at` (its settings section is its title).
CProjectBuilder RememberedAt(const std::string& title, SSize page, SPoint at)
{
    CProjectBuilder project;
    project.settings.title = title;
    project.settings.pageWidth = page.cx;
    project.settings.pageHeight = page.cy;
    project.settings.rememberPosition = true;
    project.settings.settingsSection = title;
    CProfileStore profile = CProfileStore::CreateDefault();
    EXPECT_TRUE(profile.WriteProfileInt(title, "X", at.x) && profile.WriteProfileInt(title, "Y", at.y));
    return project;
}

// What is wrong with a client area that should show the page at `scale` from its top-left corner,
// the page background around it and the frame line along the client edges (one page pixel
// inside the right and bottom edges, as the line is drawn); empty when nothing is.
std::string PaintFaults(const QImage& shot, int scale)
{
    if (shot.isNull())
        return "nothing to look at";
    const int s = scale;
    const int w = shot.width() / s, h = shot.height() / s;   // the client area in page pixels
    if (w < kPage.cx + 20 || h < kPage.cy + 20)
        return "client area " + std::to_string(shot.width()) + " x " + std::to_string(shot.height())
            + " not larger than the page";
    struct SLook {
        const char* what;
        int x, y;   // page pixels
        uint32_t colour;
    };
    const SLook looks[] = {
        {"marker, first pixel", 280, 180, kMarkerColour},
        {"marker, last pixel", 299, 199, kMarkerColour},
        {"page left of the marker", 279, 190, kPageColour},
        {"page's right edge (no frame line there)", 298, 100, kPageColour},
        {"page's bottom edge (no frame line there)", 150, 198, kPageColour},
        {"right of the page", 305, 100, kPageColour},
        {"below the page", 150, 205, kPageColour},
        {"inside the far corner", w - 3, h - 3, kPageColour},
        {"frame line, top-left", 0, 0, 0},
        {"frame line, right", w - 2, h / 2, 0},
        {"frame line, bottom", w / 2, h - 2, 0},
        {"frame line, bottom-right", w - 2, h - 2, 0},
        {"outside the frame line, right", w - 1, h / 2, kPageColour},
    };
    std::ostringstream faults;
    for (const SLook& look : looks) {
        // Both the first and the last screen pixel of the page pixel.
        for (const int d : {0, s - 1}) {
            const QRgb seen = shot.pixel(look.x * s + d, look.y * s + d);
            if (seen != ShownRgb(look.colour)) {
                faults << look.what << " at (" << look.x * s + d << ", " << look.y * s + d << ") is #" << std::hex
                       << (seen & 0xFFFFFF) << std::dec << "; ";
                break;
            }
        }
    }
    return faults.str();
}

TEST_F(RealWindowTest, SizedWindowShowsThePageFromTheTopLeftWithBackgroundAndFrameLineAtTheClientEdges)
{
    struct SCase {
        const char* name;
        int scale;
        bool maximise;
        SSize size;   // the client size asked for when not maximising
    };
    const SCase cases[] = {
        {"sized", 1, false, {400, 260}},
        {"maximised", 1, true, {}},
        {"sized at scale 2", 2, false, {700, 460}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t window = Play(SizablePage(), {"--scale", QString::number(c.scale)});
        ASSERT_NE(window, 0u) << PlayerOutput();
        // The window first shows the page at its own size times the scale.
        const SSize start{kPage.cx * c.scale, kPage.cy * c.scale};
        ASSERT_TRUE(display.WaitUntil([&] {
            const QImage shot = display.Grab(window);
            return shot.size() == QSize(start.cx, start.cy)
                && shot.pixel(285 * c.scale, 185 * c.scale) == ShownRgb(kMarkerColour);
        })) << PlayerOutput();

        if (c.maximise)
            display.RequestMaximise(window);
        else
            display.RequestClientSize(window, c.size);
        std::string faults;
        const bool painted = display.WaitUntil([&] {
            const QImage shot = display.Grab(window);
            if (!c.maximise && shot.size() != QSize(c.size.cx, c.size.cy)) {
                faults = "the client area is " + std::to_string(shot.width()) + " x " + std::to_string(shot.height());
                return false;
            }
            faults = PaintFaults(shot, c.scale);
            return faults.empty();
        });
        EXPECT_TRUE(painted) << faults;
    }
}

TEST_F(RealWindowTest, RememberedPositionIsWhereTheWindowIs)
{
    // (0, 0) is applied after start-up, the others at once; each must reach the display.
    const SPoint cases[] = {{0, 0}, {50, 60}, {1, 0}};
    for (const SPoint stored : cases) {
        SCOPED_TRACE(std::to_string(stored.x) + ", " + std::to_string(stored.y));
        // The window of the case before ends first: its exit path remembers where it was.
        StopPlayer();
        const uint32_t window = Play(RememberedAt("Remembered", {200, 120}, stored));
        ASSERT_NE(window, 0u) << PlayerOutput();
        std::optional<SRect> frame;
        const bool placed = display.WaitUntil([&] {
            frame = display.FrameRect(window);
            return display.FrameExtents(window) && frame && frame->left == stored.x && frame->top == stored.y;
        });
        EXPECT_TRUE(placed) << "the window's frame is at (" << (frame ? frame->left : -1) << ", "
                            << (frame ? frame->top : -1) << ")";
    }
}

TEST_F(RealWindowTest, ThePlayersBoxesOpenCentredOnItsWindow)
{
    // The window stands away from the screen's centre, so that a box centred on the screen is told
    // from one centred on the window.
    CProjectBuilder project = RememberedAt("Boxed", {240, 160}, {30, 40});
    SetScript(project.Page().startScript, "RunScriptCode(\"Bogus()\", \"1\")");   // the player's own script-error box
    const uint32_t window = Play(project);
    ASSERT_NE(window, 0u) << PlayerOutput();
    const uint32_t box = display.WaitForWindow("qlxplayer-bare");
    ASSERT_NE(box, 0u) << PlayerOutput();
    std::optional<SRect> outer, boxFrame;
    const bool centred = display.WaitUntil([&] {
        outer = display.FrameRect(window);
        boxFrame = display.FrameRect(box);
        if (!outer || !boxFrame || outer->left != 30)
            return false;
        const int dx = (outer->left + outer->right) / 2 - (boxFrame->left + boxFrame->right) / 2;
        const int dy = (outer->top + outer->bottom) / 2 - (boxFrame->top + boxFrame->bottom) / 2;
        return std::abs(dx) <= 2 && std::abs(dy) <= 2;
    });
    EXPECT_TRUE(centred) << "window at " << (outer ? outer->left : -1) << ", " << (outer ? outer->top : -1)
                         << "; box at " << (boxFrame ? boxFrame->left : -1) << ", " << (boxFrame ? boxFrame->top : -1);
}

TEST_F(RealWindowTest, TheRememberedScaleOfAProjectComesBack)
{
    CProjectBuilder project = SizablePage();
    project.settings.title = "Remembered scale";
    // The harness writes the projects it plays as window-1.qxd, window-2.qxd ... in the test's folder.
    CPlayerSettings settings = CPlayerSettings::Load(CPlayerSettings::DefaultPath());
    for (const char* name : {"/window-1.qxd", "/window-2.qxd"})
        ASSERT_TRUE(settings.Write("window." + Folder() + name, "scale", "2"));
    const uint32_t window = Play(project);
    ASSERT_NE(window, 0u) << PlayerOutput();
    EXPECT_TRUE(display.WaitUntil([&] { return display.Grab(window).size() == QSize(kPage.cx * 2, kPage.cy * 2); }))
        << display.Grab(window).width() << " x " << display.Grab(window).height();
    // The command line wins over it.
    const uint32_t given = Play(project, {"--scale", "3"});
    ASSERT_NE(given, 0u) << PlayerOutput();
    EXPECT_TRUE(display.WaitUntil([&] { return display.Grab(given).size() == QSize(kPage.cx * 3, kPage.cy * 3); }));
}

TEST_F(RealWindowTest, WithoutAProjectThePlayerOffersAnOpenDialog)
{
    QProcess player;
    player.setProcessEnvironment(display.Environment());
    player.start(QStringLiteral(QLX_BARE_PLAYER), QStringList());
    ASSERT_TRUE(player.waitForStarted(30000));
    EXPECT_NE(display.WaitForWindow("Open a Quillanex project"), 0u) << player.readAll().toStdString();
    player.kill();
    player.waitForFinished(10000);
}

TEST_F(RealWindowTest, LeavingFullScreenPutsTheWindowBackWhereItWas)
{
    const uint32_t window = Play(RememberedAt("Full screen and back", {200, 120}, {150, 100}));
    ASSERT_NE(window, 0u) << PlayerOutput();
    std::optional<SRect> before, seen;
    ASSERT_TRUE(display.WaitUntil([&] {
        before = display.FrameRect(window);
        return display.FrameExtents(window) && before && before->left == 150 && before->top == 100;
    })) << PlayerOutput();

    constexpr uint32_t kAlt = 0xFFE9, kReturn = 0xFF0D;
    ASSERT_TRUE(display.PressKeys(window, {kAlt, kReturn}));
    ASSERT_TRUE(display.WaitUntil([&] {
        seen = display.ClientRect(window);
        return seen && seen->Width() == 1024 && seen->Height() == 768;
    })) << "not full screen: " << (seen ? seen->Width() : -1) << " x " << (seen ? seen->Height() : -1);

    ASSERT_TRUE(display.PressKeys(window, {kAlt, kReturn}));
    const bool back = display.WaitUntil([&] {
        seen = display.FrameRect(window);
        return display.FrameExtents(window) && seen && *seen == *before;
    });
    EXPECT_TRUE(back) << "the frame was at (" << before->left << ", " << before->top << ") " << before->Width() << " x "
                      << before->Height() << ", now at (" << (seen ? seen->left : -1) << ", " << (seen ? seen->top : -1)
                      << ") " << (seen ? seen->Width() : -1) << " x " << (seen ? seen->Height() : -1);
}

#endif

} // namespace
} // namespace qlx::e2e
