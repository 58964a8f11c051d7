// qxd build PROJECT.yaml -o OUT.qxd [--version N] [--packed]

#include "CommandLine.h"
#include "Description.h"
#include "Qxd.h"
#include "writer/ProjectWriter.h"

#include <iostream>

namespace qlx::qxd {

int CmdBuild(const std::vector<std::string>& args)
{
    CArguments a = ParseArguments(args, {"-o", "--version", "--packed"});
    if (!ArgumentsFit(a, a.positional.size() == 1 && !a.output.empty(),
                      "usage: qxd build PROJECT.yaml -o OUT.qxd [--version N] [--packed]"))
        return 2;
    CDescription description;
    std::string error;
    if (!ReadDescription(a.positional[0], description, error))
        return Fail(error);
    CWriteOptions options;
    options.version = a.version.value_or(description.version);
    options.packed = a.packed || description.packed;
    CWriteResult written = WriteProject(description.settings, *description.pages, options);
    if (!written.ok)
        return Fail(a.positional[0] + ": " + written.error);
    // What the player cannot load is not written.
    CLoadOptions check;
    check.applyCorrections = false;
    CProjectLoadResult loaded = LoadProject(written.bytes, check);
    if (!loaded.ok)
        return Fail(a.positional[0] + ": the player would not load the result: " + loaded.error);
    if (!WriteHostFile(a.output, written.bytes, error))
        return Fail(error);
    return 0;
}

} // namespace qlx::qxd
