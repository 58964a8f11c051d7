/*
 * Runs short scripts and checks how If, For, Next, Break and Return steer them, and how a run ends
 * when a loop is aborted, runs out of lines or lacks its Next. Script text is compiled and given
 * to the runner; afterwards the tests read the variables left in the evaluator and the messages
 * and calls recorded by the fake host. Variables and recordings outlive a single run, so a test
 * with several runs resets what it checks. An abort request outlives its run too and has to be
 * cleared before the next one.
 */
#include "FakeScriptHost.h"

#include <string>

namespace qlx::test {
namespace {

struct SOutcome {
    const char* name;
    const char* script;
    // The one variable that is checked; other variables of the script keep their values for the
    // next case.
    const char* variable;
    double expected;
};

class ControlFlow : public ScriptFixture {
protected:
    // Runs the case's script with its variable reset to 0 and checks the value it leaves.
    void RunOutcome(const SOutcome& c)
    {
        SCOPED_TRACE(c.name);
        // All cases of a test share one evaluator. Without the reset, a value left by the case
        // before could pass for this one's result.
        evaluator.SetNumber(c.variable, 0);
        CScript script;
        CScriptParser::Compile(script, c.script, false, nullptr);
        EXPECT_TRUE(runner.RunScript(script));
        EXPECT_EQ(Number(c.variable), c.expected);
    }
};

TEST_F(ControlFlow, IfElseAndEnd)
{
    // In "second else executes again" a becomes 1, the first Else starts skipping, and the second
    // ends it, so a=a+10 gives 11.
    const SOutcome cases[] = {
        {"nested else", "If (1=1)\nIf (2=3)\na=1\nElse\na=2\nEnd\nElse\na=3\nEnd", "a", 2},
        // An Else inside a skipped If must not switch execution back on.
        {"skipped inner else", "If (0)\nIf (1)\na=1\nElse\na=2\nb=1\nEnd\nElse\na=3\nEnd", "b", 0},
        {"outer else after skipped inner", "If (0)\nIf (1)\na=1\nElse\na=2\nEnd\nElse\na=3\nEnd", "a", 3},
        {"second else executes again", "If (1)\na=1\nElse\na=2\nElse\na=a+10\nEnd", "a", 11},
        {"false without else", "a=5\nIf (a>9)\na=1\nEnd\na=a*2", "a", 10},
        {"condition reads variables", "n=4\nIf (n*2=8)\nok=1\nEnd", "ok", 1},
        {"end at top level is ignored", "End\nx=7", "x", 7},
    };
    for (const SOutcome& c : cases)
        RunOutcome(c);
    // Checked once after the loop, so it covers all the cases, the stray End included.
    EXPECT_TRUE(host.messages.empty());
}

// The stack holds 50 levels: 49 true Ifs and one false. The refused If leaves no entry, so the End
// written for it removes the false one, and c=1 runs while a=1 was skipped.
TEST_F(ControlFlow, FiftyFirstOpenIfIsNotPushedAndItsEndClosesTheEnclosingOne)
{
    std::string text;
    for (int i = 0; i < 49; ++i)
        text += "If (1)\n";
    text += "If (0)\n";        // level 50: skipping
    text += "If (1)\n";        // the 51st: refused, nothing pushed
    text += "a=1\n";
    text += "End\n";           // closes level 50, so execution resumes
    text += "c=1\n";
    // After the End above 49 levels are open, so the last of these 50 finds none and is ignored.
    for (int i = 0; i < 50; ++i)
        text += "End\n";
    EXPECT_TRUE(Run(text));
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("c"), 1);
    EXPECT_EQ(host.messages, std::vector<std::string>{"If .. Then reached 50 levels."});
}

TEST_F(ControlFlow, CountedLoops)
{
    // Appending the counter as a digit records the passes in order, so 54321 means five passes
    // downward. In "end moves in" n is 4, 3 and 2 after the passes, and counter 4 is then past the
    // end. In the case with the end moved out, Break at 2 jumps to 3, the old end; the new end 5
    // still allows 4 and 5, which gives 1245.
    const SOutcome cases[] = {
        {"upward", "t=0\nFor i=1 To 4\nt=t*10+i\nNext i", "t", 1234},
        {"downward", "t=0\nFor i=5 To 1\nt=t*10+i\nNext i", "t", 54321},
        {"single pass", "t=0\nFor i=3 To 3\nt=t+1\nNext i", "t", 1},
        {"the body's writes to the counter do not steer it", "t=0\nFor i=1 To 3\nt=t*10+i\ni=i+5\nNext i", "t", 123},
        {"variable keeps the last counter", "For i=1 To 4\nx=i\nNext i", "i", 4},
        {"bounds are truncated", "t=0\nFor i=1.9 To 3.9\nt=t*10+i\nNext i", "t", 123},
        // The end is evaluated again after every pass.
        {"end moves in", "n=5\nt=0\nFor i=1 To n\nt=t*10+i\nn=n-1\nNext i", "t", 123},
        {"break", "t=0\nFor i=1 To 9\nt=t*10+i\nIf (i=3)\nBreak()\nEnd\nNext i\nafter=t", "after", 123},
        // A break jumps to the end seen before the pass; a pass that moved the end further out
        // goes on.
        {"break with the end moved out", "n=3\nt=0\nFor i=1 To n\nt=t*10+i\nIf (i=2)\nn=5\nBreak()\nEnd\nNext i", "t",
         1245},
        {"nested", "t=0\nFor i=1 To 2\nFor j=1 To 3\nt=t*10+j\nNext j\nNext i", "t", 123123},
        {"next of another variable stays in the body",
         "t=0\nFor i=1 To 2\nt=t*10+i\nNext j\nNext i", "t", 12},
    };
    for (const SOutcome& c : cases)
        RunOutcome(c);
}

TEST_F(ControlFlow, AnEmptyLoopBodyFailsAndEndsTheRun)
{
    // Running a script without lines counts as a failed run, and a failed pass ends the loop's run.
    EXPECT_FALSE(Run("For i=1 To 4\nNext i\nafter=1"));
    // The counter is assigned before the body is tried, so i is 1 although no pass succeeded.
    EXPECT_EQ(Number("i"), 1);
    EXPECT_EQ(Number("after"), 0);
}

// A Next without its For is reported and stepped over: the run succeeds and x=1 is reached.
TEST_F(ControlFlow, UnusedNextIsReported)
{
    CScript script;
    CScriptParser::Compile(script, "Next k\nx=1", false, nullptr);
    EXPECT_TRUE(runner.RunScript(script));
    EXPECT_EQ(Number("x"), 1);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Script Error: Unused next\nnext k"});
}

// Unlike Break, which leaves just the loop, Return makes the run itself fail after the first pass.
TEST_F(ControlFlow, ReturnInsideALoopBodyEndsTheWholeRun)
{
    EXPECT_FALSE(Run("For i=1 To 3\nt=i\nReturn()\nNext i\nafter=1"));
    EXPECT_EQ(Number("t"), 1);
    EXPECT_EQ(Number("after"), 0);
}

TEST_F(ControlFlow, MissingNextAsksAndEndsTheRun)
{
    for (int answer : {kIdYes, kIdNo}) {
        SCOPED_TRACE(answer);
        host.calls.clear();
        host.messages.clear();
        host.answers = {answer};
        evaluator.SetNumber("y", 0);
        CScript script;
        // Compile reports the missing Next by returning false, yet the lines it made can still be
        // run, and the run asks the question.
        EXPECT_FALSE(CScriptParser::Compile(script, "x=1\nFor i=1 To 3\ny=1", false, nullptr));
        EXPECT_TRUE(runner.RunScript(script));
        EXPECT_EQ(Number("y"), 0) << "neither the body nor the rest runs";
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"Script Error: Cannot find 'next' for identifier 'i'\nDo you want to continue?"});
        // Either answer ends the run; No also closes the player.
        EXPECT_EQ(host.calls, answer == kIdNo ? std::vector<std::string>{"Close"} : std::vector<std::string>{});
    }
}

