/*
 * Carries out Windows file operations on a host file tree. Drive letters map to host folders;
 * ToHost completes a Windows path against the current directory and walks it name by name,
 * matching each name to a host entry, while ToWindows finds the deepest drive around a host path
 * and spells the rest in the code page. The file operations translate their paths through ToHost
 * first and then work on the host path. Failures come back as false or as no value, and a path
 * need not exist to be translated.
 */
#include "platform/files/HostFileSystem.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace fs = std::filesystem;

namespace {

// Makes roots comparable as text: absolute, without "." and ".." parts and without closing
// slashes, so "/data/cd/../disc/" becomes "/data/disc". The host root stays "/". Links are not
// resolved.
std::string NormalHostFolder(const std::string& folder)
{
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    if (ec)
        path = fs::path(folder);
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

CHostFileSystem::CHostFileSystem(std::string cDriveRoot, CCodePage codePage) : m_codePage(std::move(codePage))
{
    // Z: covers the whole host, so ToWindows finds a drive for any absolute host path while this
    // mapping stands.
    m_drives['Z' - 'A'].hostRoot = "/";
    m_drives['C' - 'A'].hostRoot = NormalHostFolder(cDriveRoot);
}

std::string CHostFileSystem::DefaultCDriveRoot()
{
    std::string data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    if (data.empty()) {
        std::error_code ec;
        data = fs::temp_directory_path(ec).string();
    }
    return JoinHostPath(data, "quillanex/drive_c");
}

// The process's folder is turned into a Windows path and set like any other; when that fails, the
// object keeps the directory it started with.
CHostFileSystem CHostFileSystem::CreateDefault(CCodePage codePage)
{
    CHostFileSystem files(DefaultCDriveRoot(), std::move(codePage));
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (!ec)
        if (auto windows = files.ToWindows(current.string()))
            files.SetCurrentDirectory(*windows);
    return files;
}

// Takes the letter in either case and replaces a mapping that is already there. An empty folder is
// refused because an empty hostRoot is what marks a letter as unmapped.
bool CHostFileSystem::MapDrive(char letter, std::string hostFolder, EDriveKind kind)
{
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z' || hostFolder.empty())
        return false;
    m_drives[upper - 'A'] = {NormalHostFolder(hostFolder), kind};
    // The Windows folders were made under the old root, so the next use of C: has to make them
    // under the new one.
    if (upper == 'C')
        m_systemFoldersMade = false;
    return true;
}

void CHostFileSystem::UnmapDrive(char letter)
{
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    if (upper >= 'A' && upper <= 'Z')
        m_drives[upper - 'A'] = {};
}

// Takes the first free letter from D to Y, leaving C: and Z: alone: with D: and E: mapped, the
// answer is 'F'. It is 0 when no letter is free or the folder is empty.
char CHostFileSystem::MapCdDrive(std::string hostFolder)
{
    for (char letter = 'D'; letter <= 'Y'; ++letter)
        if (!Drive(letter))
            return MapDrive(letter, std::move(hostFolder), EDriveKind::CdRom) ? letter : 0;
    return 0;
}

// The pointer goes into m_drives, so a later mapping of the same letter changes what it shows.
const CHostFileSystem::SDrive* CHostFileSystem::Drive(char letter) const
{
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z' || m_drives[upper - 'A'].hostRoot.empty())
        return nullptr;
    return &m_drives[upper - 'A'];
}

std::optional<std::string> CHostFileSystem::DriveRoot(char letter) const
{
    const SDrive* drive = Drive(letter);
    return drive ? std::optional(drive->hostRoot) : std::nullopt;
}

// The path is stored in its completed form: a relative one counts from the old directory, and
// later ones count from this one. On failure the old directory stays.
bool CHostFileSystem::SetCurrentDirectory(std::string_view windowsPath)
{
    auto full = FullPath(windowsPath);
    if (!full || !IsFolder(*full))
        return false;
    m_currentDirectory = *full;
    return true;
}

std::optional<std::string> CHostFileSystem::FullPath(std::string_view windowsPath) const
{
    auto path = ResolveWindowsPath(windowsPath, m_currentDirectory);
    return path ? std::optional(path->Text()) : std::nullopt;
}

// The flag is set only once both folders are there, so a failed attempt is tried again on the next
// call. The folders are reached through the drive's root and not through ToHost, which calls this
// method for C: paths and would recurse.
bool CHostFileSystem::EnsureSystemFolders() const
{
    if (m_systemFoldersMade)
        return true;
    const SDrive* c = Drive('C');
    if (!c)
        return false;
    std::error_code ec;
    const fs::path windows = fs::path(c->hostRoot) / "WINDOWS";
    fs::create_directories(windows / "SYSTEM32", ec);
    fs::create_directories(windows / "TEMP", ec);
    m_systemFoldersMade = fs::is_directory(windows / "SYSTEM32", ec) && fs::is_directory(windows / "TEMP", ec);
    return m_systemFoldersMade;
}

namespace {

// The names of a host folder: from the kept listings when there are some, else from the host.
class CFolderNames {
public:
    CFolderNames(const std::string& folder, CFolderListings* listings) : m_folder(folder), m_listings(listings) {}

    // Whether the folder holds an entry of exactly this name.
    bool Has(const std::string& name) const
    {
        return m_listings ? m_listings->Holds(m_folder, name) : HostEntryExists(JoinHostPath(m_folder, name));
    }

    // Without kept listings the folder is read on the first call and held in m_listed, so the
    // reference is good as long as this object; with them it lives as long as they do.
    const std::vector<std::string>& Names()
    {
        if (m_listings)
            return m_listings->Of(m_folder).names;
        if (!m_listed)
            m_listed = ListHostFolder(m_folder);
        return m_listed->names;
    }

private:
    // A reference, so the caller's string has to outlive this object.
    const std::string& m_folder;
    CFolderListings* m_listings;
    std::optional<SHostFolderNames> m_listed;
};

// The host entry of folder that the Windows name (bytes in the code page) stands for: the exact
// name, else a name that differs in letter case only, else an entry whose 8.3 short name it is.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& windowsName,
                                     const CCodePage& codePage, CFolderListings* listings)
{
    const std::string utf8 = codePage.ToUtf8(windowsName);
    CFolderNames folderNames(folder, listings);
    // The exact name goes first, as it needs no listing and lets names that differ only in case be
    // told apart. With "SAVE.DAT" and "Save.dat" side by side, each is reached by its own
    // spelling, while "save.dat" gets "SAVE.DAT", the first in byte order.
    if (folderNames.Has(utf8))
        return utf8;
    const std::vector<std::string>& names = folderNames.Names();
    const QString wanted = codePage.ToUnicode(windowsName);
    for (const std::string& name : names)
        if (FromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    // Short names are worked out only for a name with a tilde, which spares the folder that work
    // when a plain name is missing.
    if (windowsName.find('~') == std::string::npos)
        return std::nullopt;
    // shortNames[i] belongs to names[i]. WindowsNameOf and ListFolder also pass the folder's names
    // in byte order, so a short name they hand out is found again here.
    const std::vector<std::string> shortNames = ShortNamesOfFolder(names, codePage);
    for (size_t i = 0; i < names.size(); ++i)
        if (codePage.ToUnicode(shortNames[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return names[i];
    return std::nullopt;
}

// Whether a host name can be written in a Windows path as it is and found again by FindEntry.
bool HasWindowsSpelling(const std::string& utf8, const CCodePage& codePage)
{
    // Plain ASCII names, by far the most common, are decided without a round of conversions.
    if (!utf8.empty() && std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return utf8.find_first_of("\\<>:\"|?*") == std::string::npos && utf8.back() != '.' && utf8.back() != ' ';
    // Bytes that are not valid UTF-8 do not survive the round trip through QString, and characters
    // outside the code page cannot be written in it; either way the name has no Windows spelling
    // of its own.
    const QString name = FromUtf8(utf8);
    if (name.toUtf8().toStdString() != utf8 || !codePage.CanEncode(name))
        return false;
    // Windows drops closing dots and spaces from a name, so "notes." would be looked up as "notes"
    // and miss its entry.
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || QStringView(u"\\<>:\"|?*").contains(c))
            return false;
    return true;
}

// The name itself in the code page where it can be written, else its short name among the entries
// of its folder. A name that the listing does not hold gets a short name with number 1, made
// without regard to neighbours.
std::string WindowsNameOf(const std::string& folder, const std::string& utf8, const CCodePage& codePage,
                          CFolderListings* listings)
{
    if (HasWindowsSpelling(utf8, codePage))
        return codePage.FromUtf8(utf8);
    CFolderNames folderNames(folder, listings);
    const std::vector<std::string>& names = folderNames.Names();
    const auto at = std::find(names.begin(), names.end(), utf8);
    if (at == names.end())
        return MakeShortName(utf8, 1, codePage);
    return ShortNamesOfFolder(names, codePage)[size_t(at - names.begin())];
}

}  // namespace

// Each name is looked up in the host folder found so far. If the drive's root holds "Games" but
// nothing below it, C:\GAMES\new\a.txt becomes the root followed by "/Games/new/a.txt". The result
// may thus name something that does not exist yet, which the writing calls need; there is none
// when the path cannot be resolved or its drive is not mapped.
std::optional<std::string> CHostFileSystem::ToHost(std::string_view windowsPath) const
{
    auto path = ResolveWindowsPath(windowsPath, m_currentDirectory);
    if (!path)
        return std::nullopt;
    const SDrive* drive = Drive(path->drive);
    if (!drive)
        return std::nullopt;
    // This has to come before the walk, or the first look-up below C:\WINDOWS on a new drive would
    // not find the folders.
    if (path->drive == 'C')
        EnsureSystemFolders();
    std::string host = drive->hostRoot;
    bool resolving = true;
    for (const std::string& component : path->components) {
        std::optional<std::string> found;
        if (resolving)
            found = FindEntry(host, component, m_codePage, m_listings.get());
        // Past the first name that does not exist, the rest is kept as written.
        resolving = found.has_value();
        host = JoinHostPath(host, found ? *found : m_codePage.ToUtf8(component));
    }
    return host;
}

std::optional<std::string> CHostFileSystem::ToWindows(std::string_view hostPath) const
{
    if (hostPath.empty())
        return std::nullopt;
    const std::string host = NormalHostFolder(std::string(hostPath));
    int best = -1;
    for (int i = 0; i < 26; ++i) {
        const std::string& root = m_drives[i].hostRoot;
        if (root.empty())
            continue;
        // The added slash keeps a root such as "/mnt/cd" from claiming "/mnt/cd2/x".
        const bool inside = root == "/" || host == root || host.starts_with(root + '/');
        // The deepest mapping wins; Z: (the host root) is the last resort.
        if (inside && (best < 0 || root.size() > m_drives[best].hostRoot.size() ||
                       (root.size() == m_drives[best].hostRoot.size() && best == 'Z' - 'A')))
            best = i;
    }
    if (best < 0)
        return std::nullopt;
    // With C: at /srv/c, the host path /srv/c/Games/a.txt leaves "/Games/a.txt" and becomes
    // C:\Games\a.txt. The folder variable follows along on the host side, because a short name is
    // worked out from the entries of the folder that holds it. The empty name before the first
    // slash is skipped.
    std::string folder = m_drives[best].hostRoot;
    std::string windows{char('A' + best), ':'};
    const std::string rest = host.substr(folder == "/" ? 0 : folder.size());
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string name = rest.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        windows += '\\';
        windows += WindowsNameOf(folder, name, m_codePage, m_listings.get());
        folder = JoinHostPath(folder, name);
    }
    // No name was added, so the path is the drive's root, which needs its backslash: in Windows
    // "C:" alone means the current directory of that drive.
    if (windows.size() == 2)
        windows += '\\';
    return windows;
}

// Links are followed, so a link that leads nowhere does not exist here, although HostEntryExists
// counts it.
bool CHostFileSystem::Exists(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    return host && fs::exists(fs::status(*host, ec));
}

bool CHostFileSystem::IsFolder(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    return host && fs::is_directory(fs::status(*host, ec));
}

// Whatever exists and is no folder counts, even a pipe or a device; ReadFile is stricter and takes
// regular files. The default file_status counts as not existing, which answers for a path without
// a host path.
bool CHostFileSystem::IsFile(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    const fs::file_status status = host ? fs::status(*host, ec) : fs::file_status();
    return fs::exists(status) && !fs::is_directory(status);
}

std::optional<uint64_t> CHostFileSystem::FileSize(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    if (!host)
        return std::nullopt;
    std::error_code ec;
    const uintmax_t size = fs::file_size(*host, ec);
    return ec ? std::nullopt : std::optional<uint64_t>(size);
}

// Opening a pipe for reading would wait for a writer, so the open does not block and the kind is
// checked afterwards. The check is made on the descriptor, so the file checked is the one that
// will be read. The caller closes the descriptor.
int OpenRegularFileForReading(const std::string& hostPath)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno. ReadHostFileIfPresent relies on it to tell
        // a missing file (ENOENT) from one of the wrong kind.
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file do not wait either way; clearing the flag keeps them plain.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// The limit counts what out held before as well. Going beyond it is a failure and not a cut: for a
// 200000-byte file and a limit of 100000, a first block of 65536 bytes is kept and a second one of
// that size would make 131072, so the answer is false. Exactly maxBytes is accepted.
template <typename TBytes>
bool AppendToEnd(int fd, TBytes& out, uint64_t maxBytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (out.size() + size_t(got) > maxBytes)
            return false;
        out.insert(out.end(), buffer, buffer + got);
    }
}

} // namespace

bool ReadToEnd(int fd, std::string& out, uint64_t maxBytes)
{
    return AppendToEnd(fd, out, maxBytes);
}

bool ReadToEnd(int fd, std::vector<uint8_t>& out, uint64_t maxBytes)
{
    return AppendToEnd(fd, out, maxBytes);
}

std::optional<std::vector<uint8_t>> CHostFileSystem::ReadFile(std::string_view windowsPath, uint64_t maxBytes) const
{
    auto host = ToHost(windowsPath);
    if (!host)
        return std::nullopt;
    const int fd = OpenRegularFileForReading(*host);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::vector<uint8_t>> result;
    // A file that is too large is refused before any of it is read. ReadToEnd applies the limit
    // again because the file may grow after this look.
    if (::fstat(fd, &info) == 0 && uint64_t(info.st_size) <= maxBytes) {
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(info.st_size));
        if (ReadToEnd(fd, bytes, maxBytes))
            result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

bool CHostFileSystem::WriteFile(std::string_view windowsPath, std::span<const uint8_t> bytes) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    // ToHost keeps missing names as written, so a missing parent folder shows up only when the
    // temporary cannot be opened there; no folders are made on the way.
    if (!host || fs::is_directory(fs::status(*host, ec)))
        return false;
    return WriteHostFileAtomically(*host, bytes);
}

bool CHostFileSystem::WriteFile(std::string_view windowsPath, std::string_view bytes) const
{
    return WriteFile(windowsPath, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The entry itself is looked at and not what a link leads to: a link to a folder is deleted like a
// file and its target stays. The answer is also false when there was nothing to delete.
bool CHostFileSystem::DeleteFile(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    if (!host || fs::is_directory(fs::symlink_status(*host, ec)))
        return false;
    return fs::remove(*host, ec);
}

// The host removes a folder only when it is empty; otherwise the answer is false. A link to a
// folder is refused here and left to DeleteFile.
bool CHostFileSystem::RemoveFolder(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    if (!host || !fs::is_directory(fs::symlink_status(*host, ec)))
        return false;
    return fs::remove(*host, ec);
}

// An existing target stops the move unless it is the source itself, or replaceExisting is set and
// neither side is a folder.
bool CHostFileSystem::Rename(std::string_view from, std::string_view to, bool replaceExisting) const
{
    auto source = ToHost(from);
    auto target = ToHost(to);
    std::error_code ec;
    if (!source || !target || !HostEntryExists(*source))
        return false;
    const bool sourceIsFolder = fs::is_directory(fs::symlink_status(*source, ec));
    if (HostEntryExists(*target)) {
        if (fs::equivalent(*source, *target, ec)) {
            // Only the letter case changes: the target resolved to the source itself.
            auto full = ResolveWindowsPath(to, m_currentDirectory);
            if (!full || full->components.empty())
                return false;
            // When "a.txt" is renamed to "A.TXT" and only the first exists, ToHost gives "a.txt"
            // for both. The new spelling is therefore taken from the last name of the resolved
            // Windows path and put into the host folder already found. If that equals the source,
            // there is nothing to do.
            target = JoinHostPath(fs::path(*target).parent_path().string(), m_codePage.ToUtf8(full->components.back()));
            if (*target == *source)
                return true;
        } else if (!replaceExisting || sourceIsFolder || fs::is_directory(fs::symlink_status(*target, ec))) {
            return false;
        }
    }
    fs::rename(*source, *target, ec);
    if (!ec)
        return true;
    // Another host file system: a file is copied and the original removed, as Windows moves
    // files between volumes.
    if (ec != std::errc::cross_device_link || sourceIsFolder || !CopyHostFileAtomically(*source, *target))
        return false;
    fs::remove(*source, ec);
    return true;
}

bool CHostFileSystem::CopyFile(std::string_view from, std::string_view to, bool replaceExisting) const
{
    auto source = ToHost(from);
    auto target = ToHost(to);
    std::error_code ec;
    if (!source || !target || !fs::is_regular_file(fs::status(*source, ec)))
        return false;
    // A file is never copied onto itself, even when replacing is allowed; the comparison follows
    // links, so two paths to one file are noticed.
    if (HostEntryExists(*target) &&
        (!replaceExisting || fs::is_directory(fs::status(*target, ec)) || fs::equivalent(*source, *target, ec)))
        return false;
    return CopyHostFileAtomically(*source, *target);
}

// Makes one level: the parent has to exist already. Any entry at the path, even a link that leads
// nowhere, makes the answer false.
bool CHostFileSystem::MakeFolder(std::string_view windowsPath) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    if (!host || HostEntryExists(*host))
        return false;
    return fs::create_directory(*host, ec);
}

// Reads the host folder, sorts it by bytes, gives each entry its Windows name and then puts the
// entries in upper-case order. Without withSizes a plain file reports size 0.
std::optional<std::vector<SFolderEntry>> CHostFileSystem::ListFolder(std::string_view windowsPath, bool withSizes) const
{
    auto host = ToHost(windowsPath);
    std::error_code ec;
    if (!host || !fs::is_directory(fs::status(*host, ec)))
        return std::nullopt;
    // The kind of each entry comes with the listing; only links and sizes need a look at the entry.
    struct SHostEntry {
        std::string name;
        bool isFolder = false;
        uint64_t size = 0;
    };
    std::vector<SHostEntry> found;
    DIR* folder = ::opendir(host->c_str());
    if (!folder)
        return std::nullopt;
    const int folderFd = ::dirfd(folder);
    while (const dirent* item = ::readdir(folder)) {
        SHostEntry entry{item->d_name, item->d_type == DT_DIR, 0};
        if (entry.name == "." || entry.name == "..")
            continue;
        struct stat info {};
        // Some file systems leave the kind unknown, and a link's kind does not say what it leads
        // to. The call below follows links; for one that leads nowhere it fails, and the entry
        // stays listed as a file of size 0.
        const bool look = item->d_type == DT_UNKNOWN || item->d_type == DT_LNK || (withSizes && item->d_type == DT_REG);
        if (look && ::fstatat(folderFd, item->d_name, &info, 0) == 0) {
            entry.isFolder = S_ISDIR(info.st_mode);
            entry.size = S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
        }
        found.push_back(std::move(entry));
    }
    ::closedir(folder);
    // The same byte order as in ListHostFolder, so that the short names agree with those FindEntry
    // works out. Sorting comes before the names are copied, which keeps found[i] and names[i] the
    // same entry.
    std::sort(found.begin(), found.end(), [](const SHostEntry& a, const SHostEntry& b) { return a.name < b.name; });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const SHostEntry& entry : found)
        names.push_back(entry.name);
    std::vector<std::string> shortNames;
    std::vector<SFolderEntry> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SFolderEntry entry;
        if (HasWindowsSpelling(names[i], m_codePage)) {
            entry.name = m_codePage.FromUtf8(names[i]);
        } else {
            // Worked out for the whole folder at once, when the first name needs it, since a short
            // name is chosen among its neighbours.
            if (shortNames.empty())
                shortNames = ShortNamesOfFolder(names, m_codePage);
            entry.name = shortNames[i];
        }
        entry.isFolder = found[i].isFolder;
        entry.size = found[i].size;
        entries.push_back(std::move(entry));
    }
    // NTFS keeps a folder in upper-case order, and that is the order its listing comes back in.
    // Names of ASCII only (the common case) sort the same by their upper-case bytes.
    const bool ascii = std::all_of(entries.begin(), entries.end(), [](const SFolderEntry& entry) {
        return std::all_of(entry.name.begin(), entry.name.end(), [](char c) { return uint8_t(c) < 0x80; });
    });
    // Positions are sorted instead of entries, so keys[a] and entries[a] stay a pair while the
    // sort runs; the entries are moved once at the end.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (ascii) {
        std::vector<std::string> keys;
        keys.reserve(entries.size());
        for (const SFolderEntry& entry : entries) {
            // Upper case matters for the characters between the two alphabets: "Ab" comes before
            // "A_B", because 'B' (0x42) is below '_' (0x5F), while 'b' (0x62) would be above it.
            std::string key = entry.name;
            for (char& c : key)
                c = char(std::toupper(uint8_t(c)));
            keys.push_back(std::move(key));
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            // Names that are equal in upper case fall back to their own bytes, which gives them a
            // fixed order: "A.txt" before "a.txt".
            return keys[a] != keys[b] ? keys[a] < keys[b] : entries[a].name < entries[b].name;
        });
    } else {
        // Upper-casing goes through Unicode here, as toupper on single bytes cannot be relied on
        // for letters beyond ASCII.
        std::vector<QString> keys;
        keys.reserve(entries.size());
        for (const SFolderEntry& entry : entries)
            keys.push_back(m_codePage.ToUnicode(entry.name).toUpper());
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return keys[a] != keys[b] ? keys[a] < keys[b] : entries[a].name < entries[b].name;
        });
    }
    std::vector<SFolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const size_t i : order)
        sorted.push_back(std::move(entries[i]));
    return sorted;
}

// If the folders cannot be made, the answer is "C:" without a backslash, so that a caller adding
// "\name" gets a path in the drive's root.
std::string CHostFileSystem::TempFolder() const
{
    return EnsureSystemFolders() ? "C:\\WINDOWS\\TEMP" : "C:";
}

// Only the TEMP folder is made sure of here. QLXPlayer below it has to be made before a file is
// written there, as WriteFile makes no folders.
std::string CHostFileSystem::EmbeddedFolder() const
{
    return EnsureSystemFolders() ? "C:\\WINDOWS\\TEMP\\QLXPlayer" : "C:";
}

std::string CHostFileSystem::WindowsFolder() const
{
    return "C:\\WINDOWS";
}

std::string CHostFileSystem::SystemFolder() const
{
    return "C:\\WINDOWS\\SYSTEM32";
}

// The lowest letter mapped as a CD drive, written like "D:" without a backslash; empty when there
// is none.
std::string CHostFileSystem::CdDrive() const
{
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (const SDrive* drive = Drive(letter); drive && drive->kind == EDriveKind::CdRom)
            return std::string{letter, ':'};
    return {};
}

}  // namespace qlx
