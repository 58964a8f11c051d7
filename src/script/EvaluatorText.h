#pragma once
// Byte-string helpers shared by the expression evaluator, its functions and the variable store.
// Number conversions here never depend on the C locale: a Qt application switches LC_NUMERIC to
// the user's locale, and projects always write numbers with a point.

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

// White space as the trimming of project texts sees it.
constexpr bool IsTrimSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
std::string_view TrimText(std::string_view text);

// Reads the longest leading number of the text the way the C runtime's text-to-double conversion
// of the authoring platform did: leading white space, a sign, digits with one point, and an
// exponent written with e, E, d or D. No infinities, no hexadecimal. 0 when nothing fits.
double ParseLeadingDouble(std::string_view text);
// The C runtime's text-to-integer conversion: white space, sign, decimal digits; 0 when none.
int ParseLeadingInt(std::string_view text);

// A double truncated toward zero to a 32-bit integer. Values outside the range give the integer
// the processor's conversion gives for them (INT32_MIN), so that no input is undefined behaviour.
int32_t TruncToInt(double value);
// Truncated toward zero, then the low 32 bits of the 64-bit integer (bitwise operators).
int32_t TruncToLow32(double value);

// Appends "%.12g" of the value.
void AppendNumber(std::string& out, double value);
// Appends "%d" when the value is integral (and fits an int), "%.12g" otherwise.
void AppendIntegralOrNumber(std::string& out, double value);
void AppendInt(std::string& out, int64_t value);

// A list separator: text that starts with "0x" is the hexadecimal code of one character, which
// is then stored in storage; any other text is the separator itself.
std::string_view SeparatorText(std::string_view separator, char& storage);

// Letter case in the project's ANSI code page (Windows-1252: ASCII letters plus the accented
// letters of the upper half).
char ToLowerAnsi(char c);
char ToUpperAnsi(char c);
constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace qlx
