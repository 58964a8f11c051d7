// 10 000 writes of distinct keys to the profile store (what 10 000 SaveVariable calls do) against
// 10 000 plain atomic rewrites of a file as large as the store. A store write costs one rewrite of
// the file at most, so the two should be close. Each side writes in a fresh folder; prints both
// times and, last,
//   ratio profile_write_vs_rewrite VALUE

#include "platform/files/AtomicFile.h"
#include "platform/files/ProfileStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qlx;

constexpr int kWrites = 10000;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

fs::path FreshFolder(const char* name)
{
    const fs::path folder = fs::temp_directory_path() / ("qlx-bench-profile-" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

int main()
{
    const fs::path storeFolder = FreshFolder("store");
    const fs::path plainFolder = FreshFolder("plain");
    const std::string storePath = (storeFolder / "profile.ini").string();
    const std::string plainPath = (plainFolder / "file.ini").string();
    CProfileStore store(storePath);
    std::vector<uint8_t> bytes;
    // The two sides take turns write by write, so that both meet the disk in the same mood; each
    // plain rewrite writes as many bytes as the store's file has just then.
    std::chrono::steady_clock::duration storeTime{}, plainTime{};
    for (int i = 0; i < kWrites; ++i) {
        const auto storeStart = std::chrono::steady_clock::now();
        if (!store.WriteProfileInt("QLX", "Score" + std::to_string(i), i)) {
            std::fprintf(stderr, "a store write failed\n");
            return 1;
        }
        storeTime += std::chrono::steady_clock::now() - storeStart;
        bytes.resize(size_t(fs::file_size(storePath)), uint8_t('x'));
        const auto plainStart = std::chrono::steady_clock::now();
        if (!WriteHostFileAtomically(plainPath, bytes)) {
            std::fprintf(stderr, "a plain rewrite failed\n");
            return 1;
        }
        plainTime += std::chrono::steady_clock::now() - plainStart;
    }
    if (store.GetProfileInt("QLX", "Score" + std::to_string(kWrites - 1), -1) != kWrites - 1) {
        std::fprintf(stderr, "the last value did not read back\n");
        return 1;
    }
    fs::remove_all(storeFolder.parent_path());

    const double storeSeconds = Seconds(storeTime), plainSeconds = Seconds(plainTime);
    std::printf("store file         %zu bytes after %d writes\n", bytes.size(), kWrites);
    std::printf("profile writes     %.3f s (%.1f us each)\n", storeSeconds, storeSeconds * 1e6 / kWrites);
    std::printf("plain rewrites     %.3f s (%.1f us each)\n", plainSeconds, plainSeconds * 1e6 / kWrites);
    std::printf("ratio profile_write_vs_rewrite %.3f\n", storeSeconds / plainSeconds);
    return 0;
}
