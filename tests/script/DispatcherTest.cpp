/*
 * Checks what the runner does for each kind of command, from argument substitution and object
 * lookup to the effects on pages, timers, message boxes, the profile and the repainted area. A
 * script line goes through the runner, which prepares its arguments and calls the handler set for
 * its code; the fake host records what comes out as text calls, rectangles and boxes. Recordings,
 * variables, object states and timers last for a whole test, so tables clear what they compare,
 * and some rows build on the state left by the row before. Several tests set handlers of their own
 * to act in the middle of a run.
 */
#include "FakeScriptHost.h"

#include <atomic>
#include <new>
#include <string>

namespace qlx::test {
namespace {

class Dispatcher : public ScriptFixture {};

// The script calls itself before it counts back, so every d=d+1 happens on the way in and every
// back=back+1 on the way out. Equal counts show that the refused call at level 50 cut short none
// of the runs around it.
TEST_F(Dispatcher, RecursionStopsAtFiftyLevelsAndOuterRunsGoOn)
{
    CPageObject& self = AddObject(Intro(), "Self");
    SetObjectScript(self, "d=d+1\nRunScript(\"Self\")\nback=back+1");
    EXPECT_TRUE(Run("RunScript(\"Self\")"));
    EXPECT_EQ(Number("d"), 48) << "the outer run is level 1; levels 2 to 49 are the object's";
    EXPECT_EQ(Number("back"), 48);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Recursion in Script reached 50 levels."});
    EXPECT_EQ(runner.Depth(), 0);
}

// Memory that runs out all the same ends that run with the player's box; the player, and the
// run that called it, go on.
TEST_F(Dispatcher, OutOfMemoryEndsTheRunWithTheBox)
{
    // Throwing from a handler brings about the shortage at a known line, without using up any
    // memory.
    runner.SetHandler(kCmdPluginRun, [](SCommandContext&) -> ECommandResult { throw std::bad_alloc(); });
    CPageObject& greedy = AddObject(Intro(), "Greedy");
    SetObjectScript(greedy, "before=1\nPluginRun(\"a\", \"b\")\nafter=1");
    EXPECT_TRUE(Run("RunScript(\"Greedy\")\nouter=1"));
    EXPECT_EQ(Number("before"), 1);
    EXPECT_EQ(Number("after"), 0);
    EXPECT_EQ(Number("outer"), 1);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Out of memory."});
    EXPECT_FALSE(runner.ScriptRunning());
    // A further run must work, which shows that the exception left no abort request behind.
    EXPECT_TRUE(Run("x=2"));
    EXPECT_EQ(Number("x"), 2);
}

// The real-time bound raises the stop flag from another thread; a loop that never waits ends at
// its next line.
TEST_F(Dispatcher, TheStopFlagAbortsALoopThatNeverWaits)
{
    // Atomic, because in real use another thread writes the flag while the runner reads it.
    std::atomic<bool> stop{false};
    runner.SetStopFlag(&stop);
    // Raising the flag from inside the script makes the moment exact: it is seen before the next
    // n=n+1, so n stays at 1000.
    runner.SetHandler(kCmdPluginRun, [&stop](SCommandContext&) {
        stop = true;
        return ECommandResult::Continue;
    });
    EXPECT_FALSE(Run("n=0\nFor i=1 To 2000000000\nn=n+1\nIf (n=1000)\nPluginRun(\"a\", \"b\")\nEnd\nNext i"));
    EXPECT_EQ(Number("n"), 1000);
    EXPECT_TRUE(runner.AbortRequested());
    // The runner belongs to the fixture and outlives this local flag, so it must not keep the
    // pointer.
    runner.SetStopFlag(nullptr);
}

TEST_F(Dispatcher, RunsAreRefusedWithoutAPageOrAfterAnAbort)
{
    // An abort is a lasting state: it refuses runs started later as well, until ClearAbortRequest.
    runner.AbortScripts();
    EXPECT_FALSE(Run("x=1"));
    runner.ClearAbortRequest();
    EXPECT_TRUE(Run("x=1"));
    EXPECT_EQ(Number("x"), 1);

    CScript empty;
    // A script without lines counts as a failed run, the same result as a refused one.
    EXPECT_FALSE(runner.RunScript(empty));

    host.pages.DeleteAllPages();
    EXPECT_FALSE(Run("y=1"));
    EXPECT_EQ(Number("y"), 0);
}

TEST_F(Dispatcher, ArgumentSubstitution)
{
    evaluator.SetText("name$", "Pic");
    // The evaluator stores array texts with "$" before the bracket. Both A$[i] and A[i]$ have to
    // be turned into this form, with i replaced by 2, to find the value.
    evaluator.SetText("A$[2]", "two");
    evaluator.SetNumber("i", 2);
    struct SCase {
        const char* argument;
        const char* result;
    };
    // Trimming serves the lookup only. When no variable is found the argument comes back as
    // written, so " missing$ " keeps its blanks.
    const SCase cases[] = {
        {"name$", "Pic"},
        {"  name$ ", "Pic"},                 // looked up trimmed
        {"A$[i]", "two"},                    // array names are normalised
        {"A[i]$", "two"},
        {"missing$", "missing$"},            // no such variable: unchanged
        {" missing$ ", " missing$ "},
        {"$name", "$name"},                  // "$" must follow the first character
        {"Picture", "Picture"},
        {"name$ and more", "name$ and more"}, // no substitution inside longer texts
    };
    for (const SCase& c : cases)
        EXPECT_EQ(runner.SubstituteArgument(c.argument), c.result) << c.argument;
}

TEST_F(Dispatcher, ObjectLookUp)
{
    CPageObject& pic2 = AddObject(Intro(), "Pic2");
    CPageObject& grid = AddObject(Intro(), "Grid");
    CPageObject& grid1 = AddObject(Intro(), "Grid1");
    CPageObject& mainPic = AddObject(MainPage(), "Pic");
    CPageObject& logo = AddObject(*host.pages.masterLayer, "Logo");
    CPageObject& badge = AddObject(*host.pages.masterPage, "Badge");
    CPageObject& clockOnMaster = AddObject(*host.pages.masterPage, "CBK_Time24");
    // A second object of the same name on the page itself. A lookup that tried the page before the
    // masters would return this one and fail.
    AddObject(Intro(), "CBK_Time24");
    CPageObject& clockOnPage = AddObject(Intro(), "CBK_Hour");
    // The index is cut and not rounded: 2.7 gives Pic2, where rounding would look for Pic3.
    evaluator.SetNumber("k", 2.7);
    evaluator.SetText("which$", "Pic2");

    struct SCase {
        const char* name;
        // With true the index becomes part of the name, so Pic[2] is Pic2. With false the last
        // bracket is a cell reference and is dropped, and only brackets before it are joined to
        // the name: Grid[1][2] is Grid1. A name without brackets finds nothing then, though an
        // object Grid exists.
        bool expand;
        const CPageObject* found;
    };
    const SCase cases[] = {
        {"Pic2", true, &pic2},
        {"pic2", true, nullptr},                    // object names are exact-case
        {"Pic[2]", true, &pic2},
        {"Pic[k]", true, &pic2},                    // index from a variable, truncated
        {"Pic[2.9]", true, &pic2},
        {"Main::Pic", true, &mainPic},
        {"mAIN::Pic", true, &mainPic},              // page names ignore case
        {"Nowhere::Pic", true, nullptr},
        {"Master Layer::Logo", true, &logo},
        {"Master Page::Badge", true, &badge},
        {"CBK_Time24", true, &clockOnMaster},       // the masters come first
        {"CBK_Hour", true, &clockOnPage},
        {"Grid[2,3]", false, &grid},                // cell references name the matrix
        {"Grid[1][2]", false, &grid1},
        {"Grid", false, nullptr},
        {"which$", true, nullptr},                  // substitution is the caller's work
    };
    for (const SCase& c : cases)
        EXPECT_EQ(runner.FindObject(c.name, c.expand), c.found) << c.name;
}

TEST_F(Dispatcher, HideShowInvertCollectTheDirtyRectangle)
{
    CPageObject& pic = AddObject(Intro(), "Pic", SRect{10, 20, 110, 70});
    struct SCase {
        const char* script;
        bool hidden;
        SRect repainted;
    };
    // The rows run in order on one object: Hide hides it, Show brings it back, and the two Inverts
    // hide and show it again. For Hide, 10,20,110,70 grown by 2 is 8,18,112,72, and the run's 1
    // makes it 7,17,113,73.
    const SCase cases[] = {
        // Hide and Invert add the rectangle grown by 2, Show as it is; the run grows it by 1.
        {"Hide(\"Pic\")", true, SRect{7, 17, 113, 73}},
        {"Show(\"Pic\")", false, SRect{9, 19, 111, 71}},
        {"Invert(\"Pic\")", true, SRect{7, 17, 113, 73}},
        {"Invert(\"Pic\")", false, SRect{7, 17, 113, 73}},
        {"Hide(\"Nothing\")\nx=1", false, SRect{}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.script);
        host.invalidated.clear();
        EXPECT_TRUE(Run(c.script));
        EXPECT_EQ(pic.hidden, c.hidden);
        // An empty rectangle in a row means that nothing may be repainted at all, as when the
        // named object does not exist.
        if (c.repainted.IsEmpty())
            EXPECT_TRUE(host.invalidated.empty());
        else
            EXPECT_EQ(host.invalidated, (std::vector<SRect>{c.repainted}));
    }
}

TEST_F(Dispatcher, VisibilityActsOnTheNamedPage)
{
    // A group hides its members on the object's page, which the page prefix selects.
    CPageObject& member = AddObject(MainPage(), "Pic");
    // An object of the same name on the other page. Hiding the group must leave it visible, which
    // shows that members are looked up on the group's page.
    AddObject(Intro(), "Pic");
    CPageObject& group = AddObject(MainPage(), "Set", SRect{0, 0, 5, 5}, kKindGroup);
    group.stringList = {"Pic"};
    EXPECT_TRUE(Run("Hide(\"main::Set\")"));
    EXPECT_TRUE(group.hidden);
    EXPECT_TRUE(member.hidden);
    EXPECT_FALSE(Intro().FindObject("Pic", false)->hidden);

    CPageObject& box = AddObject(Intro(), "Box", SRect{0, 0, 50, 20}, kKindEditBox);
    // The first Show only makes the box visible. The second finds it visible already, and that is
    // when it gets the focus.
    box.hidden = true;
    EXPECT_TRUE(Run("Show(\"Box\")"));
    EXPECT_TRUE(host.calls.empty()) << "showing a hidden edit box does not focus it";
    EXPECT_TRUE(Run("Show(\"Box\")"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"Focus Box"});
}

TEST_F(Dispatcher, PageCommands)
{
    // The text that <File> stands for in an argument.
    host.lastFile = "Main";
    struct SCase {
        const char* script;
        std::vector<std::string> calls;
    };
    // The recorded call holds a number and then a page name. The four relative commands send 0 to
    // 3 with an empty name, hence the blank at the end; a page given by name sends -1. An empty
    // name makes no call, and the run still succeeds.
    const SCase cases[] = {
        {"FirstPage()", {"ChangePage 0 "}},
        {"LastPage()", {"ChangePage 1 "}},
        {"PrevPage()", {"ChangePage 2 "}},
        {"NextPage()", {"ChangePage 3 "}},
        {"Page(\"Main\")", {"ChangePage -1 Main"}},
        {"Page(\"<File>\")", {"ChangePage -1 Main"}},
        {"Page(\"\")", {}},
        {"Exit()", {"Close"}},
        {"Minimize()\nMaximize()\nRestore()", {"SystemCommand 0", "SystemCommand 1", "SystemCommand 2"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.script);
        host.calls.clear();
        EXPECT_TRUE(Run(c.script));
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(Dispatcher, PageStopsTimersAndEndsWaitingRuns)
{
    CPageObject& button = AddObject(Intro(), "Go");
    SetObjectScript(button, "Page(\"Main\")");
    // The page timer is timer 0 and timerA is 1001, which is why both numbers appear among the
    // stopped timers below.
    EXPECT_TRUE(Run("PageTimer(\"5000\",\"Main\")\nScriptTimer(\"timerA=Go\",\"100\")"));
    EXPECT_EQ(runner.PageTimerAction(), CScriptRunner::kTimerGoToPage);

    // A click during the pause changes the page: the pausing run ends there.
    host.calls.clear();
    // The host pumps while Pause waits, so this runs the button's script inside the waiting run.
    // The check for the first pump keeps it from being started again.
    host.onPump = [&](int pump) {
        if (pump == 1)
            runner.RunTimerScript(1001);
    };
    EXPECT_FALSE(Run("Pause(\"500\")\nafter=1"));
    EXPECT_EQ(Number("after"), 0);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"KillTimer 1001", "KillTimer 0", "ChangePage -1 Main"}));
    EXPECT_EQ(runner.PageTimerAction(), CScriptRunner::kTimerNothing);
    EXPECT_EQ(host.pages.CurrentPage(), &MainPage());
}

TEST_F(Dispatcher, PageAndExitTimers)
{
    evaluator.SetNumber("t", 100);
    evaluator.SetText("dest$", "Main");
    struct SCase {
        const char* script;
        std::vector<std::string> calls;
        int32_t action;
        const char* target;
    };
    // The rows share one timer. The first finds none running and only sets it; the later ones stop
    // the old one first, and t*2 gives 200. ExitTimer with 0 leaves no timer running, so the last
    // row has nothing to stop. ExitTimer also empties the target left by PageTimer.
    const SCase cases[] = {
        {"PageTimer(\"500\",\"dest$\")", {"SetTimer 0 500"}, CScriptRunner::kTimerGoToPage, "Main"},
        {"PageTimer(\"t*2\",\"IF_IDLE\")", {"KillTimer 0", "SetTimer 0 200"}, CScriptRunner::kTimerGoToPage, "IF_IDLE"},
        {"ExitTimer(\"1500\")", {"KillTimer 0", "SetTimer 0 1500"}, CScriptRunner::kTimerExit, ""},
        // A delay below 1 only stops the timer.
        {"ExitTimer(\"0\")", {"KillTimer 0"}, CScriptRunner::kTimerExit, ""},
        {"ExitTimer(\"\")", {}, CScriptRunner::kTimerExit, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.script);
        host.calls.clear();
        EXPECT_TRUE(Run(c.script));
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(runner.PageTimerAction(), c.action);
        EXPECT_EQ(runner.PageTimerTarget(), c.target);
    }
}

TEST_F(Dispatcher, ScriptTimersPickTheirTimerAndRunOnce)
{
    evaluator.SetNumber("d", 75);
    struct SCase {
        const char* first;
        const char* delay;
        uint32_t timer;
        uint32_t period;
        const char* object;
    };
    // The part before "=" picks the timer: a letter or number counts from 1000, so B and 2 are
    // both 1002 and 1000 is 2000. Number 0, another word or no prefix at all falls back to timer
    // 4. A negative delay becomes 0, and with nothing before "=" the whole text is taken as the
    // object's name.
    const SCase cases[] = {
        {"timerB=Blink", "250", 1002, 250, "Blink"},
        {"timer2=Blink", "250", 1002, 250, "Blink"},
        {"TIMERa=Blink", "10", 1001, 10, "Blink"},
        {"timer1000=Blink", "d", 2000, 75, "Blink"},
        {"timer0=Blink", "10", 4, 10, "Blink"},
        {"later=Blink", "10", 4, 10, "Blink"},
        {"Blink", "-5", 4, 0, "Blink"},
        {"=Blink", "10", 4, 10, "=Blink"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.first);
        host.timers.clear();
        EXPECT_TRUE(Run(std::string("ScriptTimer(\"") + c.first + "\",\"" + c.delay + "\")"));
        EXPECT_EQ(host.timers, (std::map<uint32_t, uint32_t>{{c.timer, c.period}}));
        EXPECT_EQ(runner.ScriptTimerObject(c.timer), c.object);
    }

    CPageObject& blink = AddObject(Intro(), "Blink");
    SetObjectScript(blink, "n=n+1\nw$=currentobject()");
    host.timers.clear();
    EXPECT_TRUE(Run("ScriptTimer(\"timerB=Blink\",\"250\")"));
    // Called directly, in place of a tick of the timer. The script runs as the object's own, so
    // currentobject() gives Blink.
    EXPECT_TRUE(runner.RunTimerScript(1002));
    EXPECT_EQ(Number("n"), 1);
    EXPECT_EQ(Text("w$"), "Blink");
    EXPECT_TRUE(host.timers.empty()) << "a script timer runs once";
    // Nothing was ever assigned to 1003, so there is no script to run and the call reports that.
    EXPECT_FALSE(runner.RunTimerScript(1003)) << "empty slot";
}

TEST_F(Dispatcher, MessageAppendsTheValueOfItsSecondArgument)
{
    evaluator.SetText("greeting$", "hello");
    struct SCase {
        double n;
        const char* script;
        const char* text;
    };
    // An expression is shown with its text and value, and a whole number carries a trailing blank,
    // so 2*2 gives "4 ". A text variable shows its value alone. An empty second argument adds
    // neither a line break nor a value.
    const SCase cases[] = {
        {1.25, "Message(\"Total\",\"n*2\")", "Total\nn*2 : 2.5"},
        {2, "Message(\"Total\",\"n*2\")", "Total\nn*2 : 4 "},
        {0, "Message(\"Total\",\"greeting$\")", "Total\nhello"},
        {0, "Message(\"greeting$\",\"\")", "hello"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.script);
        host.boxes.clear();
        evaluator.SetNumber("n", c.n);
        EXPECT_TRUE(Run(c.script));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.text);
        EXPECT_EQ(host.boxes[0].caption, "Quiz");
        EXPECT_EQ(host.boxes[0].icon, EMessageBoxIcon::Exclamation);
        EXPECT_EQ(host.boxes[0].buttons, EMessageBoxButtons::Ok);
    }
}

TEST_F(Dispatcher, MessageExFlagsTimeOutAndResult)
{
    // An object with the same name as the result variable; the command writes the result into its
    // text as well.
    CPageObject& shown = AddObject(*host.pages.masterPage, "CBK_MsgEx");
    evaluator.SetNumber("wait", 1500);
    struct SCase {
        const char* second;
        std::deque<int> answers;
        const char* text;
        EMessageBoxButtons buttons;
        EMessageBoxIcon icon;
        uint32_t timeout;
        double result;
    };
    // The second argument holds text, flags and time-out, and the last two may be left out. Quotes
    // keep a comma inside the text, as in "One, two". The time-out may be a variable: wait gives
    // 1500. Without a queued answer, a box with no time-out returns 1 and one with a time-out
    // returns -1.
    const SCase cases[] = {
        {"Sure?,36,0", {kIdNo}, "Sure?", EMessageBoxButtons::YesNo, EMessageBoxIcon::Question, 0, 7},
        {"Sure?,36,0", {kIdYes}, "Sure?", EMessageBoxButtons::YesNo, EMessageBoxIcon::Question, 0, 6},
        {"\"One, two\",1,0", {kIdCancel}, "One, two", EMessageBoxButtons::OkCancel, EMessageBoxIcon::None, 0, 2},
        {"Plain", {}, "Plain", EMessageBoxButtons::Ok, EMessageBoxIcon::None, 0, 1},
        // The box closes by itself: -1.
        {"Wait,64,wait", {}, "Wait", EMessageBoxButtons::Ok, EMessageBoxIcon::Information, 1500, -1},
        // A result outside the known buttons is -1 too.
        {"Odd,0,0", {99}, "Odd", EMessageBoxButtons::Ok, EMessageBoxIcon::None, 0, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.second);
        host.boxes.clear();
        // Replaced for each row, so an answer that was not used can't reach the next box.
        host.answers = c.answers;
        EXPECT_TRUE(Run(std::string("MessageEx(\"Title\",\"") + c.second + "\")"));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].caption, "Title");
        EXPECT_EQ(host.boxes[0].text, c.text);
        EXPECT_EQ(host.boxes[0].buttons, c.buttons);
        EXPECT_EQ(host.boxes[0].icon, c.icon);
        EXPECT_EQ(host.boxes[0].timeoutMs, c.timeout);
        EXPECT_EQ(Number("CBK_MsgEx"), c.result);
        EXPECT_EQ(shown.text, CScriptRunner::FormatValue(c.result));
    }
}

