#pragma once

// The only place that touches the host file system. Everything above it uses Windows-form paths,
// exactly as projects and scripts write them; this class maps them to host paths:
//   Z:  the host root (/home/u/game is Z:\home\u\game)
//   C:  a per-user folder (under the XDG data home by default) holding WINDOWS, WINDOWS\SYSTEM32
//       and WINDOWS\TEMP, made on first use
//   any other letter, mapped by option (a CD drive given with --cd DIR, say).
// Look-ups try the exact name first, then ignore letter case name by name (projects were authored
// on a case-blind system), then match 8.3 short names (PROJEC~1.QXD). Windows paths are bytes in
// the code page; host paths are UTF-8.

#include "platform/CodePage.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FolderListings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

enum class EDriveKind { Fixed, CdRom };

struct SFolderEntry {
    std::string name;        // in the code page; the short name when the host name has no spelling in it
    bool isFolder = false;
    uint64_t size = 0;       // 0 for folders
};

// Opens a host file for reading only when it is a regular file: the open itself never waits (on
// a FIFO without a writer, say), and devices and folders are refused. -1 when it is not one
// (errno EINVAL) or cannot be opened (errno from the open: ENOENT when there is no such file);
// the caller closes the descriptor.
int OpenRegularFileForReading(const std::string& hostPath);
// Appends what is left to read of an open file to `out`; false when a read fails or the bytes
// would pass maxBytes (the file may grow while it is read).
bool ReadToEnd(int fd, std::string& out, uint64_t maxBytes = UINT64_MAX);
bool ReadToEnd(int fd, std::vector<uint8_t>& out, uint64_t maxBytes = UINT64_MAX);

class CHostFileSystem {
public:
    // cDriveRoot: the host folder that stands for C: (made absolute against the process's current
    // folder). The current directory starts at "C:\".
    explicit CHostFileSystem(std::string cDriveRoot, CCodePage codePage = CCodePage());

    // C: under the XDG data home (~/.local/share/quillanex/drive_c); the current directory is the
    // process's current folder.
    static CHostFileSystem CreateDefault(CCodePage codePage = CCodePage());
    static std::string DefaultCDriveRoot();

    const CCodePage& CodePage() const { return m_codePage; }
    void SetCodePage(const CCodePage& codePage) { m_codePage = codePage; }

    // Maps letter (A to Z, either case) to a host folder. False for a letter that is no letter.
    bool MapDrive(char letter, std::string hostFolder, EDriveKind kind = EDriveKind::Fixed);
    void UnmapDrive(char letter);
    // Maps the first free letter from D: on as a CD drive (for --cd DIR); returns it, or 0 when
    // every letter is taken.
    char MapCdDrive(std::string hostFolder);
    // The host folder of a drive, or none when the drive is not mapped.
    std::optional<std::string> DriveRoot(char letter) const;

    // Look-ups answer from listings kept in listings (which copies of this object share) instead
    // of asking the host each time; null asks the host again for every look-up, as the player
    // always does. See FolderListings.h for what that costs in freshness.
    void KeepFolderListings(std::shared_ptr<CFolderListings> listings) { m_listings = std::move(listings); }

    // Relative paths are taken against this absolute Windows path. Setting it fails (and keeps the
    // old one) when the path does not name an existing folder.
    bool SetCurrentDirectory(std::string_view windowsPath);
    const std::string& CurrentDirectory() const { return m_currentDirectory; }

    // The absolute, normalised Windows form of a path ("data\..\a.txt" -> "C:\Game\a.txt"),
    // without looking at the host. None for paths ResolveWindowsPath refuses.
    std::optional<std::string> FullPath(std::string_view windowsPath) const;

    // The host path of a Windows path, following the look-up rules above. For a path that does not
    // exist (a file about to be made) the existing folders are resolved and the rest kept as given.
    // None for unmapped drives and refused paths.
    std::optional<std::string> ToHost(std::string_view windowsPath) const;
    // The Windows form of a host path (relative ones are taken against the process's current
    // folder): inside a mapped drive's folder it uses that drive (the deepest mapping wins),
    // otherwise Z:. Names without a spelling in the code page are given by their short name.
    std::optional<std::string> ToWindows(std::string_view hostPath) const;

    bool Exists(std::string_view windowsPath) const;
    bool IsFolder(std::string_view windowsPath) const;
    bool IsFile(std::string_view windowsPath) const;
    std::optional<uint64_t> FileSize(std::string_view windowsPath) const;
    // The whole file; none when it cannot be read, is larger than maxBytes or is no regular file
    // (a FIFO, a device such as /dev/zero or a folder is never read, and never waited on).
    std::optional<std::vector<uint8_t>> ReadFile(std::string_view windowsPath,
                                                 uint64_t maxBytes = kMaxReadBytes) const;
    // What ReadFile reads at most when the caller names no smaller bound: more than a 32-bit
    // player could have held in memory.
    static constexpr uint64_t kMaxReadBytes = uint64_t(1) << 30;
    // Creates or replaces the file without ever leaving a half-written one: the bytes go to a
    // temporary file in the same folder that is flushed and then renamed over the target.
    bool WriteFile(std::string_view windowsPath, std::span<const uint8_t> bytes) const;
    bool WriteFile(std::string_view windowsPath, std::string_view bytes) const;
    // Files only, as on Windows; folders go through RemoveFolder (empty ones only).
    bool DeleteFile(std::string_view windowsPath) const;
    bool RemoveFolder(std::string_view windowsPath) const;
    // Moves a file or folder; an existing target is replaced only when asked (and only by a file).
    // Works across host file systems for files.
    bool Rename(std::string_view from, std::string_view to, bool replaceExisting = false) const;
    // Copies a file the same crash-safe way WriteFile writes.
    bool CopyFile(std::string_view from, std::string_view to, bool replaceExisting = true) const;
    // Makes one folder whose parent exists; false when it exists already, as on Windows.
    bool MakeFolder(std::string_view windowsPath) const;
    // Entries of a folder in the order Windows lists them on NTFS (upper-case order), without "."
    // and "..". None when the folder cannot be read. Without sizes every size is 0 (and the
    // listing needs no look at each file).
    std::optional<std::vector<SFolderEntry>> ListFolder(std::string_view windowsPath, bool withSizes = true) const;

    // The folders the application object publishes, in Windows form without trailing backslash.
    // TempFolder is "C:" when its host folder cannot be made.
    std::string TempFolder() const;
    std::string EmbeddedFolder() const;     // TempFolder() + "\QLXPlayer"; made by the caller
    std::string WindowsFolder() const;      // C:\WINDOWS
    std::string SystemFolder() const;       // C:\WINDOWS\SYSTEM32
    // The first drive from C: to Z: mapped as a CD ("D:"), or empty.
    std::string CdDrive() const;

private:
    struct SDrive {
        std::string hostRoot;    // empty when not mapped
        EDriveKind kind = EDriveKind::Fixed;
    };

    const SDrive* Drive(char letter) const;
    bool EnsureSystemFolders() const;

    CCodePage m_codePage;
    std::array<SDrive, 26> m_drives;
    std::string m_currentDirectory = "C:\\";
    mutable bool m_systemFoldersMade = false;
    std::shared_ptr<CFolderListings> m_listings;
};

}  // namespace qlx
