#include "platform/files/ProfileStore.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/HostFileSystem.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <charconv>
#include <unordered_map>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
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

// Names are compared the way the registry compares them: without regard to letter case. The
// look-up tables hold the folded names.
std::string FoldedName(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded().toStdString();
}

struct SSection {
    std::string name;
    std::vector<SKeyValue> values;
    std::unordered_map<std::string, size_t> index;   // folded name -> values
};

struct SIni {
    std::vector<SSection> sections;
    std::unordered_map<std::string, size_t> index;   // folded name -> sections
};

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
    auto [at, added] = ini.index.try_emplace(FoldedName(name), ini.sections.size());
    if (added)
        ini.sections.push_back({name, {}, {}});
    return ini.sections[at->second];
}

SKeyValue& FindOrAddValue(SSection& section, const std::string& name)
{
    auto [at, added] = section.index.try_emplace(FoldedName(name), section.values.size());
    if (added)
        section.values.push_back({name, false, 0, {}});
    return section.values[at->second];
}

const SKeyValue* FindValue(const SIni& ini, const std::string& section, const std::string& key)
{
    const auto s = ini.index.find(FoldedName(section));
    if (s == ini.index.end())
        return nullptr;
    const SSection& found = ini.sections[s->second];
    const auto v = found.index.find(FoldedName(key));
    return v == found.index.end() ? nullptr : &found.values[v->second];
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
    for (const SSection& section : ini.sections) {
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

// Which file a path names just now; a rename of a new store over it makes it another one.
struct SFileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static SFileIdentity Of(const struct stat& info)
    {
        return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    friend bool operator==(const SFileIdentity& a, const SFileIdentity& b)
    {
        auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
        return a.exists == b.exists && (!a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                                                     same(a.modified, b.modified) && same(a.changed, b.changed)));
    }
};

// The identity of the file at path; none when it exists but cannot be looked at.
std::optional<SFileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::optional<SFileIdentity>(SFileIdentity{}) : std::nullopt;
    return SFileIdentity::Of(info);
}

// The file's bytes, empty when it does not exist yet; none when it exists but cannot be read,
// so that a write never replaces a store it could not see. The open file is handed back in `fd`
// (-1 when there is none).
std::optional<std::string> ReadStore(const std::string& path, SFileIdentity& identity, int& fd)
{
    identity = {};
    fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    identity = SFileIdentity::Of(info);
    std::string text;
    text.reserve(size_t(info.st_size));
    if (!ReadToEnd(fd, text))
        return std::nullopt;
    return text;
}

// Other running players may write the same store: each write reads, changes and replaces it
// under an exclusive lock of the lock file beside it. The lock goes with the descriptor, so a copy
// that dies never leaves it held; the file itself stays.
class CStoreLock {
public:
    explicit CStoreLock(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // A copy that holds it for this long is stuck; the write fails rather than wait on it.
        constexpr int kTries = 5000;
        for (int i = 0; i < kTries; ++i) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            const timespec millisecond{0, 1000000};
            ::nanosleep(&millisecond, nullptr);
        }
    }
    ~CStoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;

    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace

struct CProfileStore::SCache {
    bool valid = false;   // ini is what the file of `identity` holds
    SFileIdentity identity;
    // That file, held open: while it is, no other file can take its inode, so a store that
    // another copy renamed into place always shows as another identity.
    int fd = -1;
    SIni ini;

    SCache() = default;
    SCache(const SCache&) = delete;
    SCache& operator=(const SCache&) = delete;
    ~SCache() { Hold(-1); }

    void Hold(int file)
    {
        if (fd >= 0)
            ::close(fd);
        fd = file;
    }

    // Reads the store again unless the file is the one read or written last. False when it
    // cannot be read.
    bool Refresh(const std::string& path)
    {
        if (valid) {
            const std::optional<SFileIdentity> now = IdentityOf(path);
            if (now && *now == identity)
                return true;
        }
        valid = false;
        SFileIdentity read;
        int file = -1;
        const std::optional<std::string> bytes = ReadStore(path, read, file);
        Hold(file);
        if (!bytes)
            return false;
        ini = Parse(*bytes);
        identity = read;
        valid = true;
        return true;
    }

    // After a write under the lock: the file at path is the one just written.
    void WrittenAs(const std::string& path)
    {
        const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        Hold(file);
        struct stat info {};
        if (file >= 0 && ::fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
            identity = SFileIdentity::Of(info);
            valid = true;
        }
    }
};

CProfileStore::CProfileStore(std::string iniHostPath, CCodePage codePage)
    : m_path(std::move(iniHostPath)), m_codePage(std::move(codePage)), m_cache(std::make_shared<SCache>())
{
}

std::string CProfileStore::DefaultPath()
{
    const std::string config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    return (config.empty() ? std::string(".") : config) + "/Talvique/Quillanex Player 4.9.8.ini";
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
    const CStoreLock lock(m_path + ".lock");
    if (!lock.Held())
        return false;
    SCache& cache = *m_cache;
    if (!cache.Refresh(m_path))
        return false;
    SKeyValue& stored =
        FindOrAddValue(FindOrAddSection(cache.ini, m_codePage.ToUtf8(section)), m_codePage.ToUtf8(key));
    stored.isInt = value.isInt;
    stored.number = value.number;
    stored.text = value.text;
    const std::string text = Serialise(cache.ini);
    // Whatever happens next, the file is read again before it is trusted.
    cache.valid = false;
    if (!WriteHostFileAtomically(m_path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        return false;
    // The lock is still held: the file there now is the one just written.
    cache.WrittenAs(m_path);
    return true;
}

std::optional<CProfileStore::SValue> CProfileStore::Read(std::string_view section, std::string_view key) const
{
    SCache& cache = *m_cache;
    if (!cache.Refresh(m_path))
        return std::nullopt;
    const SKeyValue* value = FindValue(cache.ini, m_codePage.ToUtf8(section), m_codePage.ToUtf8(key));
    if (!value)
        return std::nullopt;
    return SValue{value->isInt, value->number, value->text};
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
