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

// The bytes to append behind a project of projectSize bytes. (Inline: the project tool writes
// stand-alone files without linking the player.)
inline std::vector<uint8_t> BuildStandAloneTrailer(bool oneInstance, std::string_view guid, uint32_t projectSize)
{
    std::vector<uint8_t> trailer;
    trailer.reserve(kStandAloneTrailerSize);
    std::string_view marker = oneInstance ? kOneInstanceMarker : std::string_view("MULTIINSTAN");
    trailer.insert(trailer.end(), marker.begin(), marker.end());
    std::string id(guid.substr(0, kGuidLength));
    id.resize(kGuidLength, ' ');
    trailer.insert(trailer.end(), id.begin(), id.end());
    trailer.insert(trailer.end(), kStandAloneMarker.begin(), kStandAloneMarker.end());
    const uint32_t s = projectSize + uint32_t(kStandAloneCountedTail);
    for (int i = 0; i < 4; ++i)
        trailer.push_back(uint8_t(s >> (8 * i)));
    return trailer;
}

// "{8-4-4-4-12}" with hexadecimal digits.
inline bool IsValidGuid(std::string_view guid)
{
    if (guid.size() != kGuidLength || guid.front() != '{' || guid.back() != '}')
        return false;
    for (std::size_t i = 1; i + 1 < guid.size(); ++i) {
        const char c = guid[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return false;
    }
    return true;
}

} // namespace qlx
