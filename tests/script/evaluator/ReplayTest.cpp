// A text evaluated again is replayed from what its first evaluation recorded. Replaying must not
// be visible: every value, error, variable and random draw is the one a fresh reading gives.

#include "TestHost.h"

#include "script/Evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlx {
namespace {

struct SStep {
    const char* text;
    bool condition = false;
    // Applied to both evaluators before the step (a command or the player changing variables).
    const char* setName = nullptr;
    double setNumber = 0.0;
};

// Runs each step twice on `replayed` (the second time from the recording) and on `read` with a
// trailing blank, which makes a new text to the cache and so is read afresh, then compares. The
// steps run once with plain calls and once through handles, as loop bodies evaluate.
void ExpectSameAsReading(const std::vector<SStep>& steps, bool withHandles);

void ExpectSameAsReading(const std::vector<SStep>& steps)
{
    for (const bool withHandles : {false, true}) {
        SCOPED_TRACE(withHandles ? "with handles" : "plain");
        ExpectSameAsReading(steps, withHandles);
    }
}

void ExpectSameAsReading(const std::vector<SStep>& steps, bool withHandles)
{
    std::vector<CEvaluator::SHandle> handles(steps.size());
    test::CTestHost host;
    CEvaluator replayed(&host);
    CEvaluator read(&host);
    replayed.SeedRandom(7);
    read.SeedRandom(7);
    std::string blanks;
    for (size_t k = 0; k < steps.size(); ++k) {
        const SStep& step = steps[k];
        for (int pass = 0; pass < 2; ++pass) {
            if (step.setName) {
                replayed.SetNumber(step.setName, step.setNumber * (pass + 1));
                read.SetNumber(step.setName, step.setNumber * (pass + 1));
            }
            blanks += ' ';
            const std::string fresh = std::string(step.text) + blanks;
            double a = 0.0;
            if (withHandles)
                a = step.condition ? replayed.EvaluateCondition(step.text, handles[k])
                                   : replayed.Evaluate(step.text, handles[k]);
            else
                a = step.condition ? replayed.EvaluateCondition(step.text) : replayed.Evaluate(step.text);
            const double b = step.condition ? read.EvaluateCondition(fresh) : read.Evaluate(fresh);
            SCOPED_TRACE(std::string(step.text) + (pass ? " (replayed)" : " (first)"));
            EXPECT_EQ(a, b);
            EXPECT_EQ(replayed.HasError(), read.HasError());
            EXPECT_EQ(replayed.ErrorMessage(), read.ErrorMessage());
            EXPECT_EQ(replayed.ErrorDetail(), read.ErrorDetail());
            EXPECT_EQ(replayed.LastTextAssigned(), read.LastTextAssigned());
            const auto& left = replayed.Variables();
            const auto& right = read.Variables();
            ASSERT_EQ(left.size(), right.size());
            for (size_t i = 0; i < left.size(); ++i) {
                EXPECT_EQ(left[i]->name, right[i]->name);
                EXPECT_EQ(left[i]->number, right[i]->number) << left[i]->name;
                EXPECT_EQ(left[i]->text, right[i]->text) << left[i]->name;
            }
        }
    }
}

TEST(Replay, NumbersAssignmentsAndArrays)
{
    ExpectSameAsReading({
        {"i = i + 1"},
        {"t = t + i * 2 - 10 / 4"},
        {"y = (z = 2) + z"},
        {"a[i & 7] = i * 2"},
        {"a[i] + a[-1] + a[0]"},
        {"b[n + 0.9] = b[n] + 1", false, "n", 3},   // the index moves between the two passes
        {"2^3 + (0-2)^3 + 2^-1 + 10--2"},
        {"1 <= 2 | 3 =< 2 | 4 <> 4 & 5 >< 6 | 7 << 8"},
        {"i = 3", true},
        {"q > 1 & q < 100", true, "q", 40},
        {"TRUE + FALSE * 3"},
        {"int(i / 3) + abs(0 - 2.5) + rnd(100) + rnd(i)"},
    });
}

TEST(Replay, TextsAndSystemVariables)
{
    ExpectSameAsReading({
        {"s$ = 'ab' + t$"},
        {"t$ = s$ + 'It\\'s'"},
        {"u$[i + 1] = s$"},
        {"v$ = u$[i + 1] + u$[0] + CBK_Time + CBK_MP3Pos"},
        {"w = val(s$ + '12') + val('1d2')"},
        {"s$ = 'ab'", true},
        {"s$ > 'aa' & u$[1] <> s$", true},
        {"x$ = 'x'", true},
    });
}

TEST(Replay, VariablesCreatedLaterAreFound)
{
    ExpectSameAsReading({
        {"r = late + 1"},
        {"late = 5"},
        {"r = late + 1"},
        {"m$ = CBK_Later"},
        {"CBK_later$ = 'no'"},   // a string variable: CBK_Later stays missing
        {"m$ = CBK_Later", false, "CBK_LATER", 2},
        {"m$ = CBK_Later"},
    });
}

TEST(Replay, OverflowOnTheReplayIsReportedAtItsPlace)
{
    ExpectSameAsReading({
        {"big = 1"},
        {"small = 1"},
        {"big * 10 + 1", false, "big", 1e300},   // 1e301 the first time, above the limit the second
        {"big", false, "big", 6e300},
        {"(big) + 1", true, "big", 6e300},
        // Loads joined with the operation after them keep the order and place of their errors.
        {"small + 1 + big - 2", false, "big", 6e300},
        {"big > 5", true, "big", 6e300},
        {"small + big", false, "big", 6e300},
        {"c = small - 1.5", false, "small", 2.5},
    });
}

TEST(Replay, TextsThatDependOnMoreThanVariablesAreReadEachTime)
{
    test::CTestHost host;
    CEvaluator evaluator(&host);
    host.numbers["mousex"] = 10;
    EXPECT_EQ(evaluator.Evaluate("mousex()"), 10.0);
    host.numbers["mousex"] = 20;
    EXPECT_EQ(evaluator.Evaluate("mousex()"), 20.0);
    host.songs = {"a.mp3"};
    evaluator.Evaluate("r$ = <List>1");
    host.songs = {"b.mp3"};
    evaluator.Evaluate("r$ = <List>1");
    std::string text;
    evaluator.GetText("r$", text);
    EXPECT_EQ(text, "b.mp3");
    // An error on the first reading is reported again each time.
    evaluator.Evaluate("(1+2");
    evaluator.Evaluate("(1+2");
    EXPECT_EQ(evaluator.ErrorDetail(), "(1+2 ?????");
}

TEST(Replay, HandlesFollowTheCacheAndTheText)
{
    test::CTestHost host;
    CEvaluator evaluator(&host);
    CEvaluator::SHandle handle;
    const std::string text = "n = n + 1";
    evaluator.Evaluate(text, handle);
    evaluator.Evaluate(text, handle);
    // Enough other texts to make the cache start again: the handle must not replay a dropped recording.
    for (int i = 0; i < 5000; ++i)
        evaluator.Evaluate("x" + std::to_string(i) + " = 1");
    evaluator.Evaluate(text, handle);
    double n = 0.0;
    ASSERT_TRUE(evaluator.GetNumber("n", n));
    EXPECT_EQ(n, 3.0);
    // The same handle given another text reads that text.
    const std::string other = "n = n * 10";
    evaluator.Evaluate(other, handle);
    ASSERT_TRUE(evaluator.GetNumber("n", n));
    EXPECT_EQ(n, 30.0);
    // Texts that ask the host are read each time through a handle too; errors come back each time.
    CEvaluator::SHandle asking;
    host.numbers["mousex"] = 10;
    EXPECT_EQ(evaluator.Evaluate("mousex()", asking), 10.0);
    host.numbers["mousex"] = 20;
    EXPECT_EQ(evaluator.Evaluate("mousex()", asking), 20.0);
    CEvaluator::SHandle failing;
    evaluator.Evaluate("(1+2", failing);
    evaluator.Evaluate("1", handle);
    evaluator.Evaluate("(1+2", failing);
    EXPECT_TRUE(evaluator.HasError());
    EXPECT_EQ(evaluator.ErrorDetail(), "(1+2 ?????");
}

} // namespace
} // namespace qlx
