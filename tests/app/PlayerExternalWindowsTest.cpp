// ExternalWindow objects in the player window on the headless back end: the programs really run
// (a sleep that never shows a window by itself), and a stand-in host window plays the desktop,
// showing a window for every process the test started. What is checked is the host's life with
// its object and page, the waits, the presses that launch again, and that no program outlives the
// host that started it.

#include "PlayerWndFixture.h"

#include "app/PlayerExternalWindows.h"
#include "model/KindValues.h"
#include "script/ScriptParser.h"

#include <algorithm>

#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace qlx {
namespace {

bool Alive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH);
}

// The desktop as the host sees it: a window titled "Tool" for each process below the test's own,
// while windows are on.
class CStandInHost : public IProgramWindowHost {
public:
    void SetRect(const SRect& pageRect) override { rect = pageRect; }
    SRect Rect() const override { return rect; }
    SRect ClientRect() const override { return {0, 0, rect.Width(), rect.Height()}; }
    void SetVisible(bool on) override { visible = on; }
    bool IsVisible() const override { return visible; }
    void SetWindowRegion(std::optional<CRegion> r) override { region = std::move(r); }
    std::optional<CRegion> WindowRegion() const override { return region; }

    std::vector<SProgramWindow> ProgramWindows() override
    {
        std::vector<SProgramWindow> windows;
        if (showWindows)
            for (const pid_t pid : DescendantProcesses(::getpid()))
                windows.push_back({uint32_t(100000 + pid), pid, "Tool", false, true});
        return windows;
    }
    SProgramFrame Frame() const override { return {0, 0, 0, 19, 16}; }
    SSize ClientSize() const override { return {rect.Width(), rect.Height()}; }
    bool Embed(uint32_t window, const SRect& where) override
    {
        embedded = window;
        place = where;
        return true;
    }
    std::optional<uint32_t> Embedded() const override { return embedded; }
    void PlaceEmbedded(const SRect& where) override { place = where; }
    void RaiseEmbedded() override {}
    bool RequestClose() override
    {
        ++closeRequests;
        return false;   // a sleep has no window to close
    }
    void DestroyEmbedded() override { embedded.reset(); }
    void SetPressListener(std::function<void()> listener) override { onPress = std::move(listener); }
    void SetGoneListener(std::function<void()> listener) override { onGone = std::move(listener); }

    // What a user and the program do.
    void Press() { onPress(); }
    void Vanish()
    {
        embedded.reset();
        onGone();
    }

    SRect rect;
    bool visible = false;
    std::optional<CRegion> region;
    bool showWindows = true;
    std::optional<uint32_t> embedded;
    SRect place;
    int closeRequests = 0;
    std::function<void()> onPress;
    std::function<void()> onGone;
};

class CStandInFactory : public IChildWindowFactory {
public:
    std::shared_ptr<IScrollBarWindow> CreateScrollBar(bool, const SRect&) override { return nullptr; }
    std::shared_ptr<IProgramWindowHost> CreateProgramWindowHost(const SRect& pageRect) override
    {
        auto host = std::make_shared<CStandInHost>();
        host->rect = pageRect;
        host->showWindows = showWindows;
        last = host;
        return host;
    }
    bool showWindows = true;
    std::weak_ptr<CStandInHost> last;
};

class PlayerExternalWindowsTest : public test::CPlayerWndFixture {
protected:
    ~PlayerExternalWindowsTest() override { player.reset(); }

    // Page 1 holds the object "Tool" over (10, 10, 110, 80) running `program`; page 2 is empty.
    CProjectBuilder Project(const std::string& program = "Z:\\bin\\sleep")
    {
        CProjectBuilder project;
        project.settings.pageWidth = 200;
        project.settings.pageHeight = 120;
        CPageObject& tool = project.AddObject(kKindExternalWindow, "Tool", {10, 10, 110, 80});
        tool.text = program;
        tool.actionTarget = "600";
        project.AddPage("Page 2");
        return project;
    }

    CPageObject& Tool() { return *player->FindObject("Tool"); }
    CExternalWindowHost* Host() { return CPlayerExternalWindows::HostOf(Tool()); }
    pid_t Pid()
    {
        CExternalWindowHost* host = Host();
        const std::vector<pid_t> running = host ? host->RunningProcesses() : std::vector<pid_t>{};
        return running.size() == 1 ? running.front() : 0;
    }

    void Play(const CProjectBuilder& project, bool withHostWindows = true)
    {
        SPlayerServices services = Services();
        services.childWindows = withHostWindows ? &factory : nullptr;
        Start(project, std::move(services));
    }

    void RunScript(std::string_view text)
    {
        CScript script;
        CScriptParser::Compile(script, text, false, nullptr);
        player->RunScript(script, "Test");
    }

    CStandInFactory factory;
};