TEST_F(Dispatcher, DisplayValueSetsTheTextAndRepaintsAtOnce)
{
    CPageObject& score = AddObject(Intro(), "Score", SRect{10, 20, 110, 70});
    CPageObject& box = AddObject(Intro(), "Entry", SRect{0, 0, 40, 10}, kKindEditBox);
    evaluator.SetNumber("n", 3);
    evaluator.SetText("who$", "Ann");
    // The last command names an object that does not exist; it is passed over and the run still
    // succeeds.
    EXPECT_TRUE(Run("DisplayValue(\"Score\",\"n*2\")\nDisplayValue(\"Entry\",\"who$\")\nDisplayValue(\"No\",\"1\")"));
    EXPECT_EQ(score.text, "6");
    EXPECT_EQ(box.text, "Ann");
    // Only the edit box has its window text set; the other object is just repainted.
    EXPECT_EQ(host.calls, std::vector<std::string>{"WindowText Entry Ann"});
    // Each rectangle is widened by 200 on the right, 110 to 310 and 40 to 240. There are two
    // entries and not one joined area, because each command repaints at once and leaves nothing
    // for the end of the run.
    EXPECT_EQ(host.invalidated, (std::vector<SRect>{SRect{10, 20, 310, 70}, SRect{0, 0, 240, 10}}));

    evaluator.SetNumber("n", 1.25);
    EXPECT_TRUE(Run("DisplayValue(\"Score\",\"n\")"));
    EXPECT_EQ(score.text, "1.25");
}

