/*
 * Checks how the evaluator builds, assigns and compares texts. A table of right-hand sides is
 * assigned to r$ on a prepared evaluator, and the stored text, the return value and the error
 * message are compared together. Each table case runs on a newly built fixture, so nothing one
 * case assigns reaches another. The separate tests further down set up their own evaluators for
 * the string marker, the bound on text size and the order of bytes.
 */
#include "TestHost.h"

#include "platform/files/PathMacros.h"
#include "script/Evaluator.h"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

// TextAndError turns null into an empty message, so a case marked with it fails on any error.
constexpr const char* kOk = nullptr;
constexpr const char* kMixing =
    " Error:You are trying to mix string and non-string variables.\n"
    "To convert a numeric variable to the string use CHAR(variable)\n"
    "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"";
constexpr const char* kUnclosed = " Missing ' on the end of constant string.";
constexpr const char* kNoTokenEnd = " Expecting >";

// The expected text counts for failing cases too, because an error still assigns something to r$.
struct SCase {
    const char* expression;   // right-hand side of r$ = ...
    const char* expected;     // the text r$ gets
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SCase.
// Failures then show the expression rather than raw bytes.
void PrintTo(const SCase& c, std::ostream* os) { *os << '"' << c.expression << '"'; }

class StringExpression : public ::testing::TestWithParam<SCase> {
protected:
    StringExpression() : evaluator(&host, &macros)
    {
        // Given without a closing backslash; the <SrcDir> cases expect one to be added, as in
        // C:\Game\data.txt.
        macros.SetSrcDir("C:\\Game");
        host.songs = {"first.mp3", "second.mp3"};
        evaluator.SetText("s$", "abcdef");
        evaluator.SetText("arr$[3]", "three");
        evaluator.SetNumber("n", 12);
        evaluator.SetNumber("k", 1);
        evaluator.SetNumber("idx", 2);
        evaluator.SetNumber("CBK_Time", 12);
        evaluator.SetNumber("CBK_Ratio", 2.5);
        evaluator.SetText("CBK_Name", "Intro");
        evaluator.SetText("CBK_Empty", "");
        evaluator.SetNumber("CBK_AudioLength", 90);
    }
    // The evaluator is given the addresses of host and macros, so both are declared before it:
    // they are built first and destroyed last.
    test::CTestHost host;
    CPathMacros macros;
    CEvaluator evaluator;
};

TEST_P(StringExpression, TextAndError)
{
    const SCase& c = GetParam();
    const double result = evaluator.Evaluate(std::string("r$ = ") + c.expression);
    // No case expects this word, so a GetText that leaves its argument alone cannot pass for one
    // that gives empty text.
    std::string text = "unset";
    EXPECT_TRUE(evaluator.GetText("r$", text));
    EXPECT_EQ(text, c.expected);
    // The result is 1 even when the expression fails; only the error message tells the two apart.
    EXPECT_EQ(result, 1.0);
    EXPECT_EQ(evaluator.LastTextAssigned(), c.expected);
    EXPECT_EQ(evaluator.ErrorMessage(), c.message ? c.message : "");
}

// A failure keeps what was joined before it: 'x'+n stops at the number with "x" already taken,
// while an unclosed literal gives nothing. Macros inside literals are expanded only in their exact
// case.
INSTANTIATE_TEST_SUITE_P(Literals, StringExpression, ::testing::Values(
    SCase{"'It\\'s'", "It's", kOk},
    SCase{"'D:\\\\'", "D:\\", kOk},                 // a doubled backslash ends the literal
    SCase{"' a  b '", " a  b ", kOk},               // blanks inside literals stay
    SCase{"'x' + 'y' + 'z'", "xyz", kOk},
    SCase{"'x'+n", "x", kMixing},
    SCase{"\"abc\"", "", kMixing},
    SCase{"5", "", kMixing},
    SCase{"'abc", "", kUnclosed},
    SCase{"'<SrcDir>data.txt'", "C:\\Game\\data.txt", kOk},
    SCase{"'<srcdir>data.txt'", "<srcdir>data.txt", kOk}));

// Here an index is a full expression: idx is 2, so arr$[idx+1] reads element 3. A fraction is
// dropped, so 3.9 also reads element 3. Blanks outside literals are ignored, even within a name,
// and an unknown variable reads as empty text without an error.
INSTANTIATE_TEST_SUITE_P(Variables, StringExpression, ::testing::Values(
    SCase{"s$", "abcdef", kOk},
    SCase{"s$ + '!' + s$", "abcdef!abcdef", kOk},
    SCase{"nosuch$", "", kOk},
    SCase{"arr$[idx+1]", "three", kOk},
    SCase{"arr$[3.9]", "three", kOk},
    SCase{"a r r $ [ 3 ]", "three", kOk}));

// After the exact prefix the case of the name does not matter. Numbers become text without
// needless decimals, 12 and not 12.0, and a missing name gives empty text without an error.
INSTANTIATE_TEST_SUITE_P(SystemVariables, StringExpression, ::testing::Values(
    SCase{"CBK_time", "12", kOk},
    SCase{"CBK_TIME", "12", kOk},
    SCase{"CBK_Ratio", "2.5", kOk},
    SCase{"CBK_name + '.'", "Intro.", kOk},
    SCase{"CBK_Empty", "", kOk},                   // the string marker reads as empty text
    SCase{"CBK_MP3Length", "90", kOk},             // read as CBK_AudioLength
    SCase{"CBK_Missing", "", kOk},
    SCase{"cbk_time", "", kMixing}));              // the prefix itself is exact

// Songs count from 1 and k is 1, so <List>k is the first. Number 9 is past the two songs, and the
// host's empty answer is not an error.
INSTANTIATE_TEST_SUITE_P(Tokens, StringExpression, ::testing::Values(
    SCase{"<List>2", "second.mp3", kOk},
    SCase{"<List>k", "first.mp3", kOk},
    SCase{"<List>9", "", kOk},
    SCase{"<SrcDir>", "C:\\Game\\", kOk},
    SCase{"<SrcDir> + 'x'", "C:\\Game\\x", kOk},
    SCase{"<SrcDir", "", kNoTokenEnd}));

TEST(StringEvaluator, AssignmentCreatesAMarkedStringVariable)
{
    CEvaluator evaluator;
    EXPECT_EQ(evaluator.Evaluate("a$ = b$"), 1.0);
    // Reading the missing b$ must not create it, so a$ is the only variable.
    ASSERT_EQ(evaluator.Variables().size(), 1u);
    EXPECT_EQ(evaluator.Variables()[0]->name, "a$");
    // This number marks a string variable, even one whose text is empty.
    EXPECT_EQ(evaluator.Variables()[0]->number, 1e-99);
    EXPECT_EQ(evaluator.Variables()[0]->text, "");

    evaluator.Evaluate("a$[1.5] = 'one'");
    evaluator.Evaluate("x = 1");
    EXPECT_EQ(evaluator.LastTextAssigned(), "");   // cleared by every evaluation
    std::string text;
    EXPECT_TRUE(evaluator.GetText("a$[1]", text));
    EXPECT_EQ(text, "one");

    // A condition compares and assigns nothing.
    EXPECT_EQ(evaluator.EvaluateCondition("c$ = ''"), 1.0);
    // The missing c$ compares equal to the empty literal and is still missing afterwards.
    EXPECT_FALSE(evaluator.GetText("c$", text));
}

// A text may not grow past 128 MiB: each way of growing one fails with an error and assigns
// empty text, interpreted or replayed, and a text within the bound is still made.
TEST(StringEvaluator, TextsThatWouldPassTheBoundFailAndAssignEmptyText)
{
    test::CTestHost host;
    CEvaluator evaluator(&host);
    evaluator.SetText("s$", std::string(size_t(64) << 20, 'a'));
    evaluator.SetText("from$", "a");
    evaluator.SetText("to$", "aab");
    // s$ is 64 MiB, so two copies reach the bound exactly and the 'b' is one byte too many. Three
    // copies make 192 MiB, and so does strchange, which turns each byte into three.
    const char* const growths[] = {
        "t$ = s$ + s$ + 'b'",
        "t$ = s$ + s$ + s$",
        "t$ = strchange(s$, from$, to$)",
    };
    for (const char* line : growths) {
        for (int run = 0; run < 2; ++run) {   // the second run replays the recorded program
            // Put back before each run, so the empty text must come from that run and not from the
            // one before.
            evaluator.SetText("t$", "old");
            evaluator.Evaluate(line);
            EXPECT_TRUE(evaluator.HasError()) << line << " run " << run << ": " << evaluator.ErrorMessage();
            std::string text = "unset";
            EXPECT_TRUE(evaluator.GetText("t$", text)) << line;
            EXPECT_EQ(text.size(), 0u) << line << " run " << run;
        }
    }
    evaluator.Evaluate("t$ = s$ + s$");
    EXPECT_FALSE(evaluator.HasError());
    std::string text;
    ASSERT_TRUE(evaluator.GetText("t$", text));
    // Exactly 128 MiB is still allowed.
    EXPECT_EQ(text.size(), size_t(128) << 20);
}

// Byte E9 is 233 unsigned but -23 as a signed char. Since 'z' is 122, a signed comparison would
// put h$ before it.
TEST(StringEvaluator, ComparesBytesUnsigned)
{
    CEvaluator evaluator;
    evaluator.SetText("h$", "\xE9t\xE9");
    EXPECT_EQ(evaluator.EvaluateCondition("h$ > 'z'"), 1.0);
    EXPECT_EQ(evaluator.EvaluateCondition("h$ = '\xE9t\xE9'"), 1.0);
}

} // namespace
} // namespace qlx
