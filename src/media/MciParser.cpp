/*
 * Takes command strings apart and converts positions between milliseconds and the texts of the
 * time formats. Command text is split into words first, then shared out as verb, device and
 * parameters, with an error code when too little or too much is given. Milliseconds are the common
 * unit: parsing turns a word into them, formatting turns them back using the rates in the time
 * base. The functions keep no state between calls. Number parsers refuse a word that is not wholly
 * a number, while the reading of replies takes leading digits and falls back to 0.
 */
#include "media/MciParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qlx {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Words separated by blanks; a double quote opens a word that runs to the next double quote
// (or the end), blanks included.
std::vector<std::string> SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::string word;
        // A quote counts only where a word starts: a"b c" gives a"b and c". An empty pair of
        // quotes still yields a word, an empty one.
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos)
                close = text.size();
            word.assign(text.substr(i + 1, close - i - 1));
            // Without a closing quote this lands one past the end, so the loops must test with <
            // and not with !=.
            i = close + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !IsBlank(text[end]))
                ++end;
            word.assign(text.substr(i, end - i));
            i = end;
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The standard text-to-integer reading: blanks, a sign, digits; 0 without digits. Held to 32 bits
// as the platform's conversion held it.
int64_t IntegerValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping inside the loop keeps a long run of digits from overflowing. The cap is
        // 2147483648, one above the positive limit, so that -2147483648 can still be reached; the
        // positive case is trimmed after the sign is applied.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return value;
}

} // namespace

std::string MciLowered(std::string_view text)
{
    std::string out(text);
    // Bytes outside A to Z stay as they are, whatever the locale, so the length never changes.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

SMciParse ParseMciCommand(std::string_view text)
{
    SMciParse result;
    if (text.size() > kMaxMciCommandLength) {
        result.error = kMciErrParamOverflow;
        return result;
    }
    std::vector<std::string> words = SplitWords(text);
    if (words.empty()) {
        result.error = kMciErrMissingCommandString;
        return result;
    }
    // A verb alone is an error here, so a successful parse has both a verb and a device word,
    // though a quoted device may be empty.
    if (words.size() < 2) {
        result.error = kMciErrMissingDeviceName;
        return result;
    }
    SMciCommand& command = result.command;
    command.verb = MciLowered(words[0]);
    command.device = words[1];
    command.deviceLower = MciLowered(words[1]);
    command.words.assign(words.begin() + 2, words.end());
    // Keeps wordsLower index for index with words, so a keyword found in one gives the position of
    // its original spelling in the other.
    for (const std::string& word : command.words)
        command.wordsLower.push_back(MciLowered(word));
    return result;
}

std::optional<uint32_t> ParseMciNumber(std::string_view word)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. Longer words are
    // refused even when the extra digits are leading zeros.
    if (word.empty() || word.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return uint32_t(value);
}

std::optional<int32_t> ParseMciSignedNumber(std::string_view word)
{
    bool negative = !word.empty() && word[0] == '-';
    std::optional<uint32_t> magnitude = ParseMciNumber(negative ? word.substr(1) : word);
    // The range is symmetric: -2147483648 is refused, so the negation below cannot overflow. A
    // lone "-" leaves an empty magnitude and fails too, as does a leading "+".
    if (!magnitude || *magnitude > uint32_t(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return negative ? -int32_t(*magnitude) : int32_t(*magnitude);
}

// The comparison is exact, so the word must already be lower-cased.
std::optional<EMciTimeFormat> ParseMciTimeFormat(std::string_view word)
{
    if (word == "milliseconds" || word == "ms")
        return EMciTimeFormat::Milliseconds;
    if (word == "frames")
        return EMciTimeFormat::Frames;
    if (word == "hms")
        return EMciTimeFormat::Hms;
    if (word == "msf")
        return EMciTimeFormat::Msf;
    if (word == "tmsf")
        return EMciTimeFormat::Tmsf;
    if (word == "samples")
        return EMciTimeFormat::Samples;
    if (word == "bytes")
        return EMciTimeFormat::Bytes;
    return std::nullopt;
}

std::string_view MciTimeFormatName(EMciTimeFormat format)
{
    switch (format) {
    case EMciTimeFormat::Milliseconds: return "milliseconds";
    case EMciTimeFormat::Frames: return "frames";
    case EMciTimeFormat::Hms: return "hms";
    case EMciTimeFormat::Msf: return "msf";
    case EMciTimeFormat::Tmsf: return "tmsf";
    case EMciTimeFormat::Samples: return "samples";
    case EMciTimeFormat::Bytes: return "bytes";
    }
    return "milliseconds";
}

namespace {

// Disc frames: the colon formats count 75 a second.
constexpr int64_t kDiscFramesPerSecond = 75;

int64_t PerSecondToUnits(int64_t milliseconds, double perSecond)
{
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a unit. Rounding down pairs with the rounding up in ParseMciTime: at 30 frames a second,
    // frame 1 parses to 34 ms, and 34 * 30 / 1000 = 1.02 gives frame 1 again, where 33 ms would
    // give 0.
    return int64_t(std::floor(double(milliseconds) * perSecond / 1000.0 + 1e-9));
}

} // namespace

std::string FormatMciTime(int64_t ms, EMciTimeFormat format, const SMciTimeBase& base)
{
    // Negative positions are written as 0.
    ms = std::max<int64_t>(0, ms);
    char text[64];
    const int64_t seconds = ms / 1000;
    switch (format) {
    case EMciTimeFormat::Milliseconds:
        return std::to_string(ms);
    case EMciTimeFormat::Frames:
        return std::to_string(PerSecondToUnits(ms, base.framesPerSecond));
    case EMciTimeFormat::Samples:
        return std::to_string(PerSecondToUnits(ms, base.samplesPerSecond));
    case EMciTimeFormat::Bytes:
        return std::to_string(PerSecondToUnits(ms, base.bytesPerSecond));
    case EMciTimeFormat::Hms:
        // Hours wrap at 100 to stay two digits wide. 3725000 ms gives 01:02:05.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600 % 100), int(seconds / 60 % 60),
                      int(seconds % 60));
        return text;
    case EMciTimeFormat::Msf:
        // The part of a second left over is scaled to disc frames and cut: 65500 ms gives
        // 01:05:37, as 500 * 75 / 1000 is 37.5.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 60 % 100), int(seconds % 60),
                      int(ms % 1000 * kDiscFramesPerSecond / 1000));
        return text;
    case EMciTimeFormat::Tmsf:
        // The track is written as 1 at every position, and minutes wrap at 100 instead of moving
        // to another track.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", 1, int(seconds / 60 % 100), int(seconds % 60),
                      int(ms % 1000 * kDiscFramesPerSecond / 1000));
        return text;
    }
    return std::to_string(ms);
}

