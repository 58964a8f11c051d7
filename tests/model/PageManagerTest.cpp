/*
 * Checks how the page manager moves between pages and finds objects, how new objects get their
 * names and defaults, and how hiding an object reaches its timers, child windows and group
 * members. Everything is built in memory without a window. Pages joins a manager to a
 * RecordingRunner, which notes exit scripts and page releases instead of running them;
 * RecordingHooks does the same for window calls. The tests compare these notes as lists, so the
 * order of calls counts as well as their number.
 */
#include "model/ObjectCreation.h"
#include "model/PageManager.h"
#include "model/Project.h"
#include "writer/ProjectBuilder.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace qlx;

namespace {

struct RecordingRunner : IPageScriptRunner {
    std::vector<std::string> ran;       // owner names of exit scripts, in order
    std::vector<std::string> released;  // pages whose objects were released
    void RunPageScript(CScript& script, const std::string& ownerName) override
    {
        // The name handed over must be the one the script itself carries.
        EXPECT_EQ(script.ownerName, ownerName);
        ran.push_back(ownerName);
    }
    void ReleasePageObjects(CPage& page) override { released.push_back(page.name); }
};

// A manager with the named pages and a runner that records. The first page added is the current
// one until a test changes it. The manager holds a pointer to the runner member, so a Pages object
// must stay where it was made.
struct Pages {
    CPageManager manager;
    RecordingRunner runner;
    explicit Pages(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            manager.AddPage(name);
        manager.SetScriptRunner(&runner);
    }
    std::string Current() const { return manager.CurrentPage() ? manager.CurrentPage()->name : "(none)"; }
};

} // namespace

// A mode that leads to no other page still stores the current page as the last page, but runs no
// exit script: next on C leaves "C" as both. An unknown mode leaves the last page name alone.
TEST(PageManager, MoveTo)
{
    const struct {
        const char* name;
        int start;   // index of the current page
        int32_t mode;
        bool changed;
        const char* current;
        const char* lastPage;
        bool exitScriptRan;
    } cases[] = {
        {"next", 0, kMoveNext, true, "B", "A", true},
        {"next on the last page", 2, kMoveNext, false, "C", "C", false},
        {"previous on the first page", 0, kMovePrevious, false, "A", "A", false},
        {"previous", 1, kMovePrevious, true, "A", "B", true},
        {"first", 2, kMoveFirst, true, "A", "C", true},
        {"last", 0, kMoveLast, true, "C", "A", true},
        {"first onto itself", 0, kMoveFirst, false, "A", "A", false},
        {"unknown mode", 1, 7, false, "B", "", false},
    };
    for (const auto& c : cases) {
        Pages pages{"A", "B", "C"};
        // Sets the start page directly, which runs no exit script, releases nothing and leaves
        // lastPageName empty, so the counts below belong to MoveTo alone.
        pages.manager.SetCurrentPage(pages.manager.pages[size_t(c.start)].get());
        EXPECT_EQ(pages.manager.MoveTo(c.mode), c.changed) << c.name;
        EXPECT_EQ(pages.Current(), c.current) << c.name;
        EXPECT_EQ(pages.manager.lastPageName, c.lastPage) << c.name;
        EXPECT_EQ(pages.runner.ran.size(), c.exitScriptRan ? 1u : 0u) << c.name;
        // The current page's objects are released before anything else, whatever the outcome.
        EXPECT_EQ(pages.runner.released.size(), 1u) << c.name;
    }
}

// "TWO" without regard to case fits both the second and the third page, and the earlier one wins.
// LASTPAGE is a reserved target that stands for the remembered page; with none remembered yet it
// counts as not found.
TEST(PageManager, GoToPage)
{
    const struct {
        const char* name;
        const char* target;
        bool ignoreCase;
        bool found;
        const char* current;
    } cases[] = {
        {"exact", "Two", false, true, "Two"},
        {"wrong case without ignore case", "TWO", false, false, "one"},
        {"ignore case takes the first in list order", "TWO", true, true, "Two"},
        {"missing", "Three", true, false, "one"},
        {"LASTPAGE right after start", "LASTPAGE", false, false, "one"},
    };
    for (const auto& c : cases) {
        Pages pages{"one", "Two", "two"};
        EXPECT_EQ(pages.manager.GoToPage(c.target, c.ignoreCase), c.found) << c.name;
        EXPECT_EQ(pages.Current(), c.current) << c.name;
        EXPECT_EQ(pages.runner.ran.size(), c.found ? 1u : 0u) << c.name;
    }
}

