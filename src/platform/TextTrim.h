#pragma once
// Texts without the characters of a set at their start, their end or both ends. The set is the C
// locale's white space (what isspace counts) unless the caller names its own: scripts and project
// texts are trimmed of white space, lines of files and fields of commands often of fewer blanks.

#include <string_view>

namespace qlx {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

constexpr std::string_view TrimStart(std::string_view text, std::string_view characters = kWhiteSpace)
{
    const size_t start = text.find_first_not_of(characters);
    return text.substr(start == std::string_view::npos ? text.size() : start);
}

constexpr std::string_view TrimEnd(std::string_view text, std::string_view characters = kWhiteSpace)
{
    const size_t end = text.find_last_not_of(characters);
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

constexpr std::string_view Trim(std::string_view text, std::string_view characters = kWhiteSpace)
{
    return TrimEnd(TrimStart(text, characters), characters);
}

} // namespace qlx