std::optional<int64_t> ParseMciTime(std::string_view word, EMciTimeFormat format, const SMciTimeBase& base)
{
    auto units = [&](double perSecond) -> std::optional<int64_t> {
        std::optional<uint32_t> n = ParseMciNumber(word);
        // A rate of 0, as for a clip without frames, cannot be divided by, so the word is refused.
        if (!n || perSecond <= 0)
            return std::nullopt;
        // Rounds up to the first whole millisecond that lies inside the unit; the small
        // subtraction stops a rounding error from adding one more.
        return int64_t(std::ceil(double(*n) * 1000.0 / perSecond - 1e-9));
    };
    // Colon forms: up to four fields of numbers; missing leading fields are 0.
    auto fields = [&](size_t count) -> std::optional<std::vector<int64_t>> {
        std::vector<int64_t> parts;
        size_t start = 0;
        while (true) {
            size_t colon = word.find(':', start);
            std::string_view part = word.substr(start, colon == std::string_view::npos ? colon : colon - start);
            std::optional<uint32_t> n = ParseMciNumber(part);
            // The cap on each field keeps the sums below far inside 64 bits. An empty field, as in
            // "1::2" or after a trailing colon, fails as a number.
            if (!n || *n > 100000)
                return std::nullopt;
            parts.push_back(*n);
            if (colon == std::string_view::npos)
                break;
            start = colon + 1;
        }
        // Must come before the padding, where count - parts.size() would wrap around for too many
        // fields.
        if (parts.size() > count)
            return std::nullopt;
        // Padding at the front makes the last field the smallest unit: "2:30" is 150000 ms as hms,
        // but 2 seconds and 30 disc frames, 2400 ms, as msf. Fields are not held to 59, so "0:90"
        // as hms is 90 seconds.
        parts.insert(parts.begin(), count - parts.size(), 0);
        return parts;
    };
    switch (format) {
    case EMciTimeFormat::Milliseconds:
        if (std::optional<uint32_t> n = ParseMciNumber(word))
            return int64_t(*n);
        return std::nullopt;
    case EMciTimeFormat::Frames:
        return units(base.framesPerSecond);
    case EMciTimeFormat::Samples:
        return units(base.samplesPerSecond);
    case EMciTimeFormat::Bytes:
        return units(base.bytesPerSecond);
    case EMciTimeFormat::Hms:
        if (auto f = fields(3))
            return ((*f)[0] * 3600 + (*f)[1] * 60 + (*f)[2]) * 1000;
        return std::nullopt;
    case EMciTimeFormat::Msf:
        if (auto f = fields(3))
            return ((*f)[0] * 60 + (*f)[1]) * 1000 + (*f)[2] * 1000 / kDiscFramesPerSecond;
        return std::nullopt;
    case EMciTimeFormat::Tmsf:
        // One track: the track field is taken as the first.
        if (auto f = fields(4))
            return ((*f)[1] * 60 + (*f)[2]) * 1000 + (*f)[3] * 1000 / kDiscFramesPerSecond;
        return std::nullopt;
    }
    return std::nullopt;
}

double ReadMciReply(std::string_view reply)
{
    // The default reading, replaced below for the special replies; a text without leading digits
    // gives 0.
    double value = double(IntegerValue(reply));
    if (reply == "playing")
        value = -2;
    const size_t colon = reply.find(':');
    // A colon in first place does not count as a time and leaves the integer reading.
    if (colon != std::string_view::npos && colon >= 1) {
        // Two characters after the first colon are read and the rest is ignored, so "02:35:10"
        // gives 60 * 2 + 35 = 155.
        std::string_view after = reply.substr(colon + 1, 2);
        value = 60.0 * double(IntegerValue(reply.substr(0, colon))) + double(IntegerValue(after));
    } else if (reply == "stopped") {
        value = -1;
    }
    return value;
}

} // namespace qlx