TEST_F(Dispatcher, ReturnRepaintsWhatTheRunChangedAndFails)
{
    AddObject(Intro(), "Pic", SRect{10, 20, 110, 70});
    EXPECT_FALSE(Run("Show(\"Pic\")\nReturn()\nx=1"));
    EXPECT_EQ(Number("x"), 0);
    // A run that ends normally would grow this rectangle by 1 on each side; Return takes another
    // way out and passes it on as it is.
    EXPECT_EQ(host.invalidated, (std::vector<SRect>{SRect{10, 20, 110, 70}})) << "not enlarged";
    EXPECT_FALSE(runner.ScriptRunning());

    // A caller of a script that returns goes on.
    CPageObject& callee = AddObject(Intro(), "Callee");
    // The failed result of the called script stays inside RunScript, so the outer run goes on and
    // returns true.
    SetObjectScript(callee, "Return()\nin=1");
    EXPECT_TRUE(Run("RunScript(\"Callee\")\nout=1"));
    EXPECT_EQ(Number("in"), 0);
    EXPECT_EQ(Number("out"), 1);
}

TEST_F(Dispatcher, RefreshRepaintsAndPumps)
{
    AddObject(Intro(), "Pic", SRect{10, 20, 110, 70});
    EXPECT_TRUE(Run("Hide(\"Pic\")\nRefresh(\"\")"));
    EXPECT_EQ(host.pumps, 1);
    // Asserted first, because reading element 0 of an empty vector is undefined.
    ASSERT_FALSE(host.invalidated.empty());
    EXPECT_EQ(host.invalidated[0], (SRect{7, 17, 113, 73})) << "the dirty rectangle grown by 1";

    EXPECT_TRUE(Run("Refresh(\"Forced\")"));
    // With "Forced" the whole window is repainted, even though the script changed nothing.
    EXPECT_EQ(host.invalidateAll, 1);

    // Refresh is a place where a quit is noticed: the run fails there and x=1 is not reached.
    host.quit = true;
    EXPECT_FALSE(Run("Refresh(\"\")\nx=1"));
    EXPECT_EQ(Number("x"), 0);
}

