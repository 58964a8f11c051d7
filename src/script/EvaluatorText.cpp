/*
 * Converts script text to numbers and back, byte by byte and without the C locale. The double
 * conversion tries the exact short-decimal path first; text that path refuses is scanned,
 * rewritten into the plain form std::from_chars accepts and converted, with out-of-range results
 * decided from the decimal magnitude. Leading-number conversions report no errors: text without
 * digits gives 0, and oversized input gives an infinity or a saturated integer. The functions
 * share no state, and the appending ones add to the caller's string.
 */
#include "script/EvaluatorText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace qlx {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where a number's digits start, after the leading white space and an optional sign, as the C
// runtime's conversions skip them; negative tells whether the sign was '-'.
inline size_t SkipSpaceAndSign(std::string_view text, bool& negative)
{
    // At most one sign is taken, so "--5" leaves the second '-' where a digit is needed and the
    // callers return 0.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsTrimSpace(text[i]))
        ++i;
    negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// Converts a text already checked to be [-]digits[.digits][e[-+]digits] with at least one digit.
// The conversion itself reports a value out of range without giving one; the C runtime gives
// infinity or 0 there, decided here from the decimal magnitude.
double ConvertChecked(std::string_view number, long long magnitude)
{
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                     std::chars_format::general);
    (void)ptr;
    // from_chars leaves value unset here. "1e400" has magnitude 401 and becomes infinity, "1e-400"
    // has magnitude -399 and becomes 0; a leading '-' is carried over to either, giving -infinity
    // or -0.
    if (ec == std::errc::result_out_of_range) {
        const bool negative = !number.empty() && number[0] == '-';
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    if (ec != std::errc())
        return 0.0;
    return value;
}

} // namespace

// Plain decimals of up to 15 digits, the numbers scripts are made of: the digits make an exact
// integer and the power of ten is exact, so one division rounds as the full conversion would.
bool ParseShortDecimal(std::string_view text, double& value)
{
    constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                  1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    int count = 0;
    // -1 means no point seen yet; from 0 on it counts the digits after the point. "12.50" ends
    // with digits 1250 and fraction 2, so 1250 / 100 gives 12.5.
    int fraction = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Leading zeros count too. The limit keeps digits below 10^15, within the 2^53 a
            // double holds exactly, and keeps fraction inside kPowers.
            if (++count > 15)
                return false;
            digits = digits * 10 + uint64_t(c - '0');
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            // A sign, space, exponent or second point ends the short path. value is untouched on
            // failure, so the caller can fall back to the full scan.
            return false;
        }
    }
    if (count == 0)
        return false;
    value = fraction > 0 ? double(digits) / kPowers[fraction] : double(digits);
    return true;
}

double ParseLeadingDouble(std::string_view text)
{
    double quick = 0.0;
    if (ParseShortDecimal(text, quick))
        return quick;
    bool negative = false;
    size_t i = SkipSpaceAndSign(text, negative);
    const size_t n = text.size();
    // Collect the mantissa and the exponent into a plain form the conversion takes.
    std::array<char, 96> small;
    std::string large;
    size_t length = 0;
    // Up to 96 characters stay on the stack. The next one copies them to large, which takes
    // everything from then on, so a non-empty large is the sign that small is no longer complete.
    auto put = [&](char c) {
        if (length < small.size()) {
            small[length++] = c;
            return;
        }
        if (large.empty())
            large.assign(small.data(), length);
        large += c;
        ++length;
    };
    // Only '-' is passed on, because from_chars does not accept a leading '+'.
    if (negative)
        put('-');
    long long leadingDigits = 0;   // significant digits before the point
    long long leadingZeros = 0;    // zeros right after the point when nothing stands before it
    bool anyDigit = false;
    bool significant = false;
    while (i < n && IsDigit(text[i])) {
        if (text[i] != '0' || significant) {
            significant = true;
            ++leadingDigits;
        }
        anyDigit = true;
        put(text[i++]);
    }
    if (i < n && text[i] == '.') {
        put('.');
        ++i;
        while (i < n && IsDigit(text[i])) {
            if (!significant && text[i] == '0')
                ++leadingZeros;
            else
                significant = true;
            anyDigit = true;
            put(text[i++]);
        }
    }
    if (!anyDigit)
        return 0.0;
    long long exponent = 0;
    // The exponent counts only if a digit follows it: "12e" and "12e+" both give 12. D and d are
    // written as 'e', the only spelling passed to from_chars.
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            expNegative = text[j] == '-';
            ++j;
        }
        if (j < n && IsDigit(text[j])) {
            put('e');
            if (expNegative)
                put('-');
            while (j < n && IsDigit(text[j])) {
                // Stops growing once it reaches 100000, so a long run of exponent digits cannot
                // overflow it; the digits themselves still go to the conversion.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - '0');
                put(text[j++]);
            }
            if (expNegative)
                exponent = -exponent;
        }
    }
    // Roughly the power of ten of the first significant digit, of which ConvertChecked uses only
    // the sign. "123e400" gives 3 + 400, "0.001e-400" gives -2 - 400.
    const long long magnitude = (leadingDigits > 0 ? leadingDigits : -leadingZeros) + exponent;
    std::string_view plain = large.empty() ? std::string_view(small.data(), length) : std::string_view(large);
    return ConvertChecked(plain, magnitude);
}

