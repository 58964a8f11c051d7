// The WebBrowser host without a browser engine: the control's geometry, the status line it paints,
// the links it takes over from the page, the Browser command's words, and the host without a
// control.

#include "media/web/WebHosts.h"

#include "platform/headless/HeadlessDialogs.h"
#include "script/ScriptParser.h"
#include "support/FakeWebViews.h"
#include "support/ScriptedPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qlx {
namespace {

using test::CFakeWebHost;
using test::CFakeWebViewFactory;

// Without a border the control grows by the 3-pixel frame on each side, and the 16-pixel bar is
// pushed out further on the right: 200 + 3 + 16 = 219. The status line fixes the bottom at 100 -
// 15 = 85, whether or not the frame is pushed out.
TEST(WebHostGeometryTest, ControlRectPushesFrameAndBarOutOfTheHost)
{
    SWebHostServices metrics;   // frames of 3 pixels, a bar of 16
    const struct {
        bool statusLine, noBorder, noScrollBar;
        SRect expected;
    } cases[] = {
        {false, false, false, {0, 0, 200, 100}},
        {true, false, false, {0, 0, 200, 85}},
        {false, false, true, {0, 0, 200, 100}},   // without no-border the bar stays
        {false, true, false, {-3, -3, 203, 103}},
        {false, true, true, {-3, -3, 219, 103}},
        {true, true, true, {-3, -3, 219, 85}},
    };
    for (const auto& c : cases) {
        SWebHostLook look;
        look.statusLine = c.statusLine;
        look.noBorder = c.noBorder;
        look.noScrollBar = c.noScrollBar;
        EXPECT_EQ(CWebHost::ControlRect({200, 100}, look, metrics), c.expected)
            << c.statusLine << c.noBorder << c.noScrollBar;
    }
}

// Real web hosts work on fake windows that list the calls they get. Links taken over from a page
// and addresses sent to the desktop go into separate lists, so a test can tell which way an
// address went.
class WebHostTest : public ::testing::Test, protected test::CScriptedPage {
protected:
    WebHostTest()
    {
        dialogs.SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        SWebHostServices services;
        services.views = &views;
        services.dialogs = &dialogs;
        services.requestLink = [this](const std::string& address) { links.push_back(address); };
        services.openWithDesktop = [this](const std::string& address) { desktop.push_back(address); };
        services.expandPathMacros = [](std::string_view text) {
            std::string out(text);
            if (out.starts_with("<SrcDir>"))
                out.replace(0, 8, "C:\\Game");
            return out;
        };
        // Only paths below the game folder can be converted. "C:\Game\" is 8 characters, so
        // "C:\Game\pages\a.htm" becomes "/game/pages/a.htm"; other paths give no host path.
        services.toHostPath = [](const std::string& path) -> std::optional<std::string> {
            if (!path.starts_with("C:\\Game\\"))
                return std::nullopt;
            std::string host = "/game/" + path.substr(8);
            std::replace(host.begin(), host.end(), '\\', '/');
            return host;
        };
        // The runner is passed twice: the hosts keep working with it, and RegisterCommands makes
        // the Browser command known to the scripts that RunText runs.
        hosts = std::make_unique<CWebHosts>(runner, services);
        hosts->RegisterCommands(runner);
    }

    CPageObject& AddBrowser(std::string text, bool statusLine = false)
    {
        // The rectangle is 100 pixels wide and 60 high; the picture and status line checks below
        // rest on these sizes.
        CPageObject& object = AddObject(kKindWebBrowser, "Web", {10, 20, 110, 80});
        object.text = std::move(text);
        object.flag1 = statusLine;
        object.colour1 = 0x00FFFF;   // status line: yellow
        object.colour2 = 0x0000FF;   // progress: red
        return object;
    }

    // Declared before the hosts and so destroyed after them, because the hosts use the views and
    // dialogs through plain pointers.
    CFakeWebViewFactory views;
    CHeadlessDialogs dialogs;
    std::vector<std::string> log;
    std::vector<std::string> links;
    std::vector<std::string> desktop;
    std::unique_ptr<CWebHosts> hosts;
};

TEST_F(WebHostTest, ShownObjectOpensItsTextAsALocalFileAndFollowsItsHiddenFlag)
{
    CPageObject& web = AddBrowser("<SrcDir>\\pages\\start page.htm");
    hosts->Show(web);
    auto window = views.LastHost();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->rect, (SRect{10, 20, 110, 80}));
    EXPECT_TRUE(window->visible);
    // The macro is expanded, the path converted to the host's form, and the space written as %20
    // to make a valid file address.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"navigate file:///game/pages/start%20page.htm"}));

