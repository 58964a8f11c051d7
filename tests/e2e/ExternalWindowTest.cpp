// ExternalWindow objects in a real window under a window manager: a second player, playing a page
// of coloured stripes, is the program shown inside the page. The display is looked at as the X
// server has it: where the program's window really is, what the host's place shows, and which
// processes still run.

#include "support/RealWindowTest.h"

#include "model/KindValues.h"

#include <QDir>

#include <cerrno>

#include <signal.h>

namespace qlx::e2e {
namespace {

#ifdef QLX_BARE_PLAYER

constexpr const char* kInnerTitle = "Embedded stripes";
constexpr uint32_t kHostPageColour = 0x808080;   // 0x00BBGGRR
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr uint32_t kButtonFace = 0xC0C0C0;
// The host's place on the outer page.
constexpr SRect kHostRect{50, 40, 350, 240};

bool Alive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

class ExternalWindowTest : public RealWindowTest {
protected:
    // The program shown: rows 0 to 29 red, 30 to 48 green, blue below (the background).
    std::string InnerProject()
    {
        CProjectBuilder inner;
        inner.settings.title = kInnerTitle;
        inner.settings.pageWidth = 300;
        inner.settings.pageHeight = 300;
        inner.Page().backgroundColour = kBlue;
        // A frame is drawn on the right and bottom edge too: the rectangles end one row short.
        CPageObject& red = inner.AddObject(kKindRectangle, "Red", {0, 0, 300, 29});
        red.colour1 = red.colour2 = kRed;
        CPageObject& green = inner.AddObject(kKindRectangle, "Green", {0, 30, 300, 48});
        green.colour1 = green.colour2 = kGreen;
        return WriteProject(inner, "inner.qxd");
    }

    // A page with the ExternalWindow object showing the inner player.
    CProjectBuilder HostProject(const std::string& innerPath)
    {
        CProjectBuilder project;
        project.settings.title = "Host page";
        project.settings.pageWidth = 400;
        project.settings.pageHeight = 300;
        project.Page().backgroundColour = kHostPageColour;
        CPageObject& external = project.AddObject(kKindExternalWindow, "Program", CRect(kHostRect));
        std::string program = "Z:" + std::string(QLX_BARE_PLAYER);
        for (char& c : program)
            if (c == '/')
                c = '\\';
        external.text = program;
        external.actionTarget = innerPath;
        return project;
    }

    // The inner player's window once it shows inside the host, and its process.
    uint32_t WaitForInner(pid_t& pid)
    {
        const uint32_t inner = display.WaitForWindow(kInnerTitle);
        if (inner)
            pid = display.WindowProcess(inner).value_or(0);
        return inner;
    }

    // The host's place on the display: the outer client area moved by the object's place.
    SRect HostOnScreen(uint32_t outer)
    {
        const SRect client = display.ClientRect(outer).value_or(SRect{});
        return kHostRect.Offset(client.left, client.top);
    }