// Unlike MoveTo onto the same page, a jump by name to the current page counts as leaving it. The
// three jumps leave "one", "one" and then "two", which is the order of the exit scripts. After the
// jump back, the last page is the one just left.
TEST(PageManager, GoingToTheCurrentPageByNameRunsItsExitScriptAndLastPageGoesBack)
{
    Pages pages{"one", "two"};
    EXPECT_TRUE(pages.manager.GoToPage("one", false));
    EXPECT_EQ(pages.runner.ran, (std::vector<std::string>{"one"}));
    EXPECT_TRUE(pages.manager.GoToPage("two", false));
    EXPECT_TRUE(pages.manager.GoToPage("LASTPAGE", false));
    EXPECT_EQ(pages.Current(), "one");
    EXPECT_EQ(pages.manager.lastPageName, "two");
    EXPECT_EQ(pages.runner.ran, (std::vector<std::string>{"one", "one", "two"}));
}

TEST(PageManager, LeavingAPageDropsItsDisplayCache)
{
    Pages pages{"one", "two"};
    // Any non-null pointer serves here, since only the presence of the cache is checked.
    pages.manager.pages[0]->displayCache = std::make_shared<int>(1);
    pages.manager.MoveTo(kMoveFirst);   // onto itself: kept
    EXPECT_NE(pages.manager.pages[0]->displayCache, nullptr);
    pages.manager.MoveTo(kMoveNext);
    EXPECT_EQ(pages.manager.pages[0]->displayCache, nullptr);
}

// A plain name is looked up on the current page only, here Intro. With "::" the part before it
// picks the page. Case is ignored in both parts, and the master pages also answer to their names
// without the number. An unknown page or an empty object name gives null.
TEST(PageManager, FindObjectByReference)
{
    CPageManager manager;
    manager.AddPage("Intro");
    manager.AddPage("Menu");
    CreateRectangle(*manager.pages[0], "box", {}, 0);
    CreateRectangle(*manager.pages[1], "Play", {}, 0);
    // The manager creates its master page and master layer itself, so they can be filled without
    // being added.
    CreateRectangle(*manager.masterLayer, "logo", {}, 0);
    CreateRectangle(*manager.masterPage, "back", {}, 0);
    const struct {
        const char* reference;
        const char* found;   // name of the page holding it, or null
    } cases[] = {
        {"box", "Intro"},
        {"BOX", "Intro"},
        {"Play", nullptr},               // not on the current page
        {"menu::PLAY", "Menu"},
        {"master layer::LOGO", "Master Layer 000"},
        {"Master Layer 000::logo", "Master Layer 000"},
        {"Master Page::back", "Master Page 000"},
        {"MASTER PAGE::back", "Master Page 000"},
        {"Nowhere::box", nullptr},
        {"Intro::", nullptr},
    };
    for (const auto& c : cases) {
        CPageObject* object = manager.FindObject(c.reference);
        if (!c.found) {
            EXPECT_EQ(object, nullptr) << c.reference;
            continue;
        }
        ASSERT_NE(object, nullptr) << c.reference;
        // The object does not say which page holds it, so the page is found by comparing
        // addresses. Each page has just one object, so the page name is enough to identify the
        // match.
        const CPage* page = nullptr;
        for (const CPage* p : {manager.pages[0].get(), manager.pages[1].get(), manager.masterPage.get(), manager.masterLayer.get()})
            for (const auto& o : p->objects)
                if (o.get() == object)
                    page = p;
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->name, c.found) << c.reference;
    }
}

// The reset reaches the current page and both masters, not the other pages. Page A is current
// because it was added first.
TEST(PageManager, ResetRuntimeStateClearsCurrentAndMasters)
{
    CPageManager manager;
    // Pages are held by pointer, so this reference stays valid when the next page is added.
    CPage& first = manager.AddPage("A");
    CPage& second = manager.AddPage("B");
    for (CPage* page : {&first, &second, manager.masterPage.get(), manager.masterLayer.get()}) {
        // Creating the object raises the page's objectCounter to 1, which gives the reset
        // something to clear.
        CPageObject& o = CreateHotSpot(*page, "", {});
        page->hoverObject = &o;
        page->captureObject = &o;
        page->pageValue1 = "kept?";
    }
    manager.ResetRuntimeState();
    for (CPage* page : {&first, manager.masterPage.get(), manager.masterLayer.get()}) {
        EXPECT_EQ(page->hoverObject, nullptr);
        EXPECT_EQ(page->captureObject, nullptr);
        EXPECT_EQ(page->objectCounter, 0);
        EXPECT_EQ(page->pageValue1, "");
    }
    EXPECT_EQ(second.objectCounter, 1);   // not current: untouched
}