TEST_F(Dispatcher, PauseWaitsForMoreThanItsTime)
{
    host.tick = 1000;
    EXPECT_TRUE(Run("Pause(\"250\")\nx=1"));
    EXPECT_EQ(Number("x"), 1);
    // The wait lasts while the elapsed time is at most 250, so it ends at 251.
    EXPECT_EQ(host.tick - 1000, 251u) << "the first tick past the time";

    // Waits cross the wrap of the tick count.
    host.tick = 0xFFFFFF00u;
    EXPECT_TRUE(Run("Pause(\"500\")"));
    EXPECT_EQ(uint32_t(host.tick - 0xFFFFFF00u), 501u);

    // Every pump raises the abort, so the wait must give up instead of running its full time.
    host.onPump = [this](int) { runner.AbortScripts(); };
    EXPECT_FALSE(Run("Pause(\"1000\")"));
}

TEST_F(Dispatcher, RunScriptCodeCompilesAndRunsText)
{
    evaluator.SetText("code$", "a=a+1\nb=2");
    // The second argument decides whether compile errors are shown: "1" reports them and "0" keeps
    // quiet. Text that does not compile never fails the calling run.
    EXPECT_TRUE(Run("RunScriptCode(\"code$\",\"0\")\nRunScriptCode(\"Bogus(\",\"1\")"));
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Number("b"), 2);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Unknown function bogus\nBogus("});
    host.messages.clear();
    EXPECT_TRUE(Run("RunScriptCode(\"Bogus(\",\"0\")"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Dispatcher, SetProjectParamChangesTheBackground)
{
    std::string loaded;
    // Stands in for reading a file: it notes the page and path it was given and reports success.
    runner.SetBackgroundPictureLoader([&](CPage& page, const std::string& path) {
        loaded = page.name + " " + path;
        return true;
    });
    evaluator.SetNumber("r", 128);
    evaluator.SetText("CBK_SelColor", "1,2,3");
    // Gives the page a picture to lose, so that the empty IMAGE at the end has a visible effect.
    Intro().hasPicture = true;
    Intro().picture.width = 1;

    // Each part of the colour is evaluated, so r gives 128. In the next call one text variable
    // supplies all three parts.
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"COLOR=255,0,r\")"));
    EXPECT_EQ(Intro().backgroundColour, MakeColor(255, 0, 128));
    EXPECT_TRUE(Run("SetProjectParam(\"MASTERPAGEBG\",\"COLOR=CBK_SelColor\")"));
    EXPECT_EQ(host.pages.masterPage->backgroundColour, MakeColor(1, 2, 3));
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"DISPLAY=tile\")"));
    EXPECT_TRUE(Intro().tilePicture);
    // STRETCH leaves the tiling as it was; Normal is what turns it off.
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"DISPLAY=STRETCH\")"));
    EXPECT_TRUE(Intro().tilePicture);
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"DISPLAY=Normal\")"));
    EXPECT_FALSE(Intro().tilePicture);
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"FROMMASTER=1\")"));
    EXPECT_TRUE(Intro().masterBackground);
    // The value "yes" does not count as 1 and switches the setting off.
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"FROMMASTER=yes\")"));
    EXPECT_FALSE(Intro().masterBackground);
    // The blanks around the path are removed and <SrcDir> becomes the project's folder before the
    // loader is called.
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"IMAGE= <SrcDir>\\bg.jpg \")"));
    EXPECT_EQ(loaded, "Intro C:\\Game\\bg.jpg");
    EXPECT_TRUE(Run("SetProjectParam(\"PAGEBG\",\"IMAGE=\")"));
    EXPECT_FALSE(Intro().hasPicture);
    EXPECT_TRUE(Intro().picture.Empty());
    // Nine accepted calls give nine full repaints, the STRETCH call included although it changed
    // nothing.
    EXPECT_EQ(host.invalidateAll, 9);

    // An unknown target or an unknown key is ignored without an error and without a repaint.
    EXPECT_TRUE(Run("SetProjectParam(\"OTHER\",\"COLOR=1,1,1\")\nSetProjectParam(\"PAGEBG\",\"SIZE=1\")"));
    EXPECT_EQ(host.invalidateAll, 9);
}