    QRgb HostPixel(uint32_t outer, int x, int y)
    {
        const QImage shot = display.Grab(outer);
        const SPoint p{kHostRect.left + x, kHostRect.top + y};
        return shot.isNull() || !shot.rect().contains(p.x, p.y) ? 0 : shot.pixel(p.x, p.y);
    }
};

TEST_F(ExternalWindowTest, TheProgramsWindowFillsTheHostWithItsMarginsAndMenuOutOfView)
{
    struct SCase {
        const char* name;
        int topMargin;
        int bottomMargin;
        bool hasMenu;
        int hiddenRows;              // rows of the program above the host's top
        uint32_t topRow, lastHidden; // what the host's first row shows, and row hiddenRows-1 if any
    };
    const SCase cases[] = {
        {"no margins", 0, 0, false, 0, kRed, 0},
        {"top margin 30, bottom margin 10", 30, 10, false, 30, kGreen, kRed},
        {"top margin 30 and a menu bar", 30, 0, true, 49, kBlue, kGreen},
    };
    const std::string innerPath = InnerProject();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CProjectBuilder project = HostProject(innerPath);
        CPageObject& external = *project.Page().objects.back();
        external.styleValue = c.topMargin;
        external.countValue = c.bottomMargin;
        external.flag1 = c.hasMenu;
        const uint32_t outer = Play(project);
        ASSERT_NE(outer, 0u) << PlayerOutput();
        pid_t pid = 0;
        const uint32_t inner = WaitForInner(pid);
        ASSERT_NE(inner, 0u) << PlayerOutput();

        // The program's client area starts the hidden rows above the host and reaches the bottom
        // margin below it, as wide as the host.
        const SRect host = HostOnScreen(outer);
        const SRect expected{host.left, host.top - c.hiddenRows, host.right, host.bottom + c.bottomMargin};
        std::optional<SRect> seen;
        EXPECT_TRUE(display.WaitUntil([&] { return (seen = display.ClientRect(inner)) && *seen == expected; }))
            << "the program's window is at " << (seen ? seen->left : 0) << ", " << (seen ? seen->top : 0) << " size "
            << (seen ? seen->Width() : 0) << " x " << (seen ? seen->Height() : 0);
        // What the host shows is the program from its first visible row on, and nothing of the
        // page around it is covered.
        EXPECT_TRUE(display.WaitUntil([&] {
            return HostPixel(outer, 150, 0) == ShownRgb(c.topRow) && HostPixel(outer, 150, 199) == ShownRgb(kBlue)
                && HostPixel(outer, -1, 100) == ShownRgb(kHostPageColour)
                && HostPixel(outer, 150, 200) == ShownRgb(kHostPageColour);
        })) << "the host's first row shows #" << std::hex << (HostPixel(outer, 150, 0) & 0xFFFFFF);
        // The close box ends the player through its exit path, and the program with it.
        display.RequestClose(outer);
        EXPECT_TRUE(WaitForPlayerEnd()) << PlayerOutput();
        EXPECT_FALSE(Alive(pid)) << "the program outlived the player";
    }
}

TEST_F(ExternalWindowTest, HidingWithCloseOnHideEndsTheProgramAndTheHostGoes)
{
    CProjectBuilder project = HostProject(InnerProject());
    CPageObject& external = *project.Page().objects.back();
    external.kindValues[kind_value::kExternalCloseOnHide] = 1;
    // The page's start script runs once the program's window is in; it hides the object soon after.
    CPageObject& hider = project.AddObject(kKindScript, "Hider", {0, 0, 0, 0});
    SetScript(hider.scripts[kScriptMain], "Hide(\"Program\")");
    SetScript(project.Page().startScript, "ScriptTimer(\"Hider\",\"500\")");
    const uint32_t outer = Play(project);
    ASSERT_NE(outer, 0u) << PlayerOutput();
    pid_t pid = 0;
    ASSERT_NE(WaitForInner(pid), 0u) << PlayerOutput();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(display.WaitUntil([&] { return !Alive(pid); })) << "the program still runs after the hide";
    // The hidden object leaves the page as it is under it.
    EXPECT_TRUE(display.WaitUntil([&] { return HostPixel(outer, 150, 100) == ShownRgb(kHostPageColour); }));
    EXPECT_EQ(display.FindWindow(kInnerTitle), 0u);
}

TEST_F(ExternalWindowTest, AProgramKilledWhileShownLeavesThePageWithOpen)
{
    const uint32_t outer = Play(HostProject(InnerProject()));
    ASSERT_NE(outer, 0u) << PlayerOutput();
    pid_t pid = 0;
    ASSERT_NE(WaitForInner(pid), 0u) << PlayerOutput();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // The host shows the page under it again, with "Open" in the button-face colour in its middle.
    EXPECT_TRUE(display.WaitUntil([&] {
        const QImage shot = display.Grab(outer);
        if (shot.isNull() || shot.pixel(kHostRect.left + 5, kHostRect.top + 5) != ShownRgb(kHostPageColour))
            return false;
        for (int y = 130; y < 150; ++y)
            for (int x = 170; x < 230; ++x)
                if (shot.pixel(x, y) == ShownRgb(kButtonFace))
                    return true;
        return false;
    })) << PlayerOutput();
}

#endif

} // namespace
} // namespace qlx::e2e
