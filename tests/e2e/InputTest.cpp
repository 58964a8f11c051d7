// Mouse and keys reach objects and scripts: clicks, presses released elsewhere, click actions,
// press and hover targets, key bindings of Script objects, the close request of Escape.

#include "support/HeadlessRun.h"

namespace qlx::e2e {
namespace {

// Plays projects of clickable objects and key-bound scripts with mouse and key event lines, then
// tells from variables and the log which scripts ran. A script sets or counts a variable of its
// own, so "<unset>" afterwards means that it never ran. The tables pair events with expected
// values, and each case is a separate Run, so counts start afresh. Where visibility matters, a
// Probe script bound to key P copies isvisible into variables at that point of the event sequence.
class InputTest : public HeadlessTest {
protected:
    // A page with a button A at (10,10)-(90,40) and a button B at (110,10)-(190,40).
    CProjectBuilder TwoButtons()
    {
        CProjectBuilder project;
        CPageObject& a = project.AddObject(kKindTextButton, "A", {10, 10, 90, 40});
        a.clickable = true;
        // Counts instead of setting 1, so that a script run twice for one click would show. An
        // unset variable counts as zero here.
        SetScript(a.scripts[kScriptMain], "clickedA = clickedA + 1");
        // A script of its own for the press, so that a press without a completed click can be told
        // from a click.
        SetScript(a.scripts[kScriptMouseDown], "pressedA = pressedA + 1");
        CPageObject& b = project.AddObject(kKindTextButton, "B", {110, 10, 190, 40});
        b.clickable = true;
        SetScript(b.scripts[kScriptMain], "clickedB = 1");
        return project;
    }
};

TEST_F(InputTest, ClickRunsMouseDownAndMainScriptOnlyWhenReleasedOnTheSameObject)
{
    struct Case {
        const char* events;
        // Expected values are text because Number returns text, which keeps "<unset>" apart from
        // "0".
        const char* pressedA;
        const char* clickedA;
        const char* clickedB;
    };
    // A click needs press and release on the same object. Pressing A at 20,20 and releasing over B
    // at 150,20 runs only A's mouse-down script; B's main script stays out as well, since B was
    // never pressed. A double click counts as two full clicks, hence 2 and 2.
    const Case cases[] = {
        {"click 20 20\n", "1", "1", "<unset>"},
        {"click 20 20\nclick 30 30\n", "2", "2", "<unset>"},
        {"down 20 20\nup 150 20\n", "1", "<unset>", "<unset>"},     // released over another object
        {"down 20 20\nup 300 300\n", "1", "<unset>", "<unset>"},    // released over nothing
        {"down 300 300\nup 20 20\n", "<unset>", "<unset>", "<unset>"},
        {"dblclick 20 20\n", "2", "2", "<unset>"},
    };
    const CProjectBuilder project = TwoButtons();
    for (const Case& c : cases) {
        SRunResult r = Run(project, c.events);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.Number("pressedA"), c.pressedA) << c.events;
        EXPECT_EQ(r.Number("clickedA"), c.clickedA) << c.events;
        EXPECT_EQ(r.Number("clickedB"), c.clickedB) << c.events;
    }
}

TEST_F(InputTest, MasterLayerHotSpotTakesClicksFromThePageBelow)
{
    CProjectBuilder project = TwoButtons();
    // Covers the whole area on the master layer, which lies above the page's own objects: the
    // click at 20,20 is also on button A but must stop here.
    CPageObject& cover = project.AddObject(kKindHotSpot, "Cover", {0, 0, 640, 480}, &project.MasterLayer());
    cover.clickable = true;
    SetScript(cover.scripts[kScriptMain], "cover = 1");
    SRunResult r = Run(project, "click 20 20\n");
    EXPECT_EQ(r.Number("cover"), "1");
    EXPECT_EQ(r.Number("clickedA"), "<unset>");
}

TEST_F(InputTest, ClickActions)
{
    struct Case {
        int32_t action;
        const char* target;
        const char* parameters;
        // The log escapes its text: a single backslash in the target appears doubled in the line,
        // and a line break in a message box appears as a backslash and n.
        std::vector<std::string> expected;   // log lines after the first page's
    };
    // The page target "three" has to find the page "Three", so page names are matched without
    // regard to case.
    const Case cases[] = {
        {kActionNextPage, "", "", {"page Two"}},
        {kActionLastPage, "", "", {"page Three"}},
        {kActionFirstPage, "", "", {"page One"}},
        {kActionPreviousPage, "", "", {"page One"}},   // no page before the first: set up again
        {kActionGoToPage, "three", "", {"page Three"}},
        {kActionLaunch1, "Z:\\bin\\tool", "WAIT -x",
         {"launch 1 Z:\\\\bin\\\\tool | WAIT -x",
          "message-box Error | The system cannot find the file specified. -> 1"}},
        {kActionLaunch3, "readme.txt", "",
         {"launch 3 readme.txt | ", "message-box Error | The specified file was not found.\\nreadme.txt -> 1"}},
        {kActionOpenProject, "Z:\\x\\other.qxd", "NEW_WINDOW,Intro",
         {"launch 5 Z:\\\\x\\\\other.qxd | NEW_WINDOW,Intro"}},
    };
    for (const Case& c : cases) {
        CProjectBuilder project;
        project.Page().name = "One";
        // With three pages, next and last lead to different places from the first: Two and Three.
        project.AddPage("Two");
        project.AddPage("Three");
        CPageObject& button = project.AddObject(kKindHotSpot, "Go", {0, 0, 50, 50}, &project.MasterLayer());
        button.clickable = true;
        button.action = c.action;
        button.actionTarget = c.target;
        button.actionParameters = c.parameters;
        SetScript(button.scripts[kScriptMain], "ran = 1");
        SRunResult r = Run(project, "click 10 10\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // The first log line belongs to the page the run opens on and is checked separately; what
        // remains was caused by the click.
        std::vector<std::string> after(r.log.begin() + 1, r.log.end());
        EXPECT_EQ(r.log.front(), "page One");
        EXPECT_EQ(after, c.expected) << "action " << c.action;
        // Launches run the main script after launching; page actions do not.
        const bool runsScript = c.action >= kActionLaunch1 && c.action <= kActionLaunch4;
        EXPECT_EQ(r.Number("ran"), runsScript ? "1" : "<unset>") << "action " << c.action;
        // Opening a project lies outside the launch range, so its main script is not expected to
        // run, yet it sets the return variable as the launches do. That is why it is named here
        // separately.
        if (runsScript || c.action == kActionOpenProject) {
            EXPECT_EQ(r.Number("CBK_ReturnVal"), "0") << "action " << c.action;
        }
    }
}

TEST_F(InputTest, ExitActionEndsTheRunAtOnce)
{
    CProjectBuilder project;
    CPageObject& quit = project.AddObject(kKindHotSpot, "Quit", {0, 0, 50, 50});
    quit.clickable = true;
    quit.action = kActionExit;
    // A witness for the end of the run: had the player gone on after the exit action, the second
    // click would have set its variable.
    CPageObject& later = project.AddObject(kKindHotSpot, "Later", {100, 0, 150, 50});
    later.clickable = true;
    SetScript(later.scripts[kScriptMain], "later = 1");
    SRunResult r = Run(project, "click 10 10\nclick 120 10\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.Number("later"), "<unset>");
}

TEST_F(InputTest, PressAndHoverTargetsShowAndHideObjects)
{
    CProjectBuilder project;
    CPageObject& holder = project.AddObject(kKindHotSpot, "Holder", {0, 0, 50, 50});
    holder.clickable = true;
    holder.pressTarget = "Pressed";
    holder.pressAction = 0;   // shown while held
    holder.hoverTarget = "Hint";
    holder.hoverAction = 0;   // shown while the pointer is over
    for (const char* name : {"Pressed", "Hint"}) {
        CPageObject& target = project.AddObject(kKindRectangle, name, {200, 200, 210, 210});
        // Both targets start hidden, so a probe that sees one visible proves that the press or
        // hover action showed it.
        target.hidden = target.hiddenAtStart = true;
    }
    CPageObject& probe = project.AddObject(kKindScript, "Probe", {0, 0, 16, 16});
    SetScript(probe.scripts[kScriptMain], "pressed = isvisible(Pressed)\nhint = isvisible(Hint)");
    probe.flag1 = true;
    // In a Script object this field holds the name of the key that runs it, with flag1 set,
    // whereas in the hot spot above it names the object to show.
    probe.hoverTarget = "P";

    struct Case {
        const char* events;
        const char* pressed;
        const char* hint;
    };
    // The two actions are independent. In the fourth case the release hides Pressed, while Hint
    // stays because the pointer has not left the holder; in the last case moving to 300,300 takes
    // Hint away.
    const Case cases[] = {
        {"key P\n", "0", "0"},
        {"move 10 10\nkey P\n", "0", "1"},
        {"move 10 10\ndown 10 10\nkey P\n", "1", "1"},
        {"move 10 10\ndown 10 10\nup 10 10\nkey P\n", "0", "1"},
        {"move 10 10\nmove 300 300\nkey P\n", "0", "0"},
    };
    for (const Case& c : cases) {
        SRunResult r = Run(project, c.events);
        EXPECT_EQ(r.Number("pressed"), c.pressed) << c.events;
        EXPECT_EQ(r.Number("hint"), c.hint) << c.events;
    }
}

TEST_F(InputTest, MenusCloseWhenTheUserClicksElsewhere)
{
    CProjectBuilder project;
    CPageObject& menu = project.AddObject(kKindRectangle, "CBK_Menu1", {100, 100, 200, 200});
    (void)menu;
    CPageObject& opener = project.AddObject(kKindHotSpot, "Opener", {0, 0, 50, 50});
    opener.clickable = true;
    opener.pressTarget = "CBK_Menu1";
    // Unlike 0, which shows the target only while the button is held, this leaves it visible after
    // the release, as the last case needs.
    opener.pressAction = 8;   // shown
    CPageObject& probe = project.AddObject(kKindScript, "Probe", {0, 0, 16, 16});
    probe.flag1 = true;
    probe.hoverTarget = "P";
    SetScript(probe.scripts[kScriptMain], "open = isvisible(CBK_Menu1)");
    // The menu is visible from the start. In the last case the first click hides it; the second,
    // at 10,10, is also outside the menu, but it presses the opener, so the menu is shown again
    // and must not be closed by that same press.
    const std::pair<const char*, const char*> cases[] = {
        {"key P\n", "1"},
        {"click 400 400\nkey P\n", "0"},               // a press elsewhere hides it
        {"click 150 150\nkey P\n", "1"},               // a press on the menu keeps it
        {"click 400 400\nclick 10 10\nkey P\n", "1"},  // the opener's own target stays
    };
    for (auto [events, open] : cases)
        EXPECT_EQ(Run(project, events).Number("open"), open) << events;
}

TEST_F(InputTest, KeysReachScriptObjectsByNameAndModifiers)
{
    CProjectBuilder project;
    struct Binding {
        const char* object;
        const char* key;
        bool shift, control, alt;
    };
    const Binding bindings[] = {
        {"Enter", "ENTER", false, false, false},
        {"ShiftA", "A", true, false, false},
        {"F1", "F1", false, false, false},
        {"F2IsQ", "Q", false, false, false},   // F2 has the key code of "q"
        {"Pad7", "7", false, false, false},
    };
    for (const Binding& b : bindings) {
        CPageObject& script = project.AddObject(kKindScript, b.object, {0, 0, 16, 16});
        script.flag1 = true;
        script.hoverTarget = b.key;
        // The modifier fields state what must be held and also what must not be: a false one
        // rejects the key when that modifier is down.
        script.flag2 = b.shift;
        script.flag3 = b.control;
        // Alt has no flag of its own and goes into the first kind value as 1 or 0.
        script.kindValues[0] = b.alt ? 1 : 0;
        // The object's name doubles as its counter's name, so each binding can be checked
        // separately.
        SetScript(script.scripts[kScriptMain], std::string(b.object) + " = " + b.object + " + 1");
    }
    // Of the three A events only the second fits ShiftA: the first lacks Shift and the third adds
    // Ctrl. No Q is sent, so the count for F2IsQ can only come from F2, whose key code 113 is also
    // the character code of "q".
    SRunResult r = Run(project, "key ENTER\nkey a\nkey A shift\nkey A shift ctrl\nkey F1\nkey F2\nkey 7\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Number("Enter"), "1") << "Enter runs the binding and does not close the window";
    EXPECT_EQ(r.Number("ShiftA"), "1") << "only the exact modifiers match";
    EXPECT_EQ(r.Number("F1"), "1");
    EXPECT_EQ(r.Number("F2IsQ"), "1");
    EXPECT_EQ(r.Number("Pad7"), "1");
}

TEST_F(InputTest, EscapeIsTheCloseRequest)
{
    CProjectBuilder project;
    // Bound to L, the key sent after Escape; its variable would be set if the window were still
    // open.
    CPageObject& later = project.AddObject(kKindScript, "Later", {0, 0, 16, 16});
    later.flag1 = true;
    later.hoverTarget = "L";
    SetScript(later.scripts[kScriptMain], "later = 1");
    SRunResult r = Run(project, "key ESC\nkey L\n");
    // Closing through Escape is a normal end of the run, so the status is 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.Number("later"), "<unset>") << "the window closed at Escape";
}

} // namespace
} // namespace qlx::e2e