TEST_F(Dispatcher, SaveAndLoadVariablesThroughTheProfile)
{
    evaluator.SetNumber("n", 42.9);
    evaluator.SetText("name$", "Ann");
    evaluator.SetNumber("i", 2);
    // Numbers are stored cut to whole ones: 42.9 becomes 42, and n+1 is 43.9 and becomes 43. An
    // empty key is stored under Default, and an empty value writes nothing, so the read below gets
    // its own default back.
    EXPECT_TRUE(Run("SaveVariable(\"Score\",\"n\")\nSaveVariable(\"Who\",\"name$\")\nSaveVariable(\"\",\"n+1\")\n"
                    "SaveVariable(\"Empty\",\"\")"));
    EXPECT_EQ(host.Profile().GetProfileInt("Quiz", "Score", -1), 42);
    EXPECT_EQ(host.Profile().GetProfileString("Quiz", "Who", "?"), "Ann");
    EXPECT_EQ(host.Profile().GetProfileInt("Quiz", "Default", -1), 43);
    EXPECT_EQ(host.Profile().GetProfileString("Quiz", "Empty", "none"), "none");

    // The "$" in the target's name decides whether text or a number is loaded. A[i]$ is normalised
    // as in arguments, so the text lands in A$[2].
    EXPECT_TRUE(Run("LoadVariable(\"Score\",\"m\")\nLoadVariable(\"Who\",\"who$\")\nLoadVariable(\"Who\",\"A[i]$\")\n"
                    "LoadVariable(\"Missing\",\"zero\")\nLoadVariable(\"Missing\",\"blank$\")"));
    EXPECT_EQ(Number("m"), 42);
    EXPECT_EQ(Text("who$"), "Ann");
    EXPECT_EQ(Text("A$[2]"), "Ann");
    // Starts at a value the load can't produce, so that a 0 must have come from the variable.
    double zero = -1;
    EXPECT_TRUE(evaluator.GetNumber("zero", zero)) << "a missing key still creates the variable";
    EXPECT_EQ(zero, 0);
    std::string blank = "?";
    EXPECT_TRUE(evaluator.GetText("blank$", blank));
    EXPECT_EQ(blank, "");
}

