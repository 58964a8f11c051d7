// The evaluator's error texts by number, written out here once more and on their own: scripts and
// their authors see these messages, and a text moved to a neighbouring number would still make a
// sound table.

#include "script/EvaluatorErrors.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(EvaluatorErrors, EveryNumberHasItsPinnedText)
{
    const char* const pinned[] = {
        " -- no error --",
        "Syntax Error",
        "Invalid number of arguments",
        "Unmatch brackets '[]'",
        "Unmatched braces '()'",
        "Syntax Error - Operand missing",
        "Division by zero",
        "Expected end of Function arguments ')'",
        "Variable not found :",
        "Variable not found :",
        "", "",                               // 10, 11: the extra text is the message
        "Syntax error",
        "", "", "", "", "",                   // 13 to 17
        "Defined function is empty",
        "User Aborted",
        "Error, degree of the polynomial must be n>=0",
        "Error, argument in Bessel function must be x>0",
        "fact(): Error, negative argument",
        "Overflow ",
    };
    ASSERT_EQ(std::size(pinned), kEvaluatorErrorTexts.size());
    for (size_t i = 0; i < std::size(pinned); ++i)
        EXPECT_EQ(kEvaluatorErrorTexts[i], pinned[i]) << "error " << i;
}

} // namespace
} // namespace qlx
