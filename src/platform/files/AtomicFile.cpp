/*
 * Replaces whole files by filling a temporary beside the target and renaming it over the target.
 * Both writers share one routine and differ in the callback that fills the open temporary: one
 * writes bytes from memory, the other pumps a source file through a buffer. The reader serves
 * callers that read a file, change it and write it back, and keeps a missing file apart from one
 * that cannot be read.
 */
#include "platform/files/AtomicFile.h"

#include "platform/files/FolderListings.h"
#include "platform/files/HostFileSystem.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace fs = std::filesystem;

namespace {

// A write may take fewer bytes than asked, so pointer and size move on by what was taken until
// nothing is left.
bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Makes a temporary file beside hostPath, lets fill write it, flushes it to disk and renames it
// over hostPath. Any failure removes the temporary and leaves hostPath as it was.
bool ReplaceAtomically(const std::string& hostPath, const std::function<bool(int fd)>& fill)
{
    // Shared by the threads of the process; together with the process id it gives two writers of
    // the same target different temporaries.
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    std::string target = hostPath;
    // A rename over a link would replace the link itself, so the file it leads to becomes the
    // target.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved.string();
    }
    const fs::path targetPath(target);
    const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : ".";
    const std::string base = targetPath.filename().string();

    int fd = -1;
    std::string temp;
    // O_EXCL fails on a name already taken, and only then is the next number tried.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = JoinHostPath(folder, "." + base + ".qlx-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // The rename puts a new file in the old one's place, so the old permission bits are carried
    // over first.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = fill(fd) && ::fsync(fd) == 0;
    // The close stands left of && so that it runs even when filling or flushing failed.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too, or a crash could bring back the old file.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

}  // namespace

bool CopyHostFileAtomically(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const bool ok = ReplaceAtomically(to, [in](int out) {
        uint8_t buffer[65536];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            if (!WriteAll(out, buffer, size_t(got)))
                return false;
        }
    });
    ::close(in);
    return ok;
}


bool WriteHostFileAtomically(const std::string& hostPath, std::span<const uint8_t> bytes)
{
    return ReplaceAtomically(hostPath, [bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

std::optional<std::string> ReadHostFileIfPresent(const std::string& hostPath)
{
    const int fd = OpenRegularFileForReading(hostPath);
    if (fd < 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string text;
    const bool read = ReadToEnd(fd, text);
    ::close(fd);
    return read ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

}  // namespace qlx