    // A second Show on a page that is still open only updates the existing window; it must not
    // create another one or navigate again.
    web.hidden = true;
    hosts->Show(web);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(views.hosts.size(), 1u) << "the host is kept while its page shows";

    // The test gives up its own hold on the window first. Otherwise the window would stay alive
    // after Leave and the check could not tell whether the host had let go of it.
    window.reset();
    hosts->Leave(*page);
    EXPECT_FALSE(views.LastHost()) << "leaving the page closes the window";
    EXPECT_FALSE(web.childWindow);
}

TEST_F(WebHostTest, HiddenObjectGetsNoHost)
{
    CPageObject& web = AddBrowser("http://example.org/");
    // Set before the first Show, so no window is made at all. In the test above the flag came
    // later and only hid an existing window.
    web.hidden = true;
    hosts->Show(web);
    EXPECT_TRUE(views.hosts.empty());
}

TEST_F(WebHostTest, LinkPrefixesAreTakenOverAndEveryAddressIsPublished)
{
    CPageObject& web = AddBrowser("");
    // This object has the same name as the variable that receives each address, so its text must
    // follow the variable and be repainted.
    CPageObject& shown = AddObject(kKindText, "CBK_URLpath", {0, 90, 100, 110});
    hosts->Show(web);
    auto window = views.LastHost();
    ASSERT_TRUE(window);
    // The prefixes count in any letter case and must match whole: "pages:" and "scriptcode2:" are
    // near misses that stay with the browser.
    const struct {
        std::string address;
        bool takenOver;
    } cases[] = {
        {"http://example.org/a%20b.html", false},
        {"page:next", true},
        {"PAGE:Intro", true},
        {"Script:Intro::Start  ", true},
        {"scriptcode0:x%20=%201", true},
        {"scriptcode1:y%20=", true},
        {"pages:next", false},
        {"scriptcode2:x=1", false},
    };
    for (const auto& c : cases) {
        links.clear();
        // A true result tells the control to drop the navigation, since the link has been handed
        // to the player.
        EXPECT_EQ(window->events.beforeNavigate(c.address), c.takenOver) << c.address;
        EXPECT_EQ(Text("CBK_URLpath"), c.address);
        EXPECT_EQ(shown.text, c.address);
        // The link is handed over without its outer spaces but otherwise unchanged, with escapes
        // such as %20 left in. The published variable keeps the address exactly as it came,
        // trailing spaces included.
        if (c.takenOver)
            EXPECT_EQ(links, (std::vector<std::string>{std::string(CScriptParser::Trim(c.address))}));
        else
            EXPECT_TRUE(links.empty()) << c.address;
    }
    EXPECT_FALSE(host.invalidated.empty()) << "the display object was repainted";
}

TEST_F(WebHostTest, BrowserWordsDriveTheControl)
{
    CPageObject& web = AddBrowser("");
    hosts->Show(web);
    auto window = views.LastHost();
    ASSERT_TRUE(window);
    RunText("Browser(\"Web\", \"back\")\nBrowser(\"Web\", \"FORWARD\")");
    EXPECT_TRUE(window->calls.empty()) << "back and forward are disabled before any navigation";

    // The control reports which of its two history commands can be used, and the host passes the
    // words on only while they are enabled. Both are turned on here before the same words are
    // tried again.
    window->events.commandStateChanged(2, true);
    window->events.commandStateChanged(1, true);
    // The command also accepts the name of a text variable. Its content is then treated like a
    // written address, with the macro expanded and the path turned into a file address.
    evaluator.SetText("where$", "<SrcDir>\\Next.html");
    RunText("Browser(\"Web\", \"Back\")\nBrowser(\"Web\", \"forward\")\nBrowser(\"Web\", \"refresh\")\n"
        "Browser(\"Web\", \"stop\")\nBrowser(\"Web\", \"where$\")\nBrowser(\"Web\", \"http://example.org/X\")\n"
        "Browser(\"Nobody\", \"refresh\")\nBrowser(\"Web\", \"\")");
    // The last two commands leave no trace: no object is called Nobody, and an empty word does
    // nothing. The web address keeps its capital X.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"back", "forward", "refresh", "stop",
                                                       "navigate file:///game/Next.html",
                                                       "navigate http://example.org/X"}));
}

