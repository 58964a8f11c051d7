/*
 * Pins how the evaluator computes numeric expressions: operators, number syntax, comparisons,
 * names, error texts and the value that is still returned after an error. Most cases are table
 * rows fed to one parameterised test, which builds a new evaluator per row and checks value and
 * message together. Separate tests cover what rows cannot show: assignments that last across
 * calls, the place shown with an error, very deep nesting and number formatting.
 */
#include "script/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qlx {
namespace {

// The mode decides what "=" after a variable name means: store the right side, or compare with it.
// After anything but a name it compares in both modes, as 0.1+0.2=0.3 shows.
constexpr bool kAssign = false;
constexpr bool kCondition = true;

// Messages as the evaluator writes them: table text, a blank, extra text.
constexpr const char* kOk = nullptr;
// Ends in a blank because the separator is written even when no extra text follows.
constexpr const char* kSyntax = "Syntax Error ";
constexpr const char* kOperand = "Syntax Error - Operand missing ";
constexpr const char* kLeftOver = "Syntax error ";
// Two blanks: the separator and one that begins the extra text. kOverflow has two for another
// reason, as its table text itself ends in a blank.
constexpr const char* kMissingClose = "Unmatched braces '()'  Expected ')'";
constexpr const char* kMissingSquare = "Unmatched braces '()'  Expected ']'";
constexpr const char* kTooManyClose = "Unmatched braces '()'  : You have more ')' braces than '('";
constexpr const char* kOverflow = "Overflow  ";
// Used when the whole expression ends up as a string; kStringInside is for a string met as an
// operand, as in s$ + 1.
constexpr const char* kStringAtEnd =
    " Using String variable in the wrong place \nor as a part of non-string expression..";
constexpr const char* kStringInside =
    " String on wrong place \nor using string in non-string expression.";

// The value counts even when a message is expected, since evaluation goes on after an error.
struct SCase {
    const char* text;
    bool condition;
    double value;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SCase.
// Without it a failing row would be shown as raw bytes instead of its expression.
void PrintTo(const SCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumericExpression : public ::testing::TestWithParam<SCase> {};

TEST_P(NumericExpression, ValueAndError)
{
    const SCase& c = GetParam();
    // A new evaluator for each row keeps variables and errors of one row out of the next.
    CEvaluator evaluator;
    evaluator.SetNumber("n", 4);
    // Two names that differ only in case must stay two variables: Count + count is 3, and COUNT,
    // set nowhere, reads as 0.
    evaluator.SetNumber("Count", 1);
    evaluator.SetNumber("count", 2);
    evaluator.SetText("s$", "abc");
    const double value = c.condition ? evaluator.EvaluateCondition(c.text) : evaluator.Evaluate(c.text);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which would let the largest finite
    // double pass as infinity, so infinities are compared exactly.
    if (std::isinf(c.value))
        EXPECT_EQ(value, c.value);
    else
        EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(evaluator.HasError(), c.message != nullptr);
    EXPECT_EQ(evaluator.ErrorMessage(), c.message ? c.message : "");
}

const double kInf = std::numeric_limits<double>::infinity();

// A minus without a left operand subtracts from 0, which makes 2*-3 come out as 2*0 - 3. Exponents
// are cut to whole numbers first, so 2^1.9 is 2^1. Results above the limit become 1e301 with an
// overflow error, while 7/0 gives 0 and no error. 1^1e15 would take far too long if powers were
// multiplied out one step at a time.
INSTANTIATE_TEST_SUITE_P(Arithmetic, NumericExpression, ::testing::Values(
    SCase{"1+2*3", kAssign, 7, kOk},
    SCase{"(1+2)*3", kAssign, 9, kOk},
    SCase{"8/2/2", kAssign, 2, kOk},
    SCase{"7-2-1", kAssign, 4, kOk},
    SCase{"7/0", kAssign, 0, kOk},
    SCase{"1e200*1e200", kAssign, 1e301, kOverflow},
    SCase{"1e302", kAssign, 1e301, kOverflow},
    SCase{"(0-1e200)*1e200", kAssign, -kInf, kOk},   // negative results are not limited
    SCase{"-5", kAssign, -5, kOk},
    SCase{"2*-3", kAssign, -3, kOk},                 // (2*0) - 3
    SCase{"10--2", kAssign, 8, kOk},                 // 10 - 0 - 2
    SCase{"2^3", kAssign, 8, kOk},
    SCase{"2^0.5", kAssign, 1, kOk},
    SCase{"2^1.9", kAssign, 2, kOk},
    SCase{"2^-1", kAssign, 0, kOk},                  // (2^0) - 1
    SCase{"(0-2)^3", kAssign, -8, kOk},
    SCase{"2*3^2", kAssign, 18, kOk},
    SCase{"2^3^2", kAssign, 8, kLeftOver},           // no chaining
    SCase{"10^400", kAssign, 1e301, kOverflow},
    SCase{"1.0000001^1e12", kAssign, 1e301, kOverflow},
    SCase{"1^1e15", kAssign, 1, kOk}));

// An exponent may carry a minus but no plus, and an E without digits adds nothing: 1E+5 is 1 + 5 =
// 6. After a stray character the number read so far is kept, so 2x gives 2 with an error. A number
// has to start with a digit, so .5 is a syntax error with the value -1.
INSTANTIATE_TEST_SUITE_P(Numbers, NumericExpression, ::testing::Values(
    SCase{"1E-5", kAssign, 1e-5, kOk},
    SCase{"1E+5", kAssign, 6, kOk},                  // the number 1E, then + 5
    SCase{"1d2", kAssign, 100, kOk},
    SCase{"1 2 . 5", kAssign, 12.5, kOk},            // blanks vanish inside numbers
    SCase{"3.5e", kAssign, 3.5, kOk},
    SCase{"2x", kAssign, 2, kOperand},
    SCase{"2(", kAssign, 2, kOperand},
    SCase{".5", kAssign, -1, kSyntax}));

// Equality has a tolerance: a difference of 1e-11 still counts as equal, 1e-9 does not.
// Comparisons chain from the left on 1 and 0, so 3 > 2 > 1 becomes 1 > 1, which is 0. The bit
// operators drop fractions and keep 32 bits: 4294967297 is 2^32 + 1, leaving 1.
INSTANTIATE_TEST_SUITE_P(ComparisonAndLogic, NumericExpression, ::testing::Values(
    SCase{"0.1+0.2=0.3", kCondition, 1, kOk},
    SCase{"0.1+0.2=0.3", kAssign, 1, kOk},
    SCase{"1=1.00000000001", kCondition, 1, kOk},
    SCase{"1=1.000000001", kCondition, 0, kOk},
    SCase{"3 > 2 > 1", kCondition, 0, kOk},
    SCase{"2 < 3 = 1", kCondition, 1, kOk},
    SCase{"1 <= 1", kCondition, 1, kOk},
    SCase{"1 =< 2", kCondition, 1, kOk},
    SCase{"2 >= 3", kCondition, 0, kOk},
    SCase{"2 => 1", kCondition, 1, kOk},
    SCase{"1 <> 2", kCondition, 1, kOk},
    SCase{"1 >< 1", kCondition, 0, kOk},
    SCase{"1 == 1", kCondition, 1, kOk},
    SCase{"5 << 3", kCondition, 5, kOk},             // unknown pair keeps the left value
    SCase{"5 >> 9", kCondition, 5, kOk},
    SCase{"5 | 2", kCondition, 7, kOk},
    SCase{"6 & 3", kCondition, 2, kOk},
    SCase{"2.9 | 0", kCondition, 2, kOk},
    SCase{"-1 & 255", kCondition, 255, kOk},
    SCase{"1 | 2 & 3", kCondition, 3, kOk},          // same precedence, from the left
    SCase{"4294967297 | 0", kCondition, 1, kOk},     // low 32 bits
    SCase{"n > 3 & n < 5", kCondition, 1, kOk}));

// TRUE and FALSE are constants only in capitals. Where an operand should start but cannot, the
// value -1 stands in, so "*5" gives -1 * 5 = -5. An unset string variable compares as empty text.
// Missing brackets are reported, yet (1+2 still yields 3.
INSTANTIATE_TEST_SUITE_P(NamesAndErrors, NumericExpression, ::testing::Values(
    SCase{"TRUE + 1", kAssign, 2, kOk},
    SCase{"FALSE", kAssign, 0, kOk},
    SCase{"true", kAssign, 0, kOk},                  // a variable named true
    SCase{"Count + count", kAssign, 3, kOk},
    SCase{"COUNT", kAssign, 0, kOk},
    SCase{"n * n", kAssign, 16, kOk},
    SCase{"x = 3", kCondition, 0, kOk},
    SCase{"s$", kAssign, 0, kStringAtEnd},
    SCase{"s$ + 1", kAssign, 1, kStringInside},       // 0 + 1: the evaluation goes on
    SCase{"s$ = 'abc'", kCondition, 1, kOk},
    SCase{"s$ = 'ab'", kCondition, 0, kOk},
    SCase{"s$ > 'abb'", kCondition, 1, kOk},
    SCase{"s$ < 'abb'", kCondition, 0, kOk},
    SCase{"s$ > 'ABC'", kCondition, 1, kOk},
    SCase{"s$ <> 'abc'", kCondition, 0, kOk},
    SCase{"s$ >< 'x'", kCondition, 1, kOk},
    SCase{"s$ = 'abc' & n = 4", kCondition, 1, kOk},
    SCase{"nothing$ = ''", kCondition, 1, kOk},
    SCase{"s$ > 'a'", kAssign, 1, kStringInside},     // ordering only in conditions: 0 > -1
    SCase{"(1+2))", kAssign, 3, kTooManyClose},
    SCase{"(1+2", kAssign, 3, kMissingClose},
    SCase{"x[2", kCondition, 0, kMissingSquare},
    SCase{"", kAssign, -1, kSyntax},
    SCase{"*5", kAssign, -5, kSyntax},
    SCase{"2x + (3", kAssign, 2, kOperand}));         // only the first error is kept

TEST(NumericEvaluator, AssignmentModeAssignsAndConditionModeCompares)
{
    CEvaluator evaluator;
    EXPECT_EQ(evaluator.Evaluate("x = 3"), 3.0);
    EXPECT_EQ(evaluator.EvaluateCondition("x = 3"), 1.0);
    EXPECT_EQ(evaluator.EvaluateCondition("x = 4"), 0.0);
    EXPECT_EQ(evaluator.EvaluateCondition("y = 1"), 0.0);
    EXPECT_EQ(evaluator.Variables().size(), 1u);   // reading creates nothing

    // An assignment in brackets yields its value, so z becomes 2 and y becomes 2 + 1 = 3.
    EXPECT_EQ(evaluator.Evaluate("y = (z = 2) + 1"), 3.0);
    // Blanks vanish inside names as well, so this creates myvar.
    EXPECT_EQ(evaluator.Evaluate("my var = 4"), 4.0);
    EXPECT_EQ(evaluator.Evaluate("myvar"), 4.0);

    evaluator.SetNumber("idx", 2);
    // Indexes are truncated towards zero, not rounded down: 1.9 becomes 1 and -1.9 becomes -1. The
    // computed index idx+1 is 3, and the later sum is 5 + 2 + 7 = 14.
    evaluator.Evaluate("a[1.9] = 5");
    evaluator.Evaluate("a[-1.9] = 2");
    evaluator.Evaluate("a[idx+1] = 7");
    double value = 0;
    EXPECT_TRUE(evaluator.GetNumber("a[1]", value));
    EXPECT_EQ(value, 5.0);
    EXPECT_TRUE(evaluator.GetNumber("a[-1]", value));
    EXPECT_EQ(value, 2.0);
    EXPECT_TRUE(evaluator.GetNumber("a[3]", value));
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(evaluator.Evaluate("a[1] + a[ -1 ] + a[idx + 1]"), 14.0);
}

TEST(NumericEvaluator, ErrorDetailShowsThePlace)
{
    struct Case {
        const char* text;
        const char* detail;
    };
    const Case cases[] = {
        {"(1+2))", "(1+2)) ?????"},
        {"  1 + * 2  ", "1 + * ?????"},       // trimmed; up to the character after the current one
        {"2^3^2", "2^3^2"},                   // error 12 gives the whole expression
        {"(1+2", "(1+2 ?????"},
    };
    // One evaluator serves all cases, so the final 1+1 proves that a good evaluation clears both
    // message and detail of the failed one before it.
    CEvaluator evaluator;
    for (const Case& c : cases) {
        evaluator.Evaluate(c.text);
        EXPECT_TRUE(evaluator.HasError()) << c.text;
        EXPECT_EQ(evaluator.ErrorDetail(), c.detail) << c.text;
    }
    evaluator.Evaluate("1+1");
    EXPECT_FALSE(evaluator.HasError());
    EXPECT_EQ(evaluator.ErrorMessage(), "");
    EXPECT_EQ(evaluator.ErrorDetail(), "");
}

TEST(NumericEvaluator, DeepNestingEndsWithAnErrorInsteadOfExhaustingTheStack)
{
    CEvaluator evaluator;
    // The nesting limit must lie above 150 levels, so that ordinary deep brackets still work.
    const std::string reasonable = std::string(150, '(') + "1" + std::string(150, ')');
    EXPECT_EQ(evaluator.Evaluate(reasonable), 1.0);
    EXPECT_FALSE(evaluator.HasError());

    const std::string hostile = std::string(200000, '(') + "1";
    evaluator.Evaluate(hostile);
    EXPECT_TRUE(evaluator.HasError());
    // Index brackets nest through the evaluator too, so they need the limit as much as round ones
    // do. Without it these inputs could end the whole test process instead of failing one
    // expectation.
    std::string indexes;
    for (int i = 0; i < 100000; ++i)
        indexes += "a[";
    evaluator.Evaluate(indexes);
    EXPECT_TRUE(evaluator.HasError());
}

TEST(NumericEvaluator, FormatNumberUsesTwelveSignificantDigits)
{
    // Twelve digits hide binary rounding: 0.1 + 0.2 is stored as 0.30000000000000004 but prints as
    // 0.3. Trailing zeros are dropped, and 1e20, too long for twelve digits, takes the exponent
    // form.
    EXPECT_EQ(CEvaluator::FormatNumber(3), "3");
    EXPECT_EQ(CEvaluator::FormatNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(CEvaluator::FormatNumber(1.0 / 3.0), "0.333333333333");
    EXPECT_EQ(CEvaluator::FormatNumber(1e20), "1e+20");
    EXPECT_EQ(CEvaluator::FormatNumber(-2.5), "-2.5");
}

} // namespace
} // namespace qlx
