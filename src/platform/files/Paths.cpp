/*
 * Takes Windows path text apart into a drive and a list of names, and forms 8.3 short names for
 * the entries of a folder. ResolveWindowsPath picks a starting folder from the text and the
 * current directory, then AppendComponents applies the remaining names to it one by one.
 * ShortNamesOfFolder works on a whole folder at once, because the number in a short name depends
 * on the neighbouring entries. Host names arrive in UTF-8, are examined as QString and leave as
 * code page bytes. Nothing is kept between calls.
 */
#include "platform/files/Paths.h"

#include "platform/CodePage.h"
#include "platform/TextTrim.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>
#include <set>

namespace qlx {

namespace {

// Takes the byte unsigned, so that code page bytes from 0x80 up do not count as control
// characters.
bool IsForbiddenInName(unsigned char c)
{
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Adds the names of rest below path. False for a forbidden character.
bool AppendComponents(SWindowsPath& path, std::string_view rest)
{
    size_t start = 0;
    // start may equal the size after a trailing separator; that yields an empty name, which is
    // skipped, and the next step ends the loop.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsPathSeparator(rest[end]))
            ++end;
        std::string_view name = rest.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            // The root is its own parent, so "..\" can never leave the drive.
            if (!path.components.empty())
                path.components.pop_back();
            continue;
        }
        for (char c : name)
            if (IsForbiddenInName(static_cast<unsigned char>(c)))
                return false;
        // Windows drops trailing dots and blanks: "a.txt." and "a.txt " open "a.txt".
        name = TrimEnd(name, ". ");
        // A name made only of dots and blanks, such as "...", is empty by now and adds nothing.
        if (!name.empty())
            path.components.emplace_back(name);
    }
    return true;
}

// Accepts only a drive, a colon and then a separator or the end: "C:" counts as the root here,
// while "C:name" is refused because it would need a current directory itself.
std::optional<SWindowsPath> ParseAbsolute(std::string_view text)
{
    if (text.size() < 2 || !IsDriveLetter(text[0]) || text[1] != ':')
        return std::nullopt;
    if (text.size() > 2 && !IsPathSeparator(text[2]))
        return std::nullopt;
    SWindowsPath path;
    path.drive = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (!AppendComponents(path, text.substr(2)))
        return std::nullopt;
    return path;
}

bool IsShortNameSymbol(char16_t c)
{
    return std::string_view("$%'-_@~`!(){}^#&").find(char(c)) != std::string_view::npos;
}

// The characters of part as a short name takes them: blanks and dots dropped, upper case, and
// characters a short name cannot hold replaced by '_'.
std::string CleanForShortName(const QString& part, const CCodePage& codePage)
{
    QString cleaned;
    for (QChar c : part) {
        if (c == u' ' || c == u'.')
            continue;
        const QString upper = QString(c).toUpper();
        const char16_t u = upper.at(0).unicode();
        // The first character of the upper-case form decides, but the whole form is added, since
        // one letter can become two (a sharp s becomes "SS").
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || IsShortNameSymbol(u))
            cleaned += upper;
        else if (u < 0x80 || !codePage.CanEncode(upper))
            cleaned += u'_';
        else
            cleaned += upper;
    }
    return codePage.FromUnicode(cleaned);
}

std::string UpperInCodePage(std::string_view utf8, const CCodePage& codePage)
{
    return codePage.FromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUpper());
}

}  // namespace

std::string SWindowsPath::Text() const
{
    std::string text{drive, ':'};
    // The root keeps its backslash because a bare "C:" would resolve to the current directory when
    // read back.
    if (components.empty())
        return text + '\\';
    for (const std::string& name : components) {
        text += '\\';
        text += name;
    }
    return text;
}

std::optional<SWindowsPath> ResolveWindowsPath(std::string_view text, std::string_view currentDirectory)
{
    if (text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1]))
        return std::nullopt;
    SWindowsPath path;
    std::string_view rest = text;
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
        path.drive = char(std::toupper(static_cast<unsigned char>(text[0])));
        rest = text.substr(2);
        // "D:name" is relative to the current directory when that is on D:, else to D:'s root.
        if (rest.empty() || !IsPathSeparator(rest[0])) {
            auto current = ParseAbsolute(currentDirectory);
            // A current directory that is malformed or on another drive is no error here: path
            // still has no names and so means the drive's root.
            if (current && current->drive == path.drive)
                path = *current;
        }
    } else {
        // Without a drive the current directory must be valid. From "C:\Game", "\a.txt" borrows
        // only the drive and gives "C:\a.txt", while "a.txt" starts from the folder too and gives
        // "C:\Game\a.txt". Empty text gives the current directory.
        auto current = ParseAbsolute(currentDirectory);
        if (!current)
            return std::nullopt;
        path.drive = current->drive;
        if (rest.empty() || !IsPathSeparator(rest[0]))
            path = *current;
    }
    if (!AppendComponents(path, rest))
        return std::nullopt;
    return path;
}

