#include "FolderWalk.h"

#include "ParallelWork.h"

#include "app/ProjectFile.h"
#include "app/StandAlone.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "platform/files/HostFileSystem.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>

#include <cerrno>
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

} // namespace

SFolderWalk FindProjectFiles(const std::string& folder)
{
    SFolderWalk walk;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) {
        walk.problems.push_back(folder + ": " + error.message());
        return walk;
    }
    const fs::recursive_directory_iterator end;
    // The file's kind comes with the listing; only the files whose names do not say they are
    // projects are opened, on several threads (a copied disc holds thousands of other files).
    std::vector<std::string> toOpen;
    while (it != end) {
        std::error_code entryError;
        if (it->is_regular_file(entryError))
            (HasQxdExtension(it->path()) ? walk.files : toOpen).push_back(it->path().string());
        const std::string last = it->path().string();
        it.increment(error);
        if (error) {
            // The iterator is at its end now: what follows in the tree is not seen.
            walk.problems.push_back("after " + last + ": " + error.message());
            break;
        }
    }
    constexpr size_t kFilesPerThread = 64;
    std::vector<char> candidate(toOpen.size());
    RunOnThreads(toOpen.size(), ThreadsFor(toOpen.size(), kFilesPerThread), [&](unsigned) {
        return [&](size_t i) { candidate[i] = IsCandidate(toOpen[i]); };
    });
    for (size_t i = 0; i < toOpen.size(); ++i)
        if (candidate[i])
            walk.files.push_back(std::move(toOpen[i]));
    std::sort(walk.files.begin(), walk.files.end());
    return walk;
}

} // namespace qlx::scan
