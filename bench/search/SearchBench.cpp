// SearchForFiles as a script runs it (the search, the song list, its variables after every file)
// over 20 000 files in 200 folders made at run time, against a plain recursive directory walk that
// collects the same files in the same run. Prints, last:
//   ratio search_vs_walk VALUE      (goal at most 2)

#include "../../tests/support/NullScriptHost.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "system/SystemCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qlx;
namespace fs = std::filesystem;

constexpr int kFolders = 200;
// Keep this a multiple of 4: the name pattern in MakeTree repeats every four files, and the
// expected count in main is exactly three quarters of all files.
constexpr int kFilesPerFolder = 100;
constexpr int kRounds = 5;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Ten folders of twenty at the top, so that the search goes two levels deep; every other file is
// one the extensions take.
void MakeTree(const fs::path& root)
{
    for (int f = 0; f < kFolders; ++f) {
        // Folder 39, for example, becomes Group1/Album 39, since 39 / 20 is 1.
        const fs::path folder = root / ("Group" + std::to_string(f / 20)) / ("Album " + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // Files 0 to 3 get .txt, .mp3, .WAV and .mp3, so three of every four match, 75 in a
            // folder. The capitals in .WAV make both sides match extensions regardless of case.
            const char* extension = i % 2 ? ".mp3" : (i % 4 ? ".WAV" : ".txt");
            // The temporary stream creates an empty file and closes it at the end of the
            // statement.
            std::ofstream(folder / ("Track " + std::to_string(i) + extension));
        }
    }
}

// Gathers full paths instead of just counting, so that the baseline also builds a list. Clearing
// found keeps its capacity for the next round.
size_t Walk(const fs::path& root, std::vector<std::string>& found)
{
    found.clear();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::string extension = entry.path().extension().string();
        // Taking the character as unsigned char matters because std::tolower is undefined for
        // negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == ".mp3" || extension == ".wav")
            found.push_back(entry.path().string());
    }
    return found.size();
}

} // namespace

int main()
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array; made points
    // into it and is used until the clean-up.
    char pattern[] = "/tmp/qlx-search-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    // The tree gets a subfolder of its own, beside the folder handed to CHostFileSystem, so the
    // walk counts nothing but the files MakeTree wrote.
    const fs::path root = fs::path(made) / "tree";
    MakeTree(root);

    test::CNullScriptHost host;
    host.pages.SetCurrentPage(&host.pages.AddPage("Bench"));
    CEvaluator evaluator;
    CScriptRunner runner(host, evaluator);
    CHostFileSystem files(std::string(made) + "/c");
    CPathMacros macros;
    SSystemServices services;
    // services holds plain pointers, so files and macros are declared before commands and outlive
    // it.
    services.files = &files;
    services.macros = &macros;
    CSystemCommands commands(runner, services);
    CScript script;
    const std::string windowsRoot = files.ToWindows(root.string()).value_or("");
    // Compiled once ahead of the rounds, which keeps parsing out of the measured time.
    if (!CScriptParser::Compile(script, "SearchForFiles(\"" + windowsRoot + "\", \"mp3,wav\")", false, nullptr)) {
        std::fprintf(stderr, "the script did not compile\n");
        return 1;
    }

    double searchBest = 1e9, walkBest = 1e9;
    size_t searched = 0, walked = 0;
    std::vector<std::string> found;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        runner.RunScript(script);
        searchBest = std::min(searchBest, Seconds(std::chrono::steady_clock::now() - start));
        // Read after the clock stops. The check below sees the last round's count, so it passes
        // only if a search replaces the song list instead of adding to it.
        searched = size_t(commands.SongList().Count());
        start = std::chrono::steady_clock::now();
        walked = Walk(root, found);
        walkBest = std::min(walkBest, Seconds(std::chrono::steady_clock::now() - start));
    }
    // With an error_code remove_all reports failure without throwing. It runs before the check so
    // that the folder goes even when the counts differ.
    std::error_code error;
    fs::remove_all(made, error);
    // Both sides must find 200 * 100 * 3 / 4 = 15000 files. The division comes last because 3 / 4
    // alone is 0 in integers.
    if (searched != walked || searched != size_t(kFolders) * kFilesPerFolder * 3 / 4) {
        std::fprintf(stderr, "the search found %zu files, the walk %zu\n", searched, walked);
        return 1;
    }
    std::printf("%d files in %d folders, %zu matching\n", kFolders * kFilesPerFolder, kFolders, searched);
    std::printf("SearchForFiles %.3f s, plain walk %.3f s (fastest of %d)\n", searchBest, walkBest, kRounds);
    std::printf("ratio search_vs_walk %.3f\n", searchBest / walkBest);
    return 0;
}