TEST_F(WebHostTest, OpenFileChoosesThePageInThePlayersOpenDialog)
{
    CPageObject& web = AddBrowser("");
    hosts->Show(web);
    auto window = views.LastHost();
    ASSERT_TRUE(window);
    dialogs.QueueChoice(std::string("C:\\Game\\chosen.html"));
    // The second dialog is cancelled, which must leave the current page alone, so two commands
    // give only one navigation.
    dialogs.QueueChoice(std::nullopt);
    RunText("Browser(\"Web\", \"openfile\")\nBrowser(\"Web\", \"OpenFile\")");
    EXPECT_EQ(window->calls, (std::vector<std::string>{"navigate file:///game/chosen.html"}));
    // The log doubles backslashes, so each one in the path takes four in this source text.
    EXPECT_EQ(log, (std::vector<std::string>{"dialog open -> C:\\\\Game\\\\chosen.html", "dialog open -> cancel"}));
}

TEST_F(WebHostTest, WithoutAControlTheHostTellsAndAddressesOpenOnTheDesktop)
{
    // Must be set before Show, which is when the window tries to create its control.
    views.engineRuns = false;
    CPageObject& web = AddBrowser("http://example.org/start");
    hosts->Show(web);
    auto window = views.LastHost();
    ASSERT_TRUE(window);
    // The window itself still exists, because it has to paint the message that is checked below.
    EXPECT_FALSE(window->control);
    EXPECT_EQ(desktop, (std::vector<std::string>{"http://example.org/start"}));
    RunText("Browser(\"Web\", \"refresh\")\nBrowser(\"Web\", \"<SrcDir>\\help.htm\")");
    // Refresh has nothing to act on and is dropped. The path goes out with its macro expanded but
    // stays a player path, not a file address as the control would get.
    EXPECT_EQ(desktop, (std::vector<std::string>{"http://example.org/start", "C:\\Game\\help.htm"}));
    // White, with the message in black in the middle.
    const QImage& picture = window->picture;
    ASSERT_EQ(picture.size(), QSize(100, 60));
    EXPECT_EQ(picture.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    // Counts fully black pixels instead of comparing a picture, so the check holds for different
    // fonts. Thirty is enough to show that text was drawn.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += (picture.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 30);
}

TEST_F(WebHostTest, StatusLineShowsProgressInItsColoursAndGoesToTheStatusColourWhenDone)
{
    CPageObject& web = AddBrowser("", true);
    hosts->Show(web);
    auto window = views.LastHost();
    ASSERT_TRUE(window);
    // The host is 60 high and the status line takes 15, so the control ends at 45 and the line
    // fills rows 45 to 59.
    EXPECT_EQ(window->controlRect, (SRect{0, 0, 100, 45}));
    // Reads the current picture at each call, in a row halfway down the status line and clear of
    // its frame.
    auto at = [&window](int x) { return window->picture.pixel(x, 52) & 0xFFFFFF; };
    // The picture has red in the high byte, the reverse of the object's colours, so 0x00FFFF on
    // the object is 0xFFFF00 here.
    const uint32_t yellow = 0xFFFF00, red = 0xFF0000;
    window->events.progressChanged(30, 100);
    EXPECT_EQ(at(10), red);
    EXPECT_EQ(at(28), red);
    EXPECT_EQ(at(31), yellow);
    EXPECT_EQ(at(90), yellow);
    window->events.progressChanged(100, 100);
    EXPECT_EQ(at(10), yellow);
    // Brings the bar back first, so that only the completion event can be what removes it.
    window->events.progressChanged(50, 100);
    window->events.downloadComplete();
    EXPECT_EQ(at(10), yellow) << "no bar once the download is complete";
    // The frame: light on top, shadow at the bottom.
    EXPECT_EQ(window->picture.pixel(50, 45) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(window->picture.pixel(50, 59) & 0xFFFFFF, 0x808080u);

    web.rect = {10, 20, 210, 120};
    // With the callbacks emptied, the new control size can come only from SetRect, which must work
    // it out again with the status line still in place: 100 - 15 = 85.
    window->events = {};
    CWebHost::Of(web)->SetRect(web.rect);
    EXPECT_EQ(window->controlRect, (SRect{0, 0, 200, 85})) << "the control keeps its geometry in the new size";
}

} // namespace
} // namespace qlx
