#include "FolderWalk.h"

#include "app/StandAlone.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace qlx::scan {

namespace {

namespace fs = std::filesystem;

bool IsCandidate(const fs::path& path, uintmax_t size)
{
    if (LowerAsciiCopy(path.extension().string()) == ".qxd")
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::array<char, kMagicWord.size()> head{};
    if (in.read(head.data(), head.size()) && std::string_view(head.data(), head.size()) == kMagicWord)
        return true;
    // "STANDALONE" and the 32-bit size end the file.
    constexpr size_t kTail = kStandAloneMarker.size() + 4;
    if (size < kStandAloneTrailerSize)
        return false;
    std::array<char, kTail> tail{};
    in.clear();
    in.seekg(std::streamoff(size - kTail));
    return in.read(tail.data(), tail.size()) && std::string_view(tail.data(), kStandAloneMarker.size()) == kStandAloneMarker;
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
        if (it->is_regular_file(entryError)) {
            const uintmax_t size = it->file_size(entryError);
            if (!entryError && IsCandidate(it->path(), size))
                walk.files.push_back(it->path().string());
        }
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
