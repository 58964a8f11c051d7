#pragma once
// Writing files that a project carries into a folder of the host without letting the project pick
// where they land: the folder is private to the user and reached without following symbolic
// links, and files are created relative to it, never through a symbolic link.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qlx {

enum class ESafeWrite {
    Written,
    CannotOpen,    // the file could not be created (or is a symbolic link, a folder...)
    WriteFailed,   // created, but not every byte could be written (disk full...)
    Refused,       // the name is not a plain file name
};

// An open folder, held by its descriptor. Move-only.
class CSafeFolder {
public:
    // Opens hostPath as a folder, creating it and missing parents with mode 0700. The last
    // component must not be a symbolic link and must belong to the user; an existing folder that
    // others may enter is made private (0700). Nullopt when that cannot be done.
    static std::optional<CSafeFolder> OpenPrivate(const std::string& hostPath);

    CSafeFolder(CSafeFolder&& other) noexcept;
    CSafeFolder& operator=(CSafeFolder&& other) noexcept;
    CSafeFolder(const CSafeFolder&) = delete;
    CSafeFolder& operator=(const CSafeFolder&) = delete;
    ~CSafeFolder();

    // Writes data as a new file of that name in this folder (mode 0600); a file, link or FIFO
    // already there is removed first, never written through.
    ESafeWrite WriteFile(std::string_view name, std::span<const uint8_t> data) const;
    // Removes the file name from this folder; false when it was not there or not removable.
    bool RemoveFile(std::string_view name) const;
    bool Exists(std::string_view name) const;

    // A name that stays inside the folder: not empty, no "/" or "\", no drive colon, no NUL,
    // not "." or "..".
    static bool IsPlainName(std::string_view name);

private:
    explicit CSafeFolder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace qlx
