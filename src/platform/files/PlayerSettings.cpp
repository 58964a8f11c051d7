/*
 * Keeps two lists of section, key and value entries: one that Load fills from an INI file, one
 * that Override fills in memory. Text looks in the overrides first, and Bool and Integer convert
 * what it returns, so precedence is decided in one place. ParseLine classifies lines for both Load
 * and Write, which keeps the line Write picks in step with what Load would read. Write edits the
 * file's current text under a lock instead of dumping the list, and updates the list once the file
 * is replaced.
 */
#include "platform/files/PlayerSettings.h"

#include "platform/AsciiCase.h"
#include "platform/TextTrim.h"
#include "platform/files/AtomicFile.h"

#include <QLockFile>
#include <QString>

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace qlx {

namespace {

// A settings file is a few lines written by hand; anything this large is not one.
constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

// Names and values of a line without the blanks around them (a file written on Windows keeps
// its \r).
std::string_view TrimBlanks(std::string_view text)
{
    return Trim(text, " \t\r");
}

// Bytes are compared as unsigned because plain char may be signed: UTF-8 bytes from 0x80 up would
// then be negative and fail the test against 0x20. A '.' is refused in keys alone, since
// ParseAssignment splits at the last one.
bool ValidName(std::string_view name, bool isKey)
{
    if (name.empty() || TrimBlanks(name).size() != name.size())
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '[' || c == ']' || c == '=' || (isKey && c == '.'))
            return false;
    }
    return true;
}

// Takes off one outer pair of quotes and no more, so ""a"" reads as "a". The size test keeps a
// lone quote, which is both front and back, from counting as a pair. The result points into the
// caller's text.
std::string_view UnquoteValue(std::string_view stored)
{
    stored = TrimBlanks(stored);
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        return stored.substr(1, stored.size() - 2);
    return stored;
}

// Adds quotes just where UnquoteValue would otherwise lose something: blanks at the ends, or an
// outer pair of quotes that belongs to the value. Inner quotes need no escape because the reader
// strips one pair only.
std::string QuoteValue(std::string_view value)
{
    if (TrimBlanks(value).size() != value.size() || UnquoteValue(value).size() != value.size())
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// One line of the file as the reader understands it.
struct SLine {
    enum EKind { Blank, Section, Value, Bad } kind = Blank;
    std::string name;            // the section's, or the key's
    // Points into the line given to ParseLine, so that text must outlive this struct.
    std::string_view value;      // Value lines: the value as stored
};

SLine ParseLine(std::string_view line)
{
    SLine parsed;
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#' || line.front() == ';')
        return parsed;
    if (line.front() == '[') {
        // A line that starts with '[' and ends with ']' has at least two characters, so size() - 2
        // cannot wrap. A lone "[" gets the empty name and becomes Bad.
        const std::string_view name = line.back() == ']' ? TrimBlanks(line.substr(1, line.size() - 2)) : std::string_view();
        parsed.kind = ValidName(name, false) ? SLine::Section : SLine::Bad;
        parsed.name = std::string(name);
        return parsed;
    }
    // The first '=' ends the key: "a=b=c" is key "a" with value "b=c". Without one the key is
    // empty and refused, so equals + 1 below starts from a real position.
    const std::size_t equals = line.find('=');
    const std::string_view key = equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, equals));
    if (!ValidName(key, true)) {
        parsed.kind = SLine::Bad;
        return parsed;
    }
    parsed.kind = SLine::Value;
    parsed.name = std::string(key);
    parsed.value = line.substr(equals + 1);
    return parsed;
}

// A final line break adds no empty line: "a\nb\n" gives two lines, and so does "a\nb". The views
// point into text.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

std::string CPlayerSettings::DefaultPath()
{
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        config = std::string(home) + "/.config";
    else
        config = ".config";
    return config + "/qlxplayer/qlxplayer.conf";
}

CPlayerSettings CPlayerSettings::Load(std::string hostPath, std::vector<std::string>* warnings)
{
    CPlayerSettings settings;
    // Set before the read, so that settings left at their defaults still know their path for the
    // warnings and a later Write.
    settings.m_path = std::move(hostPath);
    auto warn = [&](const std::string& text) {
        if (warnings)
            warnings->push_back(settings.m_path + ": " + text);
    };
    const std::optional<std::string> bytes = ReadHostFileIfPresent(settings.m_path);
    if (!bytes) {
        warn("cannot be read; the settings are left at their defaults");
        return settings;
    }
    if (bytes->size() > kMaxSettingsFileBytes) {
        warn("is too large for a settings file; the settings are left at their defaults");
        return settings;
    }
    // Empty means no header has been seen yet; ValidName refuses empty names, so no real section
    // looks like that.
    std::string section;
    int number = 0;
    for (const std::string_view line : SplitLines(*bytes)) {
        ++number;
        const SLine parsed = ParseLine(line);
        if (parsed.kind == SLine::Section)
            section = parsed.name;
        else if (parsed.kind == SLine::Bad)
            warn(std::to_string(number) + ": not a [SECTION] or KEY = VALUE line; skipped");
        else if (parsed.kind == SLine::Value && section.empty())
            warn(std::to_string(number) + ": a key before the first [SECTION]; skipped");
        else if (parsed.kind == SLine::Value)
            Set(settings.m_file, section, parsed.name, UnquoteValue(parsed.value));
    }
    return settings;
}

