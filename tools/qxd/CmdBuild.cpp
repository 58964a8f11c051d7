// qxd build PROJECT.yaml -o OUT.qxd [--version N] [--packed]

#include "CommandLine.h"
#include "Description.h"
#include "writer/ProjectWriter.h"
#include "Qxd.h"

#include <iostream>

namespace qlx::qxd {

bool BuildDescription(const std::string& path, std::optional<int> version, bool packed, std::vector<uint8_t>& bytes,
                      std::vector<std::string>& problems)
{
    CDescription description;
    if (!ReadDescription(path, description, problems))
        return false;
    CWriteOptions options;
    options.version = version.value_or(description.version);
    options.packed = packed || description.packed;
    CWriteResult written = WriteProject(description.settings, *description.pages, options);
    if (!written.ok) {
        problems.push_back(path + ": " + written.error);
        return false;
    }
    // What the player cannot load is not written.
    CLoadOptions check;
    check.applyCorrections = false;
    CProjectLoadResult loaded = LoadProject(written.bytes, check);
    if (!loaded.ok) {
        problems.push_back(path + ": the player would not load the result: " + loaded.error);
        return false;
    }
    bytes = std::move(written.bytes);
    return true;
}

int CmdBuild(const std::vector<std::string>& args)
{
    CArguments a = ParseArguments(args, {"-o", "--version", "--packed"});
    if (!ArgumentsFit(a, a.positional.size() == 1 && !a.output.empty(),
                      "usage: qxd build PROJECT.yaml -o OUT.qxd [--version N] [--packed]"))
        return 2;
    std::vector<uint8_t> bytes;
    std::vector<std::string> problems;
    if (!BuildDescription(a.positional[0], a.version, a.packed, bytes, problems)) {
        for (const std::string& problem : problems)
            std::cerr << "qxd: " << problem << "\n";
        return 1;
    }
    std::string error;
    if (!WriteHostFile(a.output, bytes, error))
        return Fail(error);
    return 0;
}

} // namespace qlx::qxd