TEST_F(Dispatcher, RunQxdLoadsInThisWindowOrStartsANewOne)
{
    // With NEW_WINDOW the project goes to a new window together with the whole option text, and
    // this run carries on.
    EXPECT_TRUE(Run("RunQXD(\"<SrcDir>\\b.qxd\",\"NEW_WINDOW,Intro\")\nafter=1"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"LaunchNewWindow C:\\Game\\b.qxd NEW_WINDOW,Intro"});
    EXPECT_EQ(Number("after"), 1);

    host.calls.clear();
    CScriptParser::Compile(Intro().exitScript, "left$=currentobject()", false, nullptr);
    // Without NEW_WINDOW nothing is loaded during the run. The project is noted as pending, a
    // timer is set, and the abort brings the running scripts to an end first.
    EXPECT_FALSE(Run("RunQXD(\"b.qxd\",\"Start\")\nafter=2"));
    EXPECT_EQ(Number("after"), 1) << "the abort ends the run";
    EXPECT_EQ(Text("left$"), "Intro") << "the exit script ran as the page's";
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SetPendingProject b.qxd Start", "SetTimer 999 100"}));
    EXPECT_TRUE(runner.AbortRequested());
    EXPECT_FALSE(runner.ScriptRunning());
}

TEST_F(Dispatcher, CommandsWithoutHandlersDoNothing)
{
    // The commands that this player accepts and ignores.
    const char* inert[] = {
        "WavePlay", "WaveStop", "AudioOpen", "AudioPlay", "AudioStop", "AudioPause", "CDPlay", "CDStop",
        "CDPause", "CDTrack", "CDForward", "CDBackward", "CDPlayPause", "MidiPlay", "MidiStop", "PlaySound",
        "ModOpen", "ModPlay", "ModStop", "VolumeUp", "VolumeDown", "InstallTTS", "InitTTS", "Say",
        "SpeakText", "StopTTS", "PauseTTS", "ResumeTTS", "PitchTTS", "SpeedTTS", "SongListReset",
        "SongListAdd", "SongListPlay", "SongListNext", "SongListPrev", "SongListLoad", "SongListRND",
        "ViewImage", "SongListEdit", "ReplaceImage", "PluginSet", "PluginGet", "PluginRun", "WhichCDTrack",
        "CDSkipForward", "CDSkipBackward", "AudioRewind", "AudioVisualizationType", "AudioVisualizationColor",
        "SongListDel", "SongListSave", "StopSound", "FMODConfig", "BackgroundPlay", "BackgroundStop",
        "BackgroundPause", "SongListTime", "SetImageOrigin", "ResizeImage", "RotateImageRel", "RotateImageTo",
        "RestoreImage", "ScrollImageView", "ZoomImageView", "UseImageBkgColor", "SetImageBkgColor",
    };
    // Guards the count that the check of done relies on further down.
    EXPECT_EQ(std::size(inert), 66u);
    CPageObject& pic = AddObject(Intro(), "Pic");
    evaluator.SetNumber("done", 0);
    for (const char* name : inert) {
        SCOPED_TRACE(name);
        const SCommandInfo* command = FindCommand(name);
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(runner.HasHandler(command->code));
        // Every command gets two arguments here, also those that take fewer. The line after it
        // must run as well, so done grows by 1 for each name.
        EXPECT_TRUE(Run(std::string(name) + "(\"Pic\",\"1\")\ndone=done+1"));
    }
    EXPECT_EQ(Number("done"), 66);
    // The one variable is done itself, so no command created another.
    EXPECT_EQ(evaluator.Variables().size(), 1u);
    EXPECT_EQ(pic.text, "");
    EXPECT_FALSE(pic.hidden);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.invalidated.empty());
}

