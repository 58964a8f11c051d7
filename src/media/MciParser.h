#pragma once
// The text side of MCI command strings: splitting a string into its verb, its device and its
// words, reading numbers and time values, and the error codes a failing string gives. Nothing here
// touches a device, so the parser can be exercised on any input by itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// The MCI error codes the interpreter returns (0 is success). The numbers are those of the
// platform's multimedia interface, so that a caller comparing them sees the same values.
enum EMciError : uint32_t {
    kMciOk = 0,
    kMciErrInvalidDeviceId = 257,
    kMciErrUnrecognizedKeyword = 259,
    kMciErrUnrecognizedCommand = 261,
    kMciErrHardware = 262,
    kMciErrInvalidDeviceName = 263,
    kMciErrOutOfMemory = 264,
    kMciErrCannotLoadDriver = 266,
    kMciErrMissingCommandString = 267,
    kMciErrParamOverflow = 268,
    kMciErrBadInteger = 270,
    kMciErrMissingParameter = 273,
    kMciErrUnsupportedFunction = 274,
    kMciErrFileNotFound = 275,
    kMciErrCannotUseAllOrNone = 279,
    kMciErrOutOfRange = 282,
    kMciErrFlagsNotCompatible = 284,
    kMciErrDeviceTypeRequired = 287,
    kMciErrDuplicateAlias = 289,
    kMciErrBadConstant = 290,
    kMciErrMissingDeviceName = 292,
    kMciErrBadTimeFormat = 293,
    kMciErrNoWindow = 346,
};

// One command string taken apart: the verb and the device lower-cased for comparison, the device
// as written (a file name keeps its letter case), and the words after it. Double quotes group a
// word with blanks in it and are removed.
struct SMciCommand {
    std::string verb;
    std::string device;        // as written
    std::string deviceLower;
    std::vector<std::string> words;        // as written
    std::vector<std::string> wordsLower;
};

// Longest command string taken; longer ones fail with kMciErrParamOverflow, as the platform's
// fixed buffers refused them.
inline constexpr size_t kMaxMciCommandLength = 4096;

struct SMciParse {
    uint32_t error = kMciOk;
    SMciCommand command;
};
SMciParse ParseMciCommand(std::string_view text);

// ASCII letters lower-cased, as MCI compares its words and names.
std::string MciLowered(std::string_view text);

// A word read as an unsigned decimal integer that fits 32 bits (MCI numbers are DWORDs).
std::optional<uint32_t> ParseMciNumber(std::string_view word);
// A signed one (window coordinates).
std::optional<int32_t> ParseMciSignedNumber(std::string_view word);

// The time formats a device can count positions in.
enum class EMciTimeFormat : uint8_t { Milliseconds, Frames, Hms, Msf, Tmsf, Samples, Bytes };
std::optional<EMciTimeFormat> ParseMciTimeFormat(std::string_view wordLower);
// The name "status ... time format" replies with.
std::string_view MciTimeFormatName(EMciTimeFormat format);

// What the device needs to convert between its time formats and milliseconds.
struct SMciTimeBase {
    double framesPerSecond = 0;   // 0 when the clip has no frames
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
};
// A position in milliseconds written in a time format ("%u" numbers, or the colon forms
// hh:mm:ss, mm:ss:ff and tt:mm:ss:ff, where ff counts 75 frames a second as on a disc).
std::string FormatMciTime(int64_t milliseconds, EMciTimeFormat format, const SMciTimeBase& base);
// A position given in a time format (a number, or the colon forms above) in milliseconds.
std::optional<int64_t> ParseMciTime(std::string_view word, EMciTimeFormat format, const SMciTimeBase& base);

// The numeric reading of a reply that MCICommand stores in MCIResult: "playing" -2, "stopped" -1,
// "m:ss" as 60 m + ss, otherwise the integer value of the text.
double ReadMciReply(std::string_view reply);

} // namespace qlx
