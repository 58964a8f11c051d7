// What reaches the player from outside before a project runs: the events file of the headless
// runner, the raw command line (also handed over by a second copy), the new-window argument and
// the stand-alone trailer.
#include "app/CommandLine.h"
#include "app/EventScript.h"
#include "app/StandAlone.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qlx::ParseEventScript(text);
    std::vector<std::string> arguments = qlx::ParseCommandLine(text);
    if (arguments.size() > qlx::kMaxCommandLineArguments)
        __builtin_trap();
    for (const std::string& argument : arguments) {
        if (argument.size() > qlx::kMaxCommandLineArgumentLength)
            __builtin_trap();
        qlx::ParseNewWindowArgument(argument);
    }
    // The raw form a second copy hands over gives back the same arguments.
    if (qlx::ParseCommandLine(qlx::JoinCommandLine(arguments)) != arguments)
        __builtin_trap();
    qlx::ReadStandAloneBytes(std::vector<uint8_t>(data, data + size));
    return 0;
}