std::string FolderOfPath(std::string_view path)
{
    const size_t at = path.find_last_of("\\/");
    // For a file in the root this gives "C:" without the backslash.
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string FileNameOfPath(std::string_view path)
{
    const size_t at = path.find_last_of("\\/");
    // A path that ends in a separator gives an empty name.
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

bool FitsShortName(std::string_view nameUtf8, const CCodePage& codePage)
{
    const QString name = QString::fromUtf8(nameUtf8.data(), qsizetype(nameUtf8.size()));
    if (name.isEmpty() || name == u"." || name == u".." || name.count(u'.') > 1 || name.startsWith(u'.'))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '.' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            IsShortNameSymbol(u))
            continue;
        // ASCII characters not accepted above, such as a blank or "+", rule the name out; others
        // pass when the code page can hold them.
        if (u < 0x80 || !codePage.CanEncode(QString(c)))
            return false;
    }
    const qsizetype dot = name.indexOf(u'.');
    const std::string base = codePage.FromUnicode(dot < 0 ? name : name.left(dot));
    const std::string ext = dot < 0 ? std::string() : codePage.FromUnicode(name.mid(dot + 1));
    // Lengths count code page bytes, not characters. A dot with nothing behind it does not fit.
    return !base.empty() && base.size() <= 8 && (dot < 0 || (!ext.empty() && ext.size() <= 3));
}

std::string MakeShortName(std::string_view longNameUtf8, int number, const CCodePage& codePage)
{
    QString name = QString::fromUtf8(longNameUtf8.data(), qsizetype(longNameUtf8.size()));
    // Leading dots go first, so that ".profile" gives "PROFIL~1" instead of being taken for an
    // extension with no base.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const std::string base = CleanForShortName(dot < 0 ? name : name.left(dot), codePage);
    const std::string ext = dot < 0 ? std::string() : CleanForShortName(name.mid(dot + 1), codePage);
    const std::string suffix = "~" + std::to_string(number);
    // Base and suffix together stay within eight bytes: "Project file.qxd" gives "PROJEC~1.QXD"
    // with number 1 and "PROJE~10.QXD" with number 10.
    const size_t baseLength = std::min<size_t>(6, suffix.size() < 8 ? 8 - suffix.size() : 0);
    std::string shortName = base.substr(0, baseLength) + suffix;
    if (!ext.empty())
        shortName += "." + ext.substr(0, 3);
    return shortName;
}

std::vector<std::string> ShortNamesOfFolder(const std::vector<std::string>& namesUtf8, const CCodePage& codePage)
{
    std::vector<std::string> shortNames(namesUtf8.size());
    std::vector<std::string> upper(namesUtf8.size());
    std::set<std::string> taken;
    // Names that already fit are claimed before any number is given out, so a generated name
    // cannot take one of them, wherever it stands in the input.
    for (size_t i = 0; i < namesUtf8.size(); ++i) {
        upper[i] = UpperInCodePage(namesUtf8[i], codePage);
        if (FitsShortName(namesUtf8[i], codePage)) {
            shortNames[i] = upper[i];
            taken.insert(upper[i]);
        }
    }
    std::vector<size_t> order(namesUtf8.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indexes rather than names, so each result lands at its input position. Names that
    // differ only in case are ordered by their own bytes, which keeps the numbering independent of
    // the input order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return upper[a] != upper[b] ? upper[a] < upper[b] : namesUtf8[a] < namesUtf8[b];
    });
    // The next number to try for each prefix-and-extension group.
    std::map<std::string, int> nextNumber;
    for (size_t i : order) {
        if (!shortNames[i].empty())
            continue;
        // The name formed with number 1 serves as the key: entries that agree on it share prefix
        // and extension, and so share a counter.
        std::string group = MakeShortName(namesUtf8[i], 1, codePage);
        int& number = nextNumber[group];
        // A new map entry starts at 0, but numbering starts at 1.
        number = std::max(number, 1);
        std::string candidate = MakeShortName(namesUtf8[i], number, codePage);
        // If "PROJEC~1.TXT" exists as a real name, "Project One.txt" moves on to ~2 and "Project
        // Two.txt" then starts at ~3.
        while (taken.count(candidate))
            candidate = MakeShortName(namesUtf8[i], ++number, codePage);
        // Generated names are claimed as well, because longer numbers shorten the prefix: groups
        // "PROJEC" and "PROJEX" would both reach "PROJE~10".
        taken.insert(candidate);
        shortNames[i] = std::move(candidate);
        // number refers into the map, so this moves the whole group on.
        ++number;
    }
    return shortNames;
}

}  // namespace qlx