// Finding '=' first keeps dots in the value out of the split: "a.b.c=1.5" gives section "a.b", key
// "c", value "1.5". The value is taken as typed, with its blanks and quotes, unlike one read from
// the file.
std::optional<SSettingAssignment> CPlayerSettings::ParseAssignment(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = text.substr(0, equals);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    SSettingAssignment assignment{std::string(TrimBlanks(name.substr(0, dot))), std::string(TrimBlanks(name.substr(dot + 1))),
                                  std::string(text.substr(equals + 1))};
    if (!ValidName(assignment.section, false) || !ValidName(assignment.key, true))
        return std::nullopt;
    return assignment;
}

void CPlayerSettings::Override(SSettingAssignment assignment)
{
    Set(m_overrides, assignment.section, assignment.key, assignment.value);
}

const CPlayerSettings::SEntry* CPlayerSettings::Find(const std::vector<SEntry>& entries, std::string_view section,
                                                     std::string_view key)
{
    for (const SEntry& entry : entries)
        if (EqualsIgnoringAsciiCase(entry.section, section) && EqualsIgnoringAsciiCase(entry.key, key))
            return &entry;
    return nullptr;
}

// Keeps one entry per name, ignoring ASCII case, so a repeated key ends with its last value while
// the first spelling of its names stays.
void CPlayerSettings::Set(std::vector<SEntry>& entries, std::string_view section, std::string_view key,
                          std::string_view value)
{
    for (SEntry& entry : entries) {
        if (EqualsIgnoringAsciiCase(entry.section, section) && EqualsIgnoringAsciiCase(entry.key, key)) {
            entry.value = std::string(value);
            return;
        }
    }
    entries.push_back({std::string(section), std::string(key), std::string(value)});
}

// An override with an empty value still hides the file's value.
std::optional<std::string> CPlayerSettings::Text(std::string_view section, std::string_view key) const
{
    if (const SEntry* entry = Find(m_overrides, section, key))
        return entry->value;
    if (const SEntry* entry = Find(m_file, section, key))
        return entry->value;
    return std::nullopt;
}

std::string CPlayerSettings::Text(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return Text(section, key).value_or(std::string(defaultValue));
}

// An override that is not a known word gives the default, not the file's value.
bool CPlayerSettings::Bool(std::string_view section, std::string_view key, bool defaultValue) const
{
    const std::optional<std::string> text = Text(section, key);
    if (!text)
        return defaultValue;
    const std::string_view value = TrimBlanks(*text);
    for (const char* yes : {"1", "true", "yes", "on"})
        if (EqualsIgnoringAsciiCase(value, yes))
            return true;
    for (const char* no : {"0", "false", "no", "off"})
        if (EqualsIgnoringAsciiCase(value, no))
            return false;
    return defaultValue;
}

int64_t CPlayerSettings::Integer(std::string_view section, std::string_view key, int64_t defaultValue) const
{
    const std::optional<std::string> text = Text(section, key);
    if (!text)
        return defaultValue;
    std::string_view value = TrimBlanks(*text);
    // std::from_chars accepts '-' but not a leading '+'.
    if (value.starts_with('+'))
        value.remove_prefix(1);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end test refuses trailing text such as "12px"; a number beyond 64 bits sets error. Both
    // read as the default.
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
        return defaultValue;
    return number;
}

bool CPlayerSettings::Write(std::string_view section, std::string_view key, std::string_view value)
{
    if (m_path.empty() || !ValidName(section, false) || !ValidName(key, true)
        || value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    // Another copy of the player may remember its own choice at the same moment.
    QLockFile lock(QString::fromStdString(m_path + ".lock"));
    if (!lock.tryLock(5000))
        return false;
    // Read again under the lock, so that what another copy has written since Load is kept. A file
    // that cannot be taken in whole is not replaced.
    const std::optional<std::string> bytes = ReadHostFileIfPresent(m_path);
    if (!bytes || bytes->size() > kMaxSettingsFileBytes)
        return false;

    // The new line replaces the key's last line in its section (the one the reader keeps), or
    // goes after the section's last key, or into a new section at the end.
    const std::vector<std::string_view> lines = SplitLines(*bytes);
    const std::string newLine = std::string(key) + " = " + QuoteValue(value);
    std::optional<std::size_t> replace, insertAfter;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SLine parsed = ParseLine(lines[i]);
        if (parsed.kind == SLine::Section) {
            inSection = EqualsIgnoringAsciiCase(parsed.name, section);
            // The header counts as a position too, so a section without keys gets the new line
            // right below it.
            if (inSection)
                insertAfter = i;
        } else if (inSection && parsed.kind == SLine::Value) {
            insertAfter = i;
            if (EqualsIgnoringAsciiCase(parsed.name, key))
                replace = i;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty optional equals no index, so without a line to replace each old line is copied,
        // including its \r if it has one.
        text += replace == i ? std::string_view(newLine) : lines[i];
        text += '\n';
        if (!replace && insertAfter == i)
            text += newLine + '\n';
    }
    if (!replace && !insertAfter) {
        // Sets the new section off with a blank line, unless the file is empty or already ends in
        // one.
        if (!text.empty() && !text.ends_with("\n\n"))
            text += '\n';
        text += "[" + std::string(section) + "]\n" + newLine + '\n';
    }
    if (!WriteHostFileAtomically(m_path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
        return false;
    // Reached only once the file is written, so a failed write leaves the values in memory
    // unchanged as well.
    Set(m_file, section, key, value);
    return true;
}

}  // namespace qlx
