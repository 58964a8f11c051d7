#pragma once
// The evaluator's error texts by number. The message of an error is the text of its number, a
// blank and the extra text of the place that reports it. Numbers that no place reports keep their
// texts, so that the numbering stays whole.

#include <array>
#include <string_view>

namespace qlx {

// The numbers that evaluation reports.
enum EEvaluatorError : int {
    kEvalErrorSyntax = 1,
    kEvalErrorBraces = 4,            // a bracket or brace that does not close, or one too many
    kEvalErrorOperandMissing = 5,
    kEvalErrorExplained = 10,        // no text of its own: the extra text is the whole message
    kEvalErrorParameterCount = 11,   // no text of its own either
    kEvalErrorTrailingText = 12,     // text left after a complete expression
    kEvalErrorOverflow = 23,
};

inline constexpr std::array<std::string_view, 24> kEvaluatorErrorTexts = {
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
    "",
    "",
    "Syntax error",
    "", "", "", "", "",
    "Defined function is empty",
    "User Aborted",
    "Error, degree of the polynomial must be n>=0",
    "Error, argument in Bessel function must be x>0",
    "fact(): Error, negative argument",
    "Overflow ",
};

} // namespace qlx
