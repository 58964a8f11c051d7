// Windows-form path text, short names, path macros, code page conversion and the profile store's
// file reader on arbitrary bytes. The first byte picks what the rest is fed to.

#include "platform/CodePage.h"
#include "platform/files/PathMacros.h"
#include "platform/files/Paths.h"
#include "platform/files/ProfileStore.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

using namespace qlx;

// Calls abort instead of assert, so the checks also hold in a build with NDEBUG.
static void Check(bool condition)
{
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is nothing to pick a case by, and size - 1 below would wrap round
    // to a huge length.
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const CCodePage codePage;
    switch (data[0] % 4) {
    case 0: {
        // Cut at the first bar: "a\b|D:\x" resolves "a\b" against "D:\x". Without a bar, split is
        // npos and the whole text is the path.
        const size_t split = text.find('|');
        const std::string path = text.substr(0, split);
        const std::string current = split == std::string::npos ? "C:\\" : text.substr(split + 1);
        if (auto resolved = ResolveWindowsPath(path, current)) {
            // A resolved path is its own resolution.
            auto again = ResolveWindowsPath(resolved->Text(), "Q:\\");
            Check(again && again->Text() == resolved->Text());
        }
        break;
    }
    case 1: {
        const std::string utf8 = codePage.ToUtf8(text);
        Check(codePage.FromUtf8(utf8) == text);
        std::vector<std::string> names;
        // Neighbouring slashes give an empty name, but a slash at the end adds none: "a//b/"
        // becomes "a", "" and "b".
        for (size_t start = 0; start < utf8.size();) {
            size_t end = utf8.find('/', start);
            if (end == std::string::npos)
                end = utf8.size();
            names.push_back(utf8.substr(start, end - start));
            start = end + 1;
        }
        const auto shortNames = ShortNamesOfFolder(names, codePage);
        Check(shortNames.size() == names.size());
        // A made-up short name never repeats another entry's short name.
        std::set<std::string> seen;
        // Names that already fit go in first, unchecked, since the input may repeat them. Only
        // then can the second loop demand that each made-up name is new, both to these and to the
        // made-up ones before it.
        for (size_t i = 0; i < names.size(); ++i)
            if (FitsShortName(names[i], codePage))
                seen.insert(shortNames[i]);
        for (size_t i = 0; i < names.size(); ++i)
            if (!FitsShortName(names[i], codePage))
                Check(seen.insert(shortNames[i]).second);
        break;
    }
    case 2: {
        CPathMacros macros;
        macros.SetExecutablePath("Z:\\game\\player");
        macros.SetTempFolder("C:\\WINDOWS\\TEMP");
        macros.SetLastChosenFile("C:\\chosen.txt");
        const std::string expanded = macros.ExpandPathMacros(text);
        // One <File> anywhere replaces the entire text, so whatever stands around it must be gone
        // from the result.
        if (text.find("<File>") != std::string::npos)
            Check(expanded == "C:\\chosen.txt");
        break;
    }
    case 3: {
        // The process id keeps fuzzers running side by side from overwriting each other's file.
        static const std::string path = "/tmp/fuzz_paths-" + std::to_string(::getpid()) + ".ini";
        // The unnamed stream is closed at the end of this statement, so the store below finds the
        // complete text on disk.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        const CProfileStore store(path);
        store.GetProfileString("QLX", "Name", "");
        store.GetProfileInt("qlx", "X", 0);
        break;
    }
    }
    return 0;
}