TEST_F(PlayerExternalWindowsTest, ThePageShowsTheProgramsWindowInItsHostAndLeavingThePageEndsIt)
{
    CProjectBuilder project = Project();
    CPageObject& tool = *project.Page().objects.back();
    tool.styleValue = 5;                                   // top margin
    tool.kindValues[kind_value::kExternalInset] = 1;
    Play(project);
    std::shared_ptr<CStandInHost> host = factory.last.lock();
    ASSERT_TRUE(host);
    const pid_t pid = Pid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(host->embedded, uint32_t(100000 + pid));
    // Inset: the host lies 2 pixels inside the rectangle; the program's first 5 rows above it.
    EXPECT_EQ(host->rect, (SRect{12, 12, 108, 78}));
    EXPECT_EQ(host->place, (SRect{0, -5, 96, 66}));
    EXPECT_TRUE(host->visible);
    EXPECT_EQ(std::count(log.begin(), log.end(), "launch 1 Z:\\\\bin\\\\sleep | \"600\""), 1);

    host.reset();
    player->ChangePage(kPageByName, "Page 2");
    EXPECT_FALSE(Alive(pid));
    EXPECT_TRUE(factory.last.expired());
}

TEST_F(PlayerExternalWindowsTest, HidingEndsTheProgramOnlyWithCloseOnHide)
{
    for (const bool closeOnHide : {false, true}) {
        SCOPED_TRACE(closeOnHide);
        CProjectBuilder project = Project();
        project.Page().objects.back()->kindValues[kind_value::kExternalCloseOnHide] = closeOnHide ? 1 : 0;
        Play(project);
        const pid_t pid = Pid();
        ASSERT_GT(pid, 0);
        RunScript("Hide(\"Tool\")");
        EXPECT_EQ(Alive(pid), !closeOnHide);
        EXPECT_EQ(Host() != nullptr, !closeOnHide);
        // Shown again: the same program, or a new one where it was ended.
        RunScript("Show(\"Tool\")");
        ASSERT_NE(Host(), nullptr);
        EXPECT_EQ(Pid() == pid, !closeOnHide);
        EXPECT_TRUE(factory.last.lock()->visible);
        player.reset();
        EXPECT_FALSE(Alive(pid));
    }
}

TEST_F(PlayerExternalWindowsTest, AWindowThatComesLateIsTakenAndOneThatGoesLeavesOpenForAPress)
{
    factory.showWindows = false;
    Play(Project());
    std::shared_ptr<CStandInHost> host = factory.last.lock();
    ASSERT_TRUE(host);
    const pid_t first = Pid();
    ASSERT_GT(first, 0);
    // The waits are over with no window: the host shows "Open" and keeps looking.
    EXPECT_FALSE(host->embedded);
    EXPECT_TRUE(host->visible);
    host->showWindows = true;
    loop.RunFor(300);
    EXPECT_EQ(host->embedded, uint32_t(100000 + first));

    // The program's window goes: a press starts the program again and the old one ends.
    host->Vanish();
    EXPECT_FALSE(host->embedded);
    host->Press();
    const pid_t second = Pid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(host->embedded, uint32_t(100000 + second));
    player.reset();
    EXPECT_FALSE(Alive(second));
}

TEST_F(PlayerExternalWindowsTest, AProgramThatCannotStartLeavesTheHostShowingOpen)
{
    Play(Project("Z:\\no\\such\\program"));
    std::shared_ptr<CStandInHost> host = factory.last.lock();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->visible);
    EXPECT_FALSE(host->embedded);
    EXPECT_TRUE(Host()->RunningProcesses().empty());
}

TEST_F(PlayerExternalWindowsTest, PoliteCloseAsksTheWindowFirstAndEndsTheProgramWhenItStays)
{
    CProjectBuilder project = Project();
    CPageObject& tool = *project.Page().objects.back();
    tool.kindValues[kind_value::kExternalCloseOnHide] = 1;
    tool.kindValues[kind_value::kExternalPoliteClose] = 1;
    Play(project);
    std::shared_ptr<CStandInHost> host = factory.last.lock();
    const pid_t pid = Pid();
    ASSERT_GT(pid, 0);
    RunScript("Hide(\"Tool\")");
    EXPECT_EQ(host->closeRequests, 1);
    EXPECT_FALSE(Alive(pid));
}

TEST_F(PlayerExternalWindowsTest, WithoutHostWindowsThePlaceholderShowsOpenAndAPressStartsTheProgram)
{
    Play(Project(), false);
    loop.UpdateWindow();
    // "Open" in the button-face colour in the middle of the object.
    bool open = false;
    for (int y = 30; y < 60 && !open; ++y)
        for (int x = 30; x < 90 && !open; ++x)
            open = (window.Frame().pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_TRUE(open);
    EXPECT_EQ(Pid(), 0);
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("launch"); }));

    loop.InjectInput({SInputEvent::EKind::MouseDown, EMouseButton::Left, {60, 45}});
    loop.InjectInput({SInputEvent::EKind::MouseUp, EMouseButton::Left, {60, 45}});
    loop.RunFor(1);
    const pid_t pid = Pid();
    EXPECT_GT(pid, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "launch 1 Z:\\\\bin\\\\sleep | \"600\""), 1);
    player.reset();
    EXPECT_FALSE(Alive(pid));
}

} // namespace
} // namespace qlx
