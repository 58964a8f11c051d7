// The player settings file and --set assignments, the options word of a run and the command-line
// split on arbitrary bytes. The first byte picks what the rest is fed to.

#include "platform/files/PlayerSettings.h"
#include "system/LaunchOptions.h"
#include "system/ProcessStart.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace qlx;

static void Check(bool condition)
{
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        // A file read back after a write keeps the value written, whatever the file held.
        static const std::string path = "/tmp/qlx-fuzz-settings-" + std::to_string(::getpid()) + ".conf";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        CPlayerSettings settings = CPlayerSettings::Load(path);
        if (settings.Write("fuzz.section", "key", "value 1"))
            Check(CPlayerSettings::Load(path).Text("fuzz.section", "key") == "value 1");
        break;
    }
    case 1:
        if (std::optional<SSettingAssignment> assignment = CPlayerSettings::ParseAssignment(text)) {
            CPlayerSettings settings;
            settings.Override(*assignment);
            Check(settings.Text(assignment->section, assignment->key) == assignment->value);
        }
        break;
    default: {
        const SLaunchOptions options = ParseLaunchOptions(text);
        Check(options.programParameters.size() <= text.size());
        for (const std::string& argument : SplitCommandArguments(text))
            Check(!argument.empty() && argument.size() <= text.size());
        break;
    }
    }
    return 0;
}