int ParseLeadingInt(std::string_view text)
{
    bool negative = false;
    size_t i = SkipSpaceAndSign(text, negative);
    const size_t n = text.size();
    // Saturates like the C runtime's strtol-based conversion.
    int64_t value = 0;
    while (i < n && IsDigit(text[i])) {
        // Past 2147483648 further digits are skipped, as the result is already out of range. The
        // largest value reached is 21474836489, far from overflowing 64 bits, and the clamps below
        // bring it to the nearest int limit.
        if (value <= int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int(value);
}

int32_t TruncToInt(double value)
{
    // The bounds are open and one beyond the int range because truncation comes after:
    // -2147483648.9 still gives -2147483648. The negated form also sends NaN here, as its
    // comparisons are false.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

int32_t TruncToLow32(double value)
{
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    // Going through unsigned types keeps the low bits: 4294967297 gives 1 and 4294967295 gives -1.
    // NaN and values beyond 64 bits have already returned 0.
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

void AppendNumber(std::string& out, double value)
{
    // Twelve significant digits with sign and exponent need about 20 characters, so to_chars
    // cannot run out of room and its error code is not checked.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendIntegralOrNumber(std::string& out, double value)
{
    // The range test comes before the cast to int64_t, which would be undefined for infinity or
    // huge values. NaN fails the first comparison. Negative zero passes and is written as "0".
    if (value == std::trunc(value) && value > -2147483649.0 && value < 2147483648.0)
        AppendInt(out, int64_t(value));
    else
        AppendNumber(out, value);
}

// The result views either the argument or storage, so both must outlive it. "0x3B" gives ";", and
// a bare "0x" gives one zero byte.
std::string_view SeparatorText(std::string_view separator, char& storage)
{
    if (separator.size() < 2 || separator[0] != '0' || (separator[1] != 'x' && separator[1] != 'X'))
        return separator;
    uint32_t code = 0;
    for (size_t i = 2; i < separator.size(); ++i) {
        const char c = separator[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            break;
        // Only the low byte survives the cast to char, so "0x13B" gives the same character as
        // "0x3B". The first non-hexadecimal character ends the code.
        code = code * 16u + digit;
    }
    storage = char(code);
    return std::string_view(&storage, 1);
}

char ToLowerAnsi(char c)
{
    // Unsigned, because char may be signed and the upper half would then compare as negative.
    const auto u = uint8_t(c);
    if (u >= 'A' && u <= 'Z')
        return char(u + 0x20);
    // Capital accented letters lie 0x20 below their small forms. 0xD7 is the multiplication sign,
    // not a letter; the pairs that break the 0x20 distance are listed in the switch.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return char(u + 0x20);
    switch (u) {
    case 0x8A: return char(0x9A);
    case 0x8C: return char(0x9C);
    case 0x8E: return char(0x9E);
    case 0x9F: return char(0xFF);
    default: return c;
    }
}

char ToUpperAnsi(char c)
{
    const auto u = uint8_t(c);
    if (u >= 'a' && u <= 'z')
        return char(u - 0x20);
    // 0xF7 is the division sign. 0xDF has no capital in this code page and stays as it is, and
    // 0xFF is left to the switch because its capital is 0x9F.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return char(u - 0x20);
    switch (u) {
    case 0x9A: return char(0x8A);
    case 0x9C: return char(0x8C);
    case 0x9E: return char(0x8E);
    case 0xFF: return char(0x9F);
    default: return c;
    }
}

} // namespace qlx
