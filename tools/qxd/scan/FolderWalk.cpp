#include "FolderWalk.h"

#include "app/StandAlone.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "platform/files/HostFileSystem.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>

#include <cerrno>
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

// Reads exactly buffer.size() bytes at offset; false when the file has fewer there.
bool ReadAt(int fd, std::span<char> buffer, off_t offset)
{
    size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + filled, buffer.size() - filled, offset + off_t(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        filled += size_t(got);
    }
    return true;
}

// A project by its magic, or a stand-alone file by the trailer that ends it: "STANDALONE" and the
// 32-bit size.
bool IsCandidate(const fs::path& path)
{
    const int fd = OpenRegularFileForReading(path.string());
    if (fd < 0)
        return false;
    bool candidate = false;
    std::array<char, kMagicWord.size()> head{};
    constexpr size_t kTail = kStandAloneMarker.size() + 4;
    std::array<char, kTail> tail{};
    struct stat info {};
    if (ReadAt(fd, head, 0) && std::string_view(head.data(), head.size()) == kMagicWord)
        candidate = true;
    else if (::fstat(fd, &info) == 0 && uint64_t(info.st_size) >= kStandAloneTrailerSize)
        candidate = ReadAt(fd, tail, off_t(info.st_size) - off_t(kTail)) &&
                    std::string_view(tail.data(), kStandAloneMarker.size()) == kStandAloneMarker;
    ::close(fd);
    return candidate;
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
    while (it != end) {
        std::error_code entryError;
        // The file's kind comes with the listing; only the names that do not say they are
        // projects are opened.
        if (it->is_regular_file(entryError) && (HasQxdExtension(it->path()) || IsCandidate(it->path())))
            walk.files.push_back(it->path().string());
        const std::string last = it->path().string();
        it.increment(error);
        if (error) {
            // The iterator is at its end now: what follows in the tree is not seen.
            walk.problems.push_back("after " + last + ": " + error.message());
            break;
        }
    }
    std::sort(walk.files.begin(), walk.files.end());
    return walk;
}

} // namespace qlx::scan