TEST_F(ControlFlow, EndlessLoopEndsByBreakAbortOrQuit)
{
    const char* text = "c=0\nFor i=1 To Infinity\nc=c+1\nIf (c=5)\nBreak()\nEnd\nNext i\nafter=1";

    EXPECT_TRUE(Run(text));
    EXPECT_EQ(Number("c"), 5);
    EXPECT_EQ(Number("after"), 1);
    EXPECT_EQ(Number("i"), 1) << "the loop leaves its variable alone";
    EXPECT_EQ(host.pumps, 4) << "every pass but the breaking one repaints and pumps";
    EXPECT_EQ(host.invalidateAll, 4);

    host.pumps = 0;
    // The count was set back to 0, so pump 2 comes after the second pass and c stops at 2.
    host.onPump = [this](int pump) {
        if (pump == 2)
            runner.AbortScripts();
    };
    EXPECT_FALSE(Run(text));
    EXPECT_EQ(Number("c"), 2);
    EXPECT_EQ(Number("after"), 1) << "unchanged since the first run";
    // The request stays set after the run, and the next Run would be refused.
    runner.ClearAbortRequest();

    host.pumps = 0;
    host.onPump = [this](int pump) { host.quit = pump == 3; };
    evaluator.SetNumber("after", 0);
    EXPECT_FALSE(Run(text));
    EXPECT_EQ(Number("c"), 3);
    EXPECT_EQ(Number("after"), 0);
}

