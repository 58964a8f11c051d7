#include "platform/files/SafeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qlx {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens (creating when missing) one component below parent.
int OpenComponent(int parent, const std::string& component)
{
    int fd = openat(parent, component.c_str(), kFolderFlags);
    if (fd < 0 && errno == ENOENT) {
        if (mkdirat(parent, component.c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
        fd = openat(parent, component.c_str(), kFolderFlags);
    }
    return fd;
}

} // namespace

bool CSafeFolder::IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}

std::optional<CSafeFolder> CSafeFolder::OpenPrivate(const std::string& hostPath)
{
    if (hostPath.empty())
        return std::nullopt;
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string::npos)
            end = hostPath.size();
        std::string part = hostPath.substr(start, end - start);
        if (!part.empty() && part != ".")
            components.push_back(std::move(part));
        start = end + 1;
    }
    if (components.empty())
        return std::nullopt;
    int fd = open(hostPath[0] == '/' ? "/" : ".", kFolderFlags & ~O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    for (size_t i = 0; i < components.size(); ++i) {
        // Folders above the last may be links the user set up (/tmp on some systems); the folder
        // the files go into may not.
        const bool last = i + 1 == components.size();
        int next;
        if (last) {
            next = OpenComponent(fd, components[i]);
        } else {
            next = openat(fd, components[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0 && errno == ENOENT) {
                if (mkdirat(fd, components[i].c_str(), 0700) != 0 && errno != EEXIST) {
                    close(fd);
                    return std::nullopt;
                }
                next = openat(fd, components[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            }
        }
        close(fd);
        if (next < 0)
            return std::nullopt;
        fd = next;
    }
    // A folder of another user is never written into; one of ours that others may enter (made
    // by an earlier tool or a looser umask) is closed to them first.
    struct stat info;
    if (fstat(fd, &info) != 0 || info.st_uid != geteuid() ||
        ((info.st_mode & 0077) != 0 && fchmod(fd, 0700) != 0)) {
        close(fd);
        return std::nullopt;
    }
    return CSafeFolder(fd);
}

CSafeFolder::CSafeFolder(CSafeFolder&& other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

CSafeFolder& CSafeFolder::operator=(CSafeFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

CSafeFolder::~CSafeFolder()
{
    if (m_fd >= 0)
        close(m_fd);
}

ESafeWrite CSafeFolder::WriteFile(std::string_view name, std::span<const uint8_t> data) const
{
    if (!IsPlainName(name))
        return ESafeWrite::Refused;
    const std::string file(name);
    // An existing name is replaced, never written through: whatever it is (a file of an earlier
    // run, a symbolic or hard link, a FIFO someone planted), the name goes and a new file takes
    // its place, which O_EXCL guarantees is ours. A folder under the name stays, and the write
    // fails.
    struct stat old;
    if (fstatat(m_fd, file.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(old.st_mode) &&
        unlinkat(m_fd, file.c_str(), 0) != 0 && errno != ENOENT)
        return ESafeWrite::CannotOpen;
    const int fd = openat(m_fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return ESafeWrite::CannotOpen;
    size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (close(fd) != 0)
        ok = false;
    return ok ? ESafeWrite::Written : ESafeWrite::WriteFailed;
}

bool CSafeFolder::RemoveFile(std::string_view name) const
{
    if (!IsPlainName(name))
        return false;
    const std::string file(name);
    return unlinkat(m_fd, file.c_str(), 0) == 0;
}

bool CSafeFolder::Exists(std::string_view name) const
{
    if (!IsPlainName(name))
        return false;
    const std::string file(name);
    struct stat info;
    return fstatat(m_fd, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace qlx