TEST_F(Dispatcher, RegisteredHandlersGetPreparedArguments)
{
    CPageObject& pic = AddObject(MainPage(), "Pic3");
    evaluator.SetText("target$", "Main::Pic[n]");
    evaluator.SetNumber("n", 3);
    std::vector<std::string> seen;
    // The handler receives its first argument with the variable replaced, and the object and page
    // already looked up. The index in the text stays as written, while the lookup used n=3 to
    // reach Pic3.
    runner.SetHandler(kCmdVideoPlay, [&](SCommandContext& c) {
        seen.push_back(c.first + "|" + (c.object ? c.object->name : "-") + "|" + (c.page ? c.page->name : "-"));
        EXPECT_EQ(c.object, &pic);
        return ECommandResult::Continue;
    });
    EXPECT_TRUE(runner.HasHandler(kCmdVideoPlay));
    EXPECT_TRUE(Run("VideoPlay(\"target$\")"));
    EXPECT_EQ(seen, std::vector<std::string>{"Main::Pic[n]|Pic3|Main"});

    // Setting a null handler removes the entry. It also drops the lambda before the locals it
    // refers to go away.
    runner.SetHandler(kCmdVideoPlay, nullptr);
    EXPECT_FALSE(runner.HasHandler(kCmdVideoPlay));
}

