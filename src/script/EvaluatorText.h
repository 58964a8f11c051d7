#pragma once
// Byte-string helpers shared by the expression evaluator, its functions and the variable store.
// Number conversions here never depend on the C locale: a Qt application switches LC_NUMERIC to
// the user's locale, and projects always write numbers with a point.

#include "platform/AsciiCase.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qlx {

// White space as the trimming of project texts sees it.
constexpr bool IsTrimSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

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

// A fast hash of a short byte string (names, expression texts), eight bytes at a time.
inline uint64_t HashText(std::string_view text)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* p = text.data();
    const size_t size = text.size();
    auto load64 = [](const char* q) {
        uint64_t v;
        std::memcpy(&v, q, 8);
        return v;
    };
    auto load32 = [](const char* q) {
        uint32_t v;
        std::memcpy(&v, q, 4);
        return uint64_t(v);
    };
    uint64_t h = 0xC2B2AE3D27D4EB4Full ^ (uint64_t(size) * kMul);
    auto mix = [&](uint64_t v) {
        h = (h ^ v) * kMul;
        h ^= h >> 29;
    };
    if (size >= 8) {
        size_t i = 0;
        for (; i + 8 <= size; i += 8)
            mix(load64(p + i));
        if (i < size)
            mix(load64(p + size - 8));   // the last bytes, overlapping the previous word
    } else if (size >= 4) {
        mix(load32(p) | (load32(p + size - 4) << 32));
    } else if (size > 0) {
        mix(uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[size / 2])) << 8) |
            (uint64_t(uint8_t(p[size - 1])) << 16));
    }
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Letter case in the project's ANSI code page (Windows-1252: ASCII letters plus the accented
// letters of the upper half). ASCII letter case is in platform/AsciiCase.h.
char ToLowerAnsi(char c);
char ToUpperAnsi(char c);

} // namespace qlx
