#include "FolderWalk.h"

#include "ParallelWork.h"

#include "app/ProjectFile.h"
#include "app/StandAlone.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "platform/files/FolderListings.h"
#include "platform/files/HostFileSystem.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx::scan {

namespace {

namespace fs = std::filesystem;

bool HasQxdExtension(const fs::path& path)
{
    return LowerAsciiCopy(path.extension().string()) == ".qxd";
}

// A project by its first bytes, or a stand-alone file by the trailer that ends it, as the player
// tells them when it is given a file.
bool IsCandidate(const std::string& path)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    std::array<uint8_t, 1 + kMagicWord.size()> head{};
    ssize_t got;
    do
        got = ::pread(fd, head.data(), head.size(), 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    return (got > 0 && LooksLikeProject(std::span(head.data(), size_t(got)))) || HasStandAloneTrailer(path);
}

// The folders still to list, shared by the threads of one walk: a thread lists one, puts the
// folders it holds back, and the walk is over when none is left and no thread is listing.
class CFolderQueue {
public:
    explicit CFolderQueue(std::string root) : m_pending{std::move(root)} {}

    // The next folder, or none when the walk is over.
    std::optional<std::string> Take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_pending.empty() || m_listing == 0; });
        if (m_pending.empty())
            return std::nullopt;
        std::string folder = std::move(m_pending.back());
        m_pending.pop_back();
        ++m_listing;
        return folder;
    }

    // The folders found in the one taken last by this thread, which is done with it.
    void Done(std::vector<std::string> found)
    {
        {
            std::lock_guard lock(m_mutex);
            for (std::string& folder : found)
                m_pending.push_back(std::move(folder));
            --m_listing;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_pending;
    int m_listing = 0;
};

// What one thread of the walk found.
struct SFound {
    std::vector<std::string> files;
    std::vector<std::string> problems;
};

// Lists one folder: its subfolders go to the caller (links to folders are not followed, so a
// link cannot take the walk round in circles), its project files to found. A folder the walk may
// not read is passed over, as one the user cannot read; any other that cannot be read is reported.
std::vector<std::string> ListFolder(const std::string& folder, bool root, SFound& found)
{
    std::vector<std::string> folders;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        if (root || errno != EACCES)
            found.problems.push_back(folder + ": " + std::strerror(errno));
        return folders;
    }
    const int fd = ::dirfd(listing);
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = JoinHostPath(folder, std::string(name));
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        struct stat info {};
        // The kind usually comes with the listing; links and file systems that do not say are
        // looked at. A link counts as the file it leads to, never as a folder to walk into.
        if (entry->d_type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            isFolder = S_ISDIR(info.st_mode);
        if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && !isFolder &&
            ::fstatat(fd, entry->d_name, &info, 0) == 0)
            isFile = S_ISREG(info.st_mode);
        if (isFolder)
            folders.push_back(std::move(path));
        else if (isFile && (HasQxdExtension(path) || IsCandidate(path)))
            found.files.push_back(std::move(path));
        errno = 0;
    }
    if (errno != 0)
        found.problems.push_back(folder + ": " + std::strerror(errno));
    ::closedir(listing);
    return folders;
}

} // namespace

// The folders are listed on several threads, and the files whose names do not say they are
// projects opened there too: on a copied disc of many folders and files, the host's answers, not
// the work on them, take the time.
SFolderWalk FindProjectFiles(const std::string& folder)
{
    const unsigned threads = ThreadsFor(SIZE_MAX);
    std::vector<SFound> found(threads);
    CFolderQueue queue(folder);
    // Each thread serves the queue until the walk is over.
    RunOnThreads(threads, threads, [&](unsigned thread) {
        return [&, thread](size_t) {
            while (std::optional<std::string> next = queue.Take())
                queue.Done(ListFolder(*next, *next == folder, found[thread]));
        };
    });
    SFolderWalk walk;
    for (SFound& part : found) {
        walk.files.insert(walk.files.end(), part.files.begin(), part.files.end());
        walk.problems.insert(walk.problems.end(), part.problems.begin(), part.problems.end());
    }
    std::sort(walk.files.begin(), walk.files.end());
    std::sort(walk.problems.begin(), walk.problems.end());
    return walk;
}

} // namespace qlx::scan