// An empty name asks for the kind's default name. The first circle gets plain "Circle"; for the
// second that is taken and so is "Circle1", so it becomes "Circle2", and the next "Circle3".
TEST(ObjectCreation, UniqueNamesCountFromOne)
{
    CPage page;
    CreateRectangle(page, "Circle1", {}, 0);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(CreateCircle(page, "", {}, 0).name);
    EXPECT_EQ(names, (std::vector<std::string>{"Circle", "Circle2", "Circle3"}));
    EXPECT_EQ(CreateText(page, "circle", {}, "x").name, "circle");   // the check is exact
    // A requested name that is taken gets a number in the same way: 1 to 3 are in use, so 4 is
    // next.
    EXPECT_EQ(CreateText(page, "Circle", {}, "x").name, "Circle4");
    // The counter rises for every object, named by the caller or not: one rectangle, three circles
    // and two texts.
    EXPECT_EQ(page.objectCounter, 6);
    EXPECT_EQ(page.objects.back()->name, "Circle4");   // appended: drawn in front
}

TEST(ObjectCreation, DefaultsByKind)
{
    CPage page;
    // The ends may come in any order. The rect runs from the smaller to the larger coordinates,
    // with right and bottom one past the line: 50 + 1 and 40 + 1. As the rect loses the direction,
    // countValue 1 marks a line from bottom left to top right; the other diagonal gives 0
    // whichever end comes first.
    const CPageObject& rising = CreateLine(page, "", {50, 10}, {10, 40}, 0xFF);
    EXPECT_EQ(rising.rect, (CRect{10, 10, 51, 41}));
    EXPECT_EQ(rising.countValue, 1);
    EXPECT_EQ(CreateLine(page, "", {50, 40}, {10, 10}, 0).countValue, 0);
    EXPECT_EQ(CreateLine(page, "", {10, 10}, {50, 40}, 0).countValue, 0);

    const CPageObject& button = CreateTextButton(page, "", {5, 6}, "Go");
    EXPECT_EQ(button.name, "TextBTN");
    // Only a corner is given; the default size is 80 by 25, so 5 + 80 = 85 and 6 + 25 = 31.
    EXPECT_EQ(button.rect, (CRect{5, 6, 85, 31}));
    EXPECT_TRUE(button.clickable);
    EXPECT_EQ(button.colour1, 0xC0C0C0u);
    EXPECT_EQ(button.colour3, 0x800000u);
    EXPECT_EQ(button.hoverTextColour, 0xFFFFFFu);

    const CPageObject& script = CreateScript(page, "", {7, 8});
    EXPECT_EQ(script.text, "Any comments here");
    EXPECT_EQ(script.rect, (CRect{7, 8, 23, 24}));
    EXPECT_FALSE(script.clickable);

    EXPECT_TRUE(CreateHotSpot(page, "", {1, 2, 3, 4}).clickable);
    EXPECT_EQ(CreateParagraph(page, "", {}, "p").colour1, 0u);

    // Without a function to measure text, the rect has no size and only marks the position.
    const CPageObject& unmeasured = CreateText(page, "", {3, 4}, "Hi");
    EXPECT_EQ(unmeasured.rect, (CRect{3, 4, 3, 4}));
    EXPECT_EQ(unmeasured.colour2, 0x80u);
    EXPECT_EQ(unmeasured.colour3, 0xC0u);
    // With one, the size comes from its result: two characters of 10 give 3 + 20 = 23, and the
    // font's height of 20 gives 4 + 20 = 24.
    const CPageObject& measured = CreateText(page, "", {3, 4}, "Hi", [](const SLogFont& font, std::string_view text) {
        return CSize{int32_t(text.size()) * 10, font.height};
    });
    EXPECT_EQ(measured.rect, (CRect{3, 4, 23, 24}));
}

namespace {

// Turns each window call into a line of text, so that one list comparison checks calls, arguments
// and order together.
struct RecordingHooks : IObjectWindowHooks {
    std::vector<std::string> calls;
    void StopFade(CPageObject& o) override { calls.push_back("fade " + o.name); }
    void ShowChildWindows(CPageObject& o, bool visible) override { calls.push_back((visible ? "show " : "hide ") + o.name); }
    void SetTimer(int32_t id, int32_t period) override { calls.push_back("timer " + std::to_string(id) + " " + std::to_string(period)); }
    void KillTimer(int32_t id) override { calls.push_back("kill " + std::to_string(id)); }
    void RestartAnimation(CPageObject& o) override { calls.push_back("restart " + o.name); }
};

} // namespace

