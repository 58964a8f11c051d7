// The player window on the headless back end, driven directly: how it shapes and places the
// window, cursors, the private messages, activation and the clock variables.

#include "PlayerWndFixture.h"

#include "app/StandAlone.h"
#include "platform/VirtualKeys.h"
#include "platform/files/PlayerSettings.h"
#include "script/ScriptParser.h"

#include <QFile>

namespace qlx {
namespace {

// Compiles the text straight into a script of the project builder. Call it before Start, which
// turns the builder into bytes and loads those; a script set afterwards would not reach the
// window.
void SetScript(CScript& script, std::string_view text)
{
    CScriptParser::Compile(script, text, false, nullptr);
}

// Adds a clock driven by the loop's own time, and readers for script variables, so that a test can
// check the clock and script results without waiting in real time.
class PlayerWndTest : public test::CPlayerWndFixture {
protected:
    // Hides the fixture's two-argument Start. A test that needs further services takes Services(),
    // adds to them and calls CPlayerWndFixture::Start itself, and then has no test clock.
    CPlayerWnd& Start(const CProjectBuilder& project)
    {
        SPlayerServices services = Services();
        services.localTime = [this] {
            SLocalTime t;
            // The clock stands at 10:59:59 when the loop's time is 0, one second before the hour
            // changes. At 1500 ms the division gives 1, so 39599 + 1 = 39600 seconds, which is
            // 11:00:00.
            const uint64_t seconds = 10 * 3600 + 59 * 60 + 59 + loop.Now() / 1000;
            t.hour = int(seconds / 3600 % 24);
            t.minute = int(seconds / 60 % 60);
            t.second = int(seconds % 60);
            return t;
        };
        return CPlayerWndFixture::Start(project, std::move(services));
    }

