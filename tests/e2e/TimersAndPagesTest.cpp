// Timers fire in virtual time, pages change with their exit and start scripts in order, the close
// box can be held by CBK_EXIT, projects replace themselves, and the runner's own limits hold.

#include "support/HeadlessRun.h"

#include <algorithm>

namespace qlx::e2e {
namespace {

// The tests share no state beyond the base fixture. Each builds a project, drives it with an
// events text whose waits are virtual milliseconds, and reads the result: exit status, log lines
// and variable listings. A "vars" event takes a listing at its moment, and NumberAt picks one by
// its place, counted from 0; this is how a test looks just before and just after a timer is due.
class TimersAndPagesTest : public HeadlessTest {};

TEST_F(TimersAndPagesTest, ScriptTimerRunsItsObjectOnceAfterItsDelay)
{
    CProjectBuilder project;
    SetScript(project.Page().startScript, "ScriptTimer(\"timerB=Blink\", \"250\")");
    CPageObject& blink = project.AddObject(kKindScript, "Blink", {0, 0, 16, 16});
    SetScript(blink.scripts[kScriptMain], "blinks = blinks + 1");
    // The delay is 250 ms, so 249 is just too early and 260 is enough. In 5000 ms a repeating
    // timer would have fired 20 times, so a count of 1 proves that it fires once.
    const std::pair<const char*, const char*> cases[] = {
        {"249", "<unset>"},
        {"260", "1"},
        {"5000", "1"},   // once only
    };
    // Every pass is a run of its own, so blinks starts unset each time.
    for (auto [runFor, blinks] : cases)
        EXPECT_EQ(Run(project, "", {"--run-for", runFor}).Number("blinks"), blinks) << runFor;
}

TEST_F(TimersAndPagesTest, DelayedScriptOfTheMasterLayerSurvivesPageChanges)
{
    struct Case {
        const char* slot;
        const char* ran;
    };
    // The object sits on the master layer in both cases; only the way the timer names it differs.
    const Case cases[] = {
        {"timer3=Master Layer::Later", "1"},
        {"timer4=Later", "<unset>"},   // looked for on the page that was left: the timer was killed
    };
    for (const Case& c : cases) {
        CProjectBuilder project;
        project.AddPage("Two");
        // The page is left straight after the timer is set, so the 300 ms run out on page Two.
        SetScript(project.Page().startScript, std::string("ScriptTimer(\"") + c.slot + "\", \"300\")\nNextPage()");
        CPageObject& later = project.AddObject(kKindScript, "Later", {0, 0, 16, 16}, &project.MasterLayer());
        SetScript(later.scripts[kScriptMain], "ran = 1");
        SRunResult r = Run(project, "", {"--run-for", "1000"});
        EXPECT_EQ(r.Number("ran"), c.ran) << c.slot;
        // Makes sure that the page change took place; otherwise the first case would prove
        // nothing.
        EXPECT_EQ(r.Text("CBK_PageName"), "Two");
    }
}

TEST_F(TimersAndPagesTest, PageTimerIfIdleWaitsForAnIdleUser)
{
    CProjectBuilder project;
    project.Page().name = "One";
    project.AddPage("Two");
    SetScript(project.Page().startScript, "PageTimer(\"1000\", \"IF_IDLE\")");
    CPageObject& button = project.AddObject(kKindHotSpot, "Button", {0, 0, 50, 50});
    button.clickable = true;
    // In the first case nothing happens for 1100 ms and the 1000 ms timer turns the page. In the
    // second, the click at 500 ms means the user has been idle for only 500 ms when the timer's
    // time is up, and page One is still shown when the run ends at 1500 ms.
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1100\n", "Two"},
        {"wait 500\nclick 10 10\nwait 1000\n", "One"},
    };
    for (auto [events, page] : cases)
        EXPECT_EQ(Run(project, events).Text("CBK_PageName"), page) << events;
}

TEST_F(TimersAndPagesTest, ExitTimerEndsTheProjectOnTime)
{
    CProjectBuilder project;
    CPageObject& late = project.AddObject(kKindScript, "Late", {0, 0, 16, 16});
    // The run may last 1000 ms, time enough for the script timer at 500, so only the exit at 400
    // can keep it from running.
    SetScript(project.Page().startScript, "ExitTimer(\"400\")\nScriptTimer(\"Late\", \"500\")");
    SetScript(late.scripts[kScriptMain], "late = 1");
    // Listings at 399 and 401 ms: the second never comes, since the project ended at 400 (the
    // listing of the end follows the first).
    SRunResult r = Run(project, "wait 399\nvars\nwait 2\nvars\n", {"--run-for", "1000"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.listings.size(), 2u);
    EXPECT_EQ(r.Number("late"), "<unset>");
}

TEST_F(TimersAndPagesTest, PageChangeRunsExitThenSetUpThenStart)
{
    CProjectBuilder project;
    project.Page().name = "One";
    CPage& two = project.AddPage("Two");
    // The message boxes write a log line each, which puts the scripts in one sequence with the
    // page lines.
    SetScript(project.Page().startScript, "Message(\"start One\", \"\")");
    SetScript(project.Page().exitScript, "Message(\"exit One\", \"\")");
    SetScript(two.startScript, "Message(\"start Two\", \"\")");
    CPageObject& next = project.AddObject(kKindHotSpot, "Next", {0, 0, 50, 50});
    next.clickable = true;
    // The page change comes from the object's action, not from a script, and must still run both
    // pages' scripts.
    next.action = kActionNextPage;
    SRunResult r = Run(project, "click 10 10\n");
    const std::vector<std::string> expected = {
        "page One",
        "message-box Test | start One -> 1",
        "message-box Test | exit One -> 1",
        "page Two",
        "message-box Test | start Two -> 1",
    };
    // The whole log is compared, so an additional line fails the test just as a wrong order does.
    EXPECT_EQ(r.log, expected);
}

TEST_F(TimersAndPagesTest, StartScriptThatNeedsTheWindowRunsWhenItsDeferralEnds)
{
    // A start script with a line that needs the window waits for timer 105: 10 ms on the first
    // page, and 1 ms after a page change, which the timers' 10 ms minimum makes 10. The listings
    // of a moment come after its input and before its timers.
    struct SCase {
        const char* what;
        const char* script;
        bool pageChange;   // the script is page Two's, and key N goes there at 20 ms
        int seenFrom;      // the first moment whose listing shows that it ran
    } cases[] = {
        {"a plain script runs at once", "started = 1", false, 0},
        {"Refresh", "Refresh(\"\")\nstarted = 1", false, 11},
        {"Minimize", "Minimize()\nstarted = 1", false, 11},
        {"MoveTo", "started = 1\nMoveTo(\"Nothing\", \"0, 0, 1\")", false, 11},
        {"VideoPlay", "VideoPlay(\"V\")\nstarted = 1", false, 11},
        {"a plain script after a page change", "started = 1", true, 20},
        {"Refresh after a page change", "Refresh(\"\")\nstarted = 1", true, 31},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CProjectBuilder project;
        CPage& two = project.AddPage("Two");
        // The script goes to the page whose start is being timed: page Two when the key turns the
        // page, the first page otherwise.
        SetScript(c.pageChange ? two.startScript : project.Page().startScript, c.script);
        // The key is bound in every case but pressed only in those with a page change.
        AddKeyScript(project, "N", "NextPage()");
        // Listings at 0 ms and on both sides of the moment; the key first when they meet.
        const int before = c.seenFrom - 1;
        std::vector<std::pair<int, const char*>> moments = {{0, "vars"}};
        if (c.pageChange)
            moments.push_back({20, "key N"});
        // The first page's timer is due at 10 ms, but that moment's listing comes before its
        // timers, so 11 is the first to show it; after the key at 20 it is 20 + 10 + 1 = 31. With
        // seenFrom 0, the listing at 0 ms is proof enough.
        if (c.seenFrom > 0)
            moments.insert(moments.end(), {{before, "vars"}, {c.seenFrom, "vars"}});
        // The sort has to be stable: when key and listing fall on the same moment, the key was
        // added first and must stay first. For seenFrom 20 the order is vars at 0, vars at 19, key
        // at 20, vars at 20.
        std::stable_sort(moments.begin(), moments.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::string events;
        int now = 0;
        for (auto [t, event] : moments) {
            // Waits count from the event before, so absolute times become differences; the moments
            // 0, 19, 20, 20 give waits of 0, 19, 1 and 0.
            events += "wait " + std::to_string(t - now) + "\n" + event + "\n";
            now = t;
        }
        SRunResult r = Run(project, events);
        // A run that failed may lack the listings read below, so the test stops here and shows the
        // error output.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.NumberAt(0, "started"), c.seenFrom == 0 ? "1" : "<unset>") << "at 0 ms";
        // Listings 1 and 2 exist only when the two moments around seenFrom were added.
        if (c.seenFrom > 0) {
            EXPECT_EQ(r.NumberAt(1, "started"), "<unset>") << "at " << before << " ms";
            EXPECT_EQ(r.NumberAt(2, "started"), "1") << "at " << c.seenFrom << " ms";
        }
    }
}

TEST_F(TimersAndPagesTest, DeferredStartScriptWaitsWhileTheWindowIsMinimised)
{
    CProjectBuilder project;
    CPage& two = project.AddPage("Two");
    SetScript(two.startScript, "Refresh(\"\")\nstarted = 1");
    const std::pair<const char*, const char*> keys[] = {{"M", "Minimize()"}, {"N", "NextPage()"}, {"R", "Restore()"}};
    // The keys belong to the master layer because N is pressed on the first page and R on page
    // Two; keys of a single page would not cover both.
    for (auto [key, text] : keys)
        AddKeyScript(project, key, text, &project.MasterLayer());
    // 100 ms is ten times the usual deferral, so the script is held by the minimised window and
    // not by its timer. Key R is handled before the timers of its own moment, and 2 ms later the
    // script has run.
    SRunResult r = Run(project, "key M\nkey N\nwait 100\nvars\nkey R\nwait 2\nvars\n");
    EXPECT_EQ(r.NumberAt(0, "started"), "<unset>") << "minimised, the window is not visible";
    EXPECT_EQ(r.NumberAt(1, "started"), "1") << "restored, the next tick runs it";
}

TEST_F(TimersAndPagesTest, PauseWaitsExactlyMoreThanItsTime)
{
    // A pause ends at the first whole millisecond past its time, not on it: 1000 ends at 1001, 0
    // at 1 and 2.5 at 3.
    const std::pair<const char*, int> cases[] = {{"1000", 1001}, {"0", 1}, {"2.5", 3}};
    for (auto [wait, end] : cases) {
        SCOPED_TRACE(wait);
        CProjectBuilder project;
        SetScript(project.Page().startScript, std::string("Pause(\"") + wait + "\")\ndone = 1");
        // The two listings lie 1 ms apart, at end - 1 and at end, so a pause that is one
        // millisecond too short or too long fails.
        SRunResult r = Run(project, "wait " + std::to_string(end - 1) + "\nvars\nwait 1\nvars\n");
        EXPECT_EQ(r.NumberAt(0, "done"), "<unset>") << "at " << end - 1 << " ms";
        EXPECT_EQ(r.NumberAt(1, "done"), "1") << "at " << end << " ms";
    }
}

TEST_F(TimersAndPagesTest, ExitObjectHoldsTheCloseBox)
{
    CProjectBuilder project;
    CPageObject& exitObject = project.AddObject(kKindScript, "CBK_EXIT", {0, 0, 16, 16}, &project.MasterLayer());
    // Closing the window runs this script instead of ending the project. Only answer 6 reaches
    // Exit(); after any other answer the script just ends and the project goes on.
    SetScript(exitObject.scripts[kScriptMain],
              "asked = asked + 1\nMessageEx(\"Quit\", \"Really quit?,36,0\")\nIf (CBK_MsgEx = 6)\nExit()\nEnd");
    CPageObject& after = project.AddObject(kKindScript, "After", {0, 0, 16, 16});
    // With these two fields set, key K runs the object's script, which makes the key a probe for
    // whether the project is still alive.
    after.flag1 = true;
    after.hoverTarget = "K";
    SetScript(after.scripts[kScriptMain], "after = after + 1");

    // The first close is answered with 7 and the K after it counts; the second is answered with 6,
    // and the K after that finds no project. So asked reaches 2 and after stays at 1.
    SRunResult r = Run(project, "answer 7\nclose\nkey K\nanswer 6\nclose\nkey K\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.Number("asked"), "2");
    EXPECT_EQ(r.Number("after"), "1") << "the first close was refused, the second closed";
    EXPECT_EQ(r.Lines("message-box Quit").size(), 2u);
}

TEST_F(TimersAndPagesTest, CloseWithoutExitObjectEndsTheRun)
{
    CProjectBuilder project;
    CPageObject& after = project.AddObject(kKindScript, "After", {0, 0, 16, 16});
    after.flag1 = true;
    after.hoverTarget = "K";
    SetScript(after.scripts[kScriptMain], "after = 1");
    // The key comes after the close and must have no effect, since no CBK_EXIT object holds the
    // window open.
    SRunResult r = Run(project, "close\nkey K\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.Number("after"), "<unset>");
}

TEST_F(TimersAndPagesTest, RunQxdReplacesTheProjectAfterTheRunningScripts)
{
    CProjectBuilder second;
    second.Page().name = "Elsewhere";
    SetScript(second.Page().startScript, "arrived = 1");
    // The second project has to be on disk before the first one runs, because the script names it
    // by its path.
    const std::string secondPath = WriteProject(second, "second.qxd");

    CProjectBuilder first;
    first.Page().name = "Here";
    SetScript(first.Page().exitScript, "left = 1");
    CPageObject& go = first.AddObject(kKindHotSpot, "Go", {0, 0, 50, 50});
    go.clickable = true;
    // A host path is a path in the Z: drive.
    std::string windowsPath = "Z:" + secondPath;
    // The script gets the path with backslashes: /tmp/second.qxd becomes Z:\tmp\second.qxd.
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    // The line after RunQXD must not run, unlike after a launch with NEW_WINDOW.
    SetScript(go.scripts[kScriptMain], "RunQXD(\"" + windowsPath + "\", \"\")\nnotReached = 1");
    SRunResult r = Run(first, "click 10 10\nwait 50\nvars\nwait 100\n");
    EXPECT_EQ(r.Number("left"), "1");
    EXPECT_EQ(r.Number("notReached"), "<unset>") << "the script was aborted";
    EXPECT_EQ(r.Number("arrived"), "1");
    EXPECT_EQ(r.Text("CBK_PageName"), "Elsewhere");
    // Both pages appear in the log of a single run: the second project takes the first one's place
    // instead of starting separately.
    EXPECT_EQ(r.Lines("page "), (std::vector<std::string>{"page Here", "page Elsewhere"}));
}

TEST_F(TimersAndPagesTest, RunQxdInANewWindowLaunchesACopy)
{
    CProjectBuilder project;
    // With NEW_WINDOW the running project stays, so the script goes on to its next line and the
    // launch is only logged. The page name Intro is passed along unchanged.
    SetScript(project.Page().startScript, "RunQXD(\"Z:\\games\\b.qxd\", \"NEW_WINDOW,Intro\")\ngoesOn = 1");
    SRunResult r = Run(project, "");
    EXPECT_EQ(r.Lines("launch "), (std::vector<std::string>{"launch 5 Z:\\\\games\\\\b.qxd | NEW_WINDOW,Intro"}));
    EXPECT_EQ(r.Number("goesOn"), "1");
    EXPECT_EQ(r.Number("CBK_ReturnVal"), "0");
}

TEST_F(TimersAndPagesTest, NewWindowArgumentOpensTheStartPage)
{
    CProjectBuilder project;
    project.Page().name = "One";
    project.AddPage("Two");
    const std::string path = WriteProject(project);
    // The page is found although the argument writes it in small letters. Page One must not be
    // opened on the way, so the log holds just one page line.
    SRunResult r = Run(path, "", {}, {"ECPA|SA:NEW_WINDOW,two"});
    EXPECT_EQ(r.Lines("page "), (std::vector<std::string>{"page Two"}));
    EXPECT_EQ(r.Text("CmdLineParam$[0]"), "1") << "only the project path is left";

    r = Run(path, "", {}, {"first arg", "second"});
    // Entry 0 is the number of parameters including the project's path: two arguments make 3, and
    // the first of them is entry 2. "first arg" stays one parameter despite its blank.
    EXPECT_EQ(r.Text("CmdLineParam$[0]"), "3");
    EXPECT_EQ(r.Text("CmdLineParam$[2]"), "first arg");
    EXPECT_EQ(r.Text("CmdLineParam$[3]"), "second");
}

TEST_F(TimersAndPagesTest, MaxTimeEndsAProjectThatNeverEnds)
{
    CProjectBuilder project;
    SetScript(project.Page().startScript, "Pause(\"100000000\")\nafter = 1");
    // Both the pause, almost 28 hours of virtual time, and the 10000 ms of events go past the
    // limit of 5000, so the limit alone ends the run. Status 2 sets this apart from a normal end
    // with 0.
    SRunResult r = Run(project, "wait 10000\n", {"--max-time", "5000"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.Number("after"), "<unset>");
}

TEST_F(TimersAndPagesTest, EventsReachAScriptThatWaits)
{
    CProjectBuilder project;
    // The script copies clicked as soon as the pause is over. The click comes at 500 ms, halfway
    // through, so a 1 means that the button's script ran in the meantime; a click held back until
    // the script had ended would leave no 1 here.
    SetScript(project.Page().startScript, "Pause(\"1000\")\nafterPause = clicked");
    CPageObject& button = project.AddObject(kKindHotSpot, "Button", {0, 0, 50, 50});
    button.clickable = true;
    SetScript(button.scripts[kScriptMain], "clicked = 1");
    SRunResult r = Run(project, "wait 500\nclick 10 10\nwait 1000\n");
    EXPECT_EQ(r.Number("afterPause"), "1") << "the click ran while the start script paused";
}

TEST_F(TimersAndPagesTest, TraceLogsEveryLineThatRuns)
{
    CProjectBuilder project;
    SetScript(project.Page().startScript, "n = 2\nIf (n = 3)\nHide(\"X\")\nElse\nShow(\"X\")\nEnd\n** a comment");
    SRunResult r = Run(project, "", {"--trace"});
    const std::vector<std::string> expected = {
        "trace Page 1 | 1 | n = 2",
        "trace Page 1 | 2 | If (n = 3)",
        "trace Page 1 | 5 | Show(\"X\")",
        "trace Page 1 | 6 | End",
    };
    EXPECT_EQ(r.Lines("trace "), expected);
    // Without the option, the same project logs no trace lines.
    EXPECT_TRUE(Run(project, "").Lines("trace ").empty());
}

} // namespace
} // namespace qlx::e2e