TEST_F(ControlFlow, LineBudgetEndsALoopThatNeverWaits)
{
    runner.SetLineBudget(100);
    EXPECT_FALSE(Run("For i=1 To 2000000000\nx=x+1\nNext i\nafter=1"));
    // x counts the passes. A range is enough, since the number of budget lines a pass uses is not
    // pinned here.
    EXPECT_GT(Number("x"), 40);
    EXPECT_LT(Number("x"), 100);
    EXPECT_EQ(Number("after"), 0);
    EXPECT_TRUE(runner.AbortRequested());
}

TEST_F(ControlFlow, BreakOutsideALoopEndsTheRunButNotLaterRuns)
{
    EXPECT_TRUE(Run("Break()\nx=1"));
    EXPECT_EQ(Number("x"), 0);
    // A flag left standing would end the next run at once, or its first loop.
    EXPECT_FALSE(runner.BreakRequested());
    EXPECT_TRUE(Run("y=1"));
    EXPECT_EQ(Number("y"), 1);
}

TEST_F(ControlFlow, EachRunHasItsOwnIfStack)
{
    // The If opened by the caller does not leak into the called script and back.
    CPageObject& callee = AddObject(Intro(), "Callee");
    // The callee leaves its If (0) open. With a shared stack the caller would come back in
    // skipping mode and never reach outer=1.
    SetObjectScript(callee, "If (0)\ninner=1");
    EXPECT_TRUE(Run("If (1)\nRunScript(\"Callee\")\nouter=1\nEnd"));
    EXPECT_EQ(Number("inner"), 0);
    EXPECT_EQ(Number("outer"), 1);
}

TEST_F(ControlFlow, AssignmentErrorsAreShownAndTheRunGoesOn)
{
    CScript script;
    // The line is filled in by hand, so the faulty expression reaches the runner without passing
    // the parser. The reference stays good when the vector grows, because the line itself is owned
    // by a unique_ptr.
    CScriptLine& bad = *script.lines.emplace_back(std::make_unique<CScriptLine>());
    bad.code = kCodeAssignment;
    bad.secondText = "x = (1";
    CScriptLine& good = *script.lines.emplace_back(std::make_unique<CScriptLine>());
    CScriptParser::ParseLine(good, "y=2", false, nullptr);
    EXPECT_TRUE(runner.RunScript(script));
    EXPECT_EQ(Number("y"), 2);
    // Error 4's text, a blank and its extra text; then the expression up to where it stopped.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Unmatched braces '()'  Expected ')'\nx = (1 ?????"});
}

} // namespace
} // namespace qlx::test
