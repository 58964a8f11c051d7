#include "platform/files/ProfileStore.h"

#include "platform/files/AtomicFile.h"

#include <QLockFile>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file is an INI form of the registry keys it stands for:
//
//   [Section]
//   IntKey=dword:0000007b
//   TextKey="any text, with \" \\ and \x0a escaped"
//
// Names are UTF-8 with the bytes that would break a line's meaning written as %XX.

namespace qlx {

namespace fs = std::filesystem;

struct CProfileStore::SValue {
    bool isInt = false;
    int number = 0;
    std::string text;   // UTF-8
};

namespace {

struct SKeyValue {
    std::string name;
    bool isInt = false;
    int number = 0;
    std::string text;
};

struct SSection {
    std::string name;
    std::vector<SKeyValue> values;
};

using SIni = std::vector<SSection>;

bool SameName(const std::string& a, const std::string& b)
{
    return a == b ||
           QString::fromUtf8(a.data(), qsizetype(a.size())).compare(QString::fromUtf8(b.data(), qsizetype(b.size())),
                                                                     Qt::CaseInsensitive) == 0;
}

const char* const kHex = "0123456789abcdef";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string EscapeName(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == name.size());
        if (c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' || c == '=' || c == ';' || c == '#' ||
            c == '"' || edgeBlank) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string UnescapeName(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string QuoteText(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + '"';
}

// The text of a quoted value; a value without quotes (edited by hand) is taken as it stands.
std::string UnquoteText(std::string_view text)
{
    if (text.size() < 2 || text.front() != '"')
        return std::string(text);
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            break;
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
                out += char(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
                i += 3;
                continue;
            }
            out += next;
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

SSection& FindOrAddSection(SIni& ini, const std::string& name)
{
    for (SSection& section : ini)
        if (SameName(section.name, name))
            return section;
    ini.push_back({name, {}});
    return ini.back();
}

SKeyValue& FindOrAddValue(SSection& section, const std::string& name)
{
    for (SKeyValue& value : section.values)
        if (SameName(value.name, name))
            return value;
    section.values.push_back({name, false, 0, {}});
    return section.values.back();
}

SIni Parse(std::string_view file)
{
    SIni ini;
    SSection* section = nullptr;
    while (!file.empty()) {
        const size_t end = file.find('\n');
        const std::string_view line = Trim(file.substr(0, end));
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = &FindOrAddSection(ini, UnescapeName(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t equals = line.find('=');
        if (!section || equals == std::string_view::npos)
            continue;
        SKeyValue& value = FindOrAddValue(*section, UnescapeName(Trim(line.substr(0, equals))));
        const std::string_view stored = Trim(line.substr(equals + 1));
        uint32_t number = 0;
        if (stored.starts_with("dword:") && stored.size() > 6 && stored.size() <= 14) {
            auto [ptr, ec] = std::from_chars(stored.data() + 6, stored.data() + stored.size(), number, 16);
            if (ec == std::errc() && ptr == stored.data() + stored.size()) {
                value.isInt = true;
                value.number = int(number);
                value.text.clear();
                continue;
            }
        }
        value.isInt = false;
        value.text = UnquoteText(stored);
    }
    return ini;
}

std::string Serialise(const SIni& ini)
{
    std::string out;
    for (const SSection& section : ini) {
        out += '[' + EscapeName(section.name) + "]\n";
        for (const SKeyValue& value : section.values) {
            out += EscapeName(value.name) + '=';
            if (value.isInt) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "dword:%08x", unsigned(value.number));
                out += digits;
            } else {
                out += QuoteText(value.text);
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

CProfileStore::CProfileStore(std::string iniHostPath, CCodePage codePage)
    : m_path(std::move(iniHostPath)), m_codePage(std::move(codePage))
{
}

std::string CProfileStore::DefaultPath()
{
    std::string config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    if (config.empty())
        config = ".";
    return config + "/Talvique/Quillanex Player 4.9.8.ini";
}

CProfileStore CProfileStore::CreateDefault(CCodePage codePage)
{
    return CProfileStore(DefaultPath(), std::move(codePage));
}

bool CProfileStore::Write(std::string_view section, std::string_view key, const SValue& value)
{
    std::error_code ec;
    const fs::path path(m_path);
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    // Other running players may write the same store: read, change and replace under one lock.
    QLockFile lock(QString::fromStdString(m_path + ".lock"));
    if (!lock.tryLock(5000))
        return false;
    auto bytes = ReadHostFileIfPresent(m_path);
    if (!bytes)
        return false;
    SIni ini = Parse(*bytes);
    SKeyValue& stored = FindOrAddValue(FindOrAddSection(ini, m_codePage.ToUtf8(section)), m_codePage.ToUtf8(key));
    stored.isInt = value.isInt;
    stored.number = value.number;
    stored.text = value.text;
    const std::string text = Serialise(ini);
    return WriteHostFileAtomically(m_path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<CProfileStore::SValue> CProfileStore::Read(std::string_view section, std::string_view key) const
{
    auto bytes = ReadHostFileIfPresent(m_path);
    if (!bytes)
        return std::nullopt;
    const SIni ini = Parse(*bytes);
    const std::string sectionName = m_codePage.ToUtf8(section);
    const std::string keyName = m_codePage.ToUtf8(key);
    for (const SSection& s : ini) {
        if (!SameName(s.name, sectionName))
            continue;
        for (const SKeyValue& v : s.values)
            if (SameName(v.name, keyName))
                return SValue{v.isInt, v.number, v.text};
        return std::nullopt;
    }
    return std::nullopt;
}

bool CProfileStore::WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    return Write(section, key, SValue{true, value, {}});
}

bool CProfileStore::WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    return Write(section, key, SValue{false, 0, m_codePage.ToUtf8(value)});
}

int CProfileStore::GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const
{
    auto value = Read(section, key);
    return value && value->isInt ? value->number : defaultValue;
}

std::string CProfileStore::GetProfileString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue) const
{
    auto value = Read(section, key);
    return value && !value->isInt ? m_codePage.FromUtf8(value->text) : std::string(defaultValue);
}

}  // namespace qlx