// Hiding hides the child windows, kills the timer and stops the fade, in that order; showing shows
// the windows first and then starts the timer. The timer differs by kind: the GIF is restarted
// under its timerId 12, the Effect uses timer 100 with countValue as its period, and the Timer
// object takes its id from value4 and its period from countValue.
TEST(SetHidden, TimersAndChildWindowsFollow)
{
    CPage page;
    CPageObject& gif = CreateRectangle(page, "gif", {}, 0);
    gif.kind = kKindAnimatedGif;
    gif.timerId = 12;
    CPageObject& effect = CreateRectangle(page, "fx", {}, 0);
    effect.kind = kKindEffect;
    effect.countValue = 40;
    CPageObject& timer = CreateRectangle(page, "tick", {}, 0);
    timer.kind = kKindTimerObject;
    timer.value4 = 1500;
    timer.countValue = 250;

    RecordingHooks hooks;
    for (CPageObject* o : {&gif, &effect, &timer}) {
        // The second argument decides whether hiddenAtStart changes along with hidden.
        o->SetHidden(true, false, &page, &hooks);
        o->SetHidden(false, true, &page, &hooks);
    }
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{
        "hide gif", "kill 12", "fade gif", "show gif", "restart gif",
        "hide fx", "kill 100", "fade fx", "show fx", "timer 100 40",
        "hide tick", "kill 1500", "fade tick", "show tick", "timer 1500 250"}));
    EXPECT_FALSE(timer.hidden);
    EXPECT_FALSE(timer.hiddenAtStart);

    // Without a window only the flags change.
    gif.SetHidden(true, true, &page, nullptr);
    EXPECT_TRUE(gif.hidden);
    EXPECT_TRUE(gif.hiddenAtStart);
}

// Members are found by name without regard to case, so "A" reaches a and "b" reaches B. The outer
// group lists itself and the inner one lists the outer, so the walk must not visit a group again;
// the name "missing" is passed over.
TEST(SetHidden, GroupsApplyToTheirMembersAndSurviveCycles)
{
    CPage page;
    CPageObject& a = CreateRectangle(page, "a", {}, 0);
    CPageObject& b = CreateRectangle(page, "B", {}, 0);
    CPageObject& outer = CreateRectangle(page, "outer", {}, 0);
    CPageObject& inner = CreateRectangle(page, "inner", {}, 0);
    outer.kind = kKindGroup;
    inner.kind = kKindGroup;
    outer.stringList = {"A", "inner", "outer", "missing"};
    inner.stringList = {"b", "OUTER"};
    outer.SetHidden(true, true, &page, nullptr);
    for (const CPageObject* o : {&a, &b, &outer, &inner}) {
        EXPECT_TRUE(o->hidden) << o->name;
        EXPECT_TRUE(o->hiddenAtStart) << o->name;
    }
    outer.SetHidden(false, false, &page, nullptr);
    // This call left the start state alone, so only the current one was undone.
    EXPECT_FALSE(b.hidden);
    EXPECT_TRUE(b.hiddenAtStart);
}

TEST(SetHidden, ALongChainOfGroupsNeedsLittleStack)
{
    CPage page;
    constexpr int kDepth = 4000;
    for (int i = 0; i < kDepth; ++i) {
        auto group = std::make_unique<CPageObject>();
        group->kind = kKindGroup;
        group->name = "g" + std::to_string(i);
        // Each group's sole member is the next group, and the last one points at the rectangle
        // g4000, so hiding g0 must pass through all 4000.
        group->stringList = {"g" + std::to_string(i + 1)};
        page.objects.push_back(std::move(group));
    }
    CPageObject& last = CreateRectangle(page, "g" + std::to_string(kDepth), {}, 0);
    // A thread with a small stack: a walk that recursed once per Group would overflow it.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 128 KB over 4000 groups is about 32 bytes for each, too little for a call frame per group.
    // pthreads are used because std::thread cannot set a stack size.
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the page travels as the void argument.
    auto run = [](void* argument) -> void* {
        CPage& p = *static_cast<CPage*>(argument);
        p.objects[0]->SetHidden(true, false, &p, nullptr);
        return nullptr;
    };
    // Stops the test on failure, because joining a thread that was never created is undefined.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &page), 0);
    // The thread works on this function's page, so it must have ended before the results are read
    // or the page goes away.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(last.hidden);
    // A group in the middle is checked too, as groups are hidden themselves and do not just pass
    // the state on.
    EXPECT_TRUE(page.objects[kDepth / 2]->hidden);
}