TEST_F(Dispatcher, ARunWhoseLinesAreReplacedEnds)
{
    CScript script = Compile("Say(\"x\")\na=1");
    // Compiles new lines into the script that is running. The runner must notice this and stop:
    // going on would mean using lines that are gone, or starting in the middle of the new ones.
    runner.SetHandler(kCmdSay, [&](SCommandContext&) {
        CScriptParser::Compile(script, "b=1\nb=2", false, nullptr);
        return ECommandResult::Continue;
    });
    // The run counts as successful, though neither the rest of the old lines nor any of the new
    // ones were run.
    EXPECT_TRUE(runner.RunScript(script));
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
}

TEST_F(Dispatcher, CurrentObjectFollowsNestedRuns)
{
    CPageObject& inner = AddObject(Intro(), "Inner");
    SetObjectScript(inner, "in$=currentobject()");
    CScript script = Compile("a$=currentobject()\nRunScript(\"Inner\")\nb$=currentobject()\n"
                             "For i=1 To 1\nloop$=currentobject()\nNext i\nc$=currentobject()");
    // Set by hand, because a script compiled from plain text belongs to no object.
    script.ownerName = "Outer";
    EXPECT_TRUE(runner.RunScript(script));
    EXPECT_EQ(Text("a$"), "Outer");
    EXPECT_EQ(Text("in$"), "Inner");
    // The owner must be put back after the nested run and again after the loop, or b$ and c$ would
    // hold the wrong name.
    EXPECT_EQ(Text("b$"), "Outer");
    EXPECT_EQ(Text("loop$"), "") << "loop bodies have no owner";
    EXPECT_EQ(Text("c$"), "Outer");
    EXPECT_EQ(runner.CurrentScript(), nullptr);
}

} // namespace
} // namespace qlx::test
