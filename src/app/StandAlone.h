#pragma once
// The stand-alone container: a player executable (ours or one made for Windows) with one project
// appended and a fixed trailer behind it. Read from the end of the file:
//
//   ... project (P bytes) | "ONEINSTANCE" or 11 other bytes | GUID, 38 characters | "STANDALONE" | S
//
// where S (32-bit little-endian) = P + 49 counts from the start of the project up to "STANDALONE".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

constexpr std::string_view kOneInstanceMarker = "ONEINSTANCE";
constexpr std::string_view kStandAloneMarker = "STANDALONE";
constexpr std::size_t kGuidLength = 38;
// Bytes behind the project: marker, GUID, "STANDALONE" and the size.
constexpr std::size_t kStandAloneTrailerSize = 11 + kGuidLength + 10 + 4;
// The part of the trailer counted in S.
constexpr std::size_t kStandAloneCountedTail = 11 + kGuidLength;

enum class EStandAloneError {
    None,
    CannotOpen,      // "Cannot Open <path>\n"
    NoMarker,        // "Corrupted stand-alone file (1)"
    BadProject,      // "Corrupted stand-alone file (2)"
    OutOfMemory,
};

struct SStandAloneResult {
    EStandAloneError error = EStandAloneError::None;
    std::string message;             // the text shown to the user when error is not None
    bool oneInstance = false;
    std::string guid;                // the 38 characters as stored
    std::vector<uint8_t> project;    // the project record alone, starting with its magic string
    bool ok() const { return error == EStandAloneError::None; }
};

// Reads the trailer and the project of a stand-alone file. shownPath is the path the "Cannot Open"
// message names (the player shows Windows-form paths).
SStandAloneResult ReadStandAlone(const std::string& hostPath, std::string_view shownPath);
// Same, over bytes already in memory.
SStandAloneResult ReadStandAloneBytes(const std::vector<uint8_t>& file);

// Whether the file ends with a stand-alone trailer ("STANDALONE" and a size); says nothing about
// whether the project behind it is sound.
bool HasStandAloneTrailer(const std::string& hostPath);

// The bytes to append behind a project of projectSize bytes.
std::vector<uint8_t> BuildStandAloneTrailer(bool oneInstance, std::string_view guid, uint32_t projectSize);

// "{8-4-4-4-12}" with hexadecimal digits.
bool IsValidGuid(std::string_view guid);

} // namespace qlx