    // The result of GetText is not checked: a variable that gives no text comes back as the empty
    // string.
    std::string Text(const std::string& name)
    {
        std::string text;
        player->Evaluator().GetText(name, text);
        return text;
    }
    double Number(const std::string& name)
    {
        // A marker no test script produces. It comes back unchanged when the evaluator writes no
        // value, which is how a test tells a variable that was never written from one that holds
        // 0.
        double value = -12345;
        player->Evaluator().GetNumber(name, value);
        return value;
    }
};

TEST_F(PlayerWndTest, WindowTakesStyleLayerTitleAndSizeFromTheProject)
{
    CProjectBuilder project;
    project.settings.title = "Shaped";
    project.settings.caption = false;
    project.settings.resizable = true;
    project.settings.windowLayer = 1;
    project.settings.pageWidth = 300;
    project.settings.pageHeight = 200;
    project.settings.shapedWindow = true;
    // The outline is the triangle above the diagonal, where x is at least y: (90, 10) lies inside
    // it and (10, 90) outside, although both are within the 300 x 200 page.
    project.pages.windowOutline = {{0, 0}, {100, 0}, {100, 100}};
    Start(project);
    EXPECT_EQ(window.Title(), "Shaped");
    EXPECT_FALSE(window.Style().caption);
    EXPECT_FALSE(window.Style().resizable) << "no sizing border without a caption";
    EXPECT_EQ(window.Layer(), EWindowLayer::TopMost);
    EXPECT_EQ(window.ClientSize(), (SSize{300, 200}));
    EXPECT_EQ(window.ShowState(), EShowState::Normal);
    EXPECT_TRUE(window.WindowMask().Contains({90, 10}));
    EXPECT_FALSE(window.WindowMask().Contains({10, 90}));
}

TEST_F(PlayerWndTest, FullScreenShowsAFullScreenWindowOnlyWhenTheModeIsPossible)
{
    struct Case {
        int32_t fullScreen;
        int32_t mode;
        EShowState expected;
    };
    const Case cases[] = {
        {1, 1, EShowState::FullScreen},   // 800 x 600 on the 1024 x 768 screen
        {1, 3, EShowState::Normal},       // the screen is that mode already
        {0, 1, EShowState::Normal},
    };
    for (const Case& c : cases) {
        CProjectBuilder project;
        project.settings.fullScreen = c.fullScreen;
        project.settings.screenMode = c.mode;
        // Each round makes a new player on the same headless window, so the second case also shows
        // that the full-screen state of the first does not stay behind.
        Start(project);
        EXPECT_EQ(window.ShowState(), c.expected) << c.fullScreen << " " << c.mode;
    }
}

TEST_F(PlayerWndTest, WindowControlsTakeTheKeysThePageLeavesAndAreRemembered)
{
    const std::string settingsPath = (dir.path() + "/qlxplayer.conf").toStdString();
    CPlayerSettings settings = CPlayerSettings::Load(settingsPath);
    CProjectBuilder project;
    project.settings.pageWidth = 200;
    project.settings.pageHeight = 100;
    // The page binds Ctrl+Alt+minus itself.
    CPageObject& minus = project.AddObject(kKindScript, "Minus", {0, 0, 8, 8});
    minus.flag1 = true;
    // The bound key is kept as a single character whose value is the virtual key code: 0xBD is the
    // minus key of the main keyboard, not the one on the keypad.
    minus.hoverTarget = "\xBD";
    minus.flag3 = true;
    minus.kindValues[0] = 1;
    SetScript(minus.scripts[kScriptMain], "minus = minus + 1");
    // The settings and their section have to be in the services before the window is made from
    // them, so this test goes past the shorter Start.
    SPlayerServices services = Services();
    services.settings = &settings;
    services.windowSettingsSection = "window.test";
    CPlayerWnd& wnd = CPlayerWndFixture::Start(project, std::move(services));
    ASSERT_EQ(wnd.ViewScale(), 1);

    // Presses the keys in the order given and lets them go in reverse, so the modifiers are down
    // for the whole of the last key's stroke. The short run of the loop at the end lets the input
    // take effect before the checks that follow.
    auto press = [this](std::vector<int> keys) {
        auto key = [](SInputEvent::EKind kind, int vk) {
            SInputEvent e;
            e.kind = kind;
            e.virtualKey = vk;
            return e;
        };
        for (int vk : keys)
            loop.InjectInput(key(SInputEvent::EKind::KeyDown, vk));
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            loop.InjectInput(key(SInputEvent::EKind::KeyUp, *it));
        loop.RunFor(1);
    };
    // Each plus key, on the main keyboard and on the keypad, raises the scale by one: 1, 2, 3.
    press({kVkControl, kVkMenu, kVkOemPlus});
    press({kVkControl, kVkMenu, kVkAdd});
    EXPECT_EQ(wnd.ViewScale(), 3);
    EXPECT_EQ(window.ViewScale(), 3.0);
    press({kVkControl, kVkMenu, kVkOemMinus});
    EXPECT_EQ(wnd.ViewScale(), 3) << "the page's own binding takes the key";
    EXPECT_EQ(Number("minus"), 1);
    // The page binds the main minus key and not the keypad's, so this one reaches the window
    // control and takes the scale from 3 to 2.
    press({kVkControl, kVkMenu, kVkSubtract});
    EXPECT_EQ(wnd.ViewScale(), 2);
    press({kVkControl, kVkOemPlus});
    EXPECT_EQ(wnd.ViewScale(), 2) << "without Alt the key is the page's";

    press({kVkMenu, kVkReturn});
    EXPECT_EQ(window.ShowState(), EShowState::FullScreen);
    EXPECT_TRUE(wnd.FullScreen());
    press({kVkMenu, kVkReturn});
    EXPECT_EQ(window.ShowState(), EShowState::Normal);
    // A third press leaves full screen switched on, so that the stored value differs from the
    // default read below.
    press({kVkMenu, kVkReturn});

    // The last choice is in the settings file, under the project's section.
    const CPlayerSettings stored = CPlayerSettings::Load(settingsPath);
    // The file is loaded afresh, so these values come from disk and not from the settings object
    // the window used. The defaults 0 and false differ from what is expected, so a missing entry
    // would fail.
    EXPECT_EQ(stored.Integer("window.test", "scale", 0), 2);
    EXPECT_TRUE(stored.Bool("window.test", "full_screen", false));
}

TEST_F(PlayerWndTest, ADroppedProjectOrStandAloneFileReplacesTheProject)
{
    // Puts the bytes into the test's private folder and returns the host path. The file is closed
    // when the lambda returns, so the content is complete before the path is dropped on the
    // window.
    auto write = [this](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir.path() + "/" + QString::fromStdString(name)).toStdString();
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return path;
    };
    CProjectBuilder dropped;
    dropped.Page().name = "Dropped";
    const std::string project = write("dropped.qxd", dropped.Build());
    CProjectBuilder packed;
    packed.Page().name = "Packed";
    // A stand-alone file is a program, then the project, then a trailer that records the project's
    // size. Four bytes are enough for the program part here.
    std::vector<uint8_t> game = {'\x7f', 'E', 'L', 'F'};
    const std::vector<uint8_t> packedProject = packed.Build();
    game.insert(game.end(), packedProject.begin(), packedProject.end());
    const std::vector<uint8_t> trailer = BuildStandAloneTrailer(false, "{00000000-0000-0000-0000-000000000001}",
                                                                uint32_t(packedProject.size()));
    game.insert(game.end(), trailer.begin(), trailer.end());
    const std::string standAlone = write("game", game);
    const std::string notes = write("notes.txt", {'h', 'i'});

