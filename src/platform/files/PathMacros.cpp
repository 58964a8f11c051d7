/*
 * Replaces macro tokens in a text with stored folder values, taking care that a backslash stands
 * between each value and what follows it. The values must be set before expansion, which only
 * reads them.
 */
#include "platform/files/PathMacros.h"

#include "platform/TextTrim.h"

#include <array>

namespace qlx {

namespace {

void ReplaceAll(std::string& text, std::string_view token, std::string_view replacement)
{
    // The search resumes behind the inserted value, so a value that holds its own token cannot
    // loop forever.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + replacement.size()))
        text.replace(at, token.size(), replacement);
}

}  // namespace

void CPathMacros::SetExecutablePath(std::string_view windowsPath)
{
    // "C:\Game\play.exe" gives "C:\Game" and "C:"; without a backslash both values become empty.
    const size_t last = windowsPath.rfind('\\');
    const size_t first = windowsPath.find('\\');
    m_srcDir = last == std::string_view::npos ? std::string() : std::string(windowsPath.substr(0, last));
    m_srcDrive = first == std::string_view::npos ? std::string() : std::string(windowsPath.substr(0, first));
}

std::string CPathMacros::ExpandPathMacros(std::string_view text) const
{
    const std::array<std::pair<std::string_view, const std::string*>, 8> table = {{
        {"<SrcDir>", &m_srcDir},
        {"<SrcDrive>", &m_srcDrive},
        {"<CD>", &m_cd},
        {"<File>", &m_file},
        {"<Embedded>", &m_embedded},
        {"<Windows>", &m_windows},
        {"<System>", &m_system},
        {"<Temp>", &m_temp},
    }};
    const std::string_view trimmed = Trim(text);

    // Copied from the untrimmed text, so outer blanks survive; the trimmed view serves only for
    // searching.
    std::string result(text);
    // Every macro starts with this; most texts hold none.
    if (trimmed.find('<') == std::string_view::npos)
        return result;
    for (const auto& [token, value] : table) {
        const size_t at = trimmed.find(token);
        if (at == std::string_view::npos)
            continue;
        // "<File>" stands for the whole text: anything around it, and replacements already made,
        // are dropped.
        if (value == &m_file)
            return m_file;
        // The separator is chosen once, from the first occurrence, and used for every occurrence.
        const size_t after = at + token.size();
        // With "C:\Game" as value, "<SrcDir>\a.txt" and "<SrcDir>a.txt" both become
        // "C:\Game\a.txt".
        const bool followedBySeparator = after < trimmed.size() && trimmed[after] == '\\';
        ReplaceAll(result, token, followedBySeparator ? *value : *value + '\\');
    }
    return result;
}

}  // namespace qlx