    CProjectBuilder first;
    first.Page().name = "First";
    // Counts how often the first page is left, to show when a drop really ends the running
    // project.
    SetScript(first.Page().exitScript, "left = left + 1");
    Start(first);
    loop.RunFor(50);

    player->OnFileDropped(notes);
    loop.RunFor(200);
    // The refusal has to be the last line logged, so nothing may write to the log after the box.
    EXPECT_EQ(log.back(), "message-box game | " + notes + " is not a project file -> 1");
    EXPECT_EQ(player->PageManager()->CurrentPage()->name, "First") << "the project plays on";

    player->OnFileDropped(project);
    loop.RunFor(200);
    EXPECT_EQ(player->PageManager()->CurrentPage()->name, "Dropped");
    // A count of exactly 1 also shows that the refused text file did not make the page run its
    // exit script.
    EXPECT_EQ(Number("left"), 1) << "the page's exit script ran first";

    player->OnFileDropped(standAlone);
    loop.RunFor(200);
    EXPECT_EQ(player->PageManager()->CurrentPage()->name, "Packed");
}

TEST_F(PlayerWndTest, RememberedPositionComesBackAndTheTopLeftCornerWaitsForStartUp)
{
    CProjectBuilder project;
    project.settings.pageWidth = 400;
    project.settings.pageHeight = 300;
    project.settings.rememberPosition = true;
    project.settings.settingsSection = "Game";

    Start(project);
    // Centred on the 1024 x 768 screen: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
    EXPECT_EQ(window.WindowRect().left, 312) << "nothing stored: centred";
    EXPECT_EQ(window.WindowRect().top, 234);

    profile.WriteProfileInt("Game", "X", 0);
    profile.WriteProfileInt("Game", "Y", 0);
    // The window object outlives the player, so this position is still there after the next Start
    // and shows whether the stored corner has been applied yet.
    window.MoveTo({7, 7});
    Start(project);
    EXPECT_EQ(window.WindowRect().left, 7) << "(0, 0) is applied after start-up";
    loop.HandleDue();
    EXPECT_EQ(window.WindowRect().left, 0);
    EXPECT_EQ(window.WindowRect().top, 0);

    window.MoveTo({40, 50});
    // Closing through OnOK writes the current position back to the profile. The default of -1 in
    // the reads below would show a missing entry.
    player->OnOK();
    EXPECT_EQ(profile.GetProfileInt("Game", "X", -1), 40);
    EXPECT_EQ(profile.GetProfileInt("Game", "Y", -1), 50);
}

TEST_F(PlayerWndTest, CursorsFollowPageAndObjectPointerShapes)
{
    CProjectBuilder project;
    project.Page().pointerShape = 2;
    CPageObject& link = project.AddObject(kKindHotSpot, "Link", {0, 0, 50, 50});
    link.clickable = true;
    link.kindValues[5] = 1;
    Start(project);
    // (100, 100) is outside the link's 50 x 50 area, so the page's shape 2 applies; (10, 10) is
    // inside it and the link's own shape 1 wins. The cursor's tag carries the shape number.
    player->OnMouseMove({100, 100}, 0);
    EXPECT_EQ(window.Cursor().shape, ECursorShape::Cross);
    EXPECT_EQ(window.Cursor().tag, 2);
    player->OnMouseMove({10, 10}, 0);
    EXPECT_EQ(window.Cursor().shape, ECursorShape::Hand);
    EXPECT_EQ(window.Cursor().tag, 1);
}

TEST_F(PlayerWndTest, WebRequestsChangePagesAndRunScripts)
{
    CProjectBuilder project;
    project.Page().name = "One";
    project.AddPage("Two");
    // The object sits on the master layer, so the script address below finds it by layer and name
    // while page Two is showing.
    CPageObject& object = project.AddObject(kKindScript, "Linked", {0, 0, 16, 16}, &project.MasterLayer());
    SetScript(object.scripts[kScriptMain], "linked = 1");
    CPlayerWnd& p = Start(project);
    struct Case {
        const char* address;
        const char* page;
    };
    // The order matters, as each request starts from the page the one before it left. The second
    // also shows that the scheme's case does not count and that encoded blanks around the command
    // are dropped. The script requests stay on page Two.
    const Case cases[] = {
        {"page:next", "Two"},
        {"PAGE:%20back%20", "One"},
        {"page:Two", "Two"},
        {"script:Master%20Layer::Linked", "Two"},
        {"scriptcode1:code%20=%205", "Two"},
    };
    for (const Case& c : cases) {
        // The message carries no address of its own: the window takes the one set here, so it must
        // be set before the message is handled.
        p.SetPendingLinkAddress(c.address);
        loop.PostMessage(kMsgWebRequest);
        loop.HandleDue();
        EXPECT_EQ(p.PageManager()->CurrentPage()->name, c.page) << c.address;
    }
    EXPECT_EQ(Number("linked"), 1);
    EXPECT_EQ(Number("code"), 5);
}

TEST_F(PlayerWndTest, ScriptTextMessageRunsTheText)
{
    CPlayerWnd& p = Start(CProjectBuilder());
    (void)p;
    // The message carries a pointer to a string on the heap, because the text must still exist
    // when the loop handles it later. The test keeps no pointer to it, so the receiving side has
    // to free it.
    loop.PostMessage(kMsgRunScriptText, 0, reinterpret_cast<intptr_t>(new std::string("posted = 3")));
    loop.HandleDue();
    EXPECT_EQ(Number("posted"), 3);
}

TEST_F(PlayerWndTest, ActivationFromAnotherProgramIsIgnored)
{
    CProjectBuilder project;
    CPageObject& cmdline = project.AddObject(kKindScript, "CBK_CMDLINE", {0, 0, 16, 16});
    SetScript(cmdline.scripts[kScriptMain], "published = published + 1");
    CPlayerWnd& p = Start(project);
    // The script runs once during start-up, so the checks below count from 1.
    EXPECT_EQ(Number("published"), 1);
    // The name differs from the file name in the fixture's programPath, so neither the script nor
    // the parameters may change.
    p.Activate("other.exe", "a b");
    EXPECT_EQ(Number("published"), 1);
    EXPECT_EQ(Text("CmdLineParam$[0]"), "0");
    // Element 0 holds the number of parameters and the parameters themselves start at 1, so "b" is
    // element 2.
    p.Activate("game.exe", "notaproject.txt b");
    EXPECT_EQ(Number("published"), 2);
    EXPECT_EQ(Text("CmdLineParam$[0]"), "2");
    EXPECT_EQ(Text("CmdLineParam$[2]"), "b");
    EXPECT_FALSE(loop.HasTimer(kTimerProjectLoad)) << "a file that is no project is not loaded";
}

TEST_F(PlayerWndTest, ClockVariableWithoutDisplayObjectIsNeverWritten)
{
    Start(CProjectBuilder());
    // A minute takes the clock past 11:00:00, so even the change of hour must not write the
    // variable.
    loop.RunFor(60000);
    EXPECT_EQ(Number("CBK_Hour"), -12345) << "no object named CBK_Hour: never written";
}

TEST_F(PlayerWndTest, ClockVariableFollowsTheClockWithItsDisplayObject)
{
    CProjectBuilder project;
    project.AddObject(kKindText, "CBK_Hour", {0, 0, 40, 20}, &project.MasterPage());
    Start(project);
    // The loop has not run since Start, so the first value is written during start-up and not by a
    // timer.
    EXPECT_EQ(Number("CBK_Hour"), 10);
    // The hour changes at 1000 ms; the remaining 500 ms give the timer time to notice it.
    loop.RunFor(1500);
    EXPECT_EQ(Number("CBK_Hour"), 11) << "timer 600 follows the clock";
    EXPECT_EQ(player->PageManager()->masterPage->objects[0]->text, "11") << "the display object shows it";
}

} // namespace
} // namespace qlx
