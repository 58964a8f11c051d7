// qxd dump IN.qxd -o DIR [--scripts-as-text]

#include "CommandLine.h"
#include "Description.h"
#include "Qxd.h"

namespace qlx::qxd {

int CmdDump(const std::vector<std::string>& args)
{
    CArguments a = ParseArguments(args, {"-o", "--scripts-as-text"});
    if (!ArgumentsFit(a, a.positional.size() == 1 && !a.output.empty(),
                      "usage: qxd dump IN.qxd -o DIR [--scripts-as-text]"))
        return 2;
    // The stored values, not the player's corrections of them, and every picture's stored form,
    // so that building the dump gives the same project again.
    CLoadOptions options;
    options.applyCorrections = false;
    options.keepStoredPictures = true;
    std::vector<uint8_t> bytes;
    CProjectLoadResult loaded;
    CStandAlone standAlone;
    if (!LoadProjectFile(a.positional[0], options, bytes, loaded, standAlone))
        return 1;
    CDescription description;
    description.version = loaded.version;
    description.packed = loaded.packed;
    description.settings = loaded.settings;
    description.pages = std::move(loaded.pageManager);
    std::string error;
    if (!WriteDescription(description, a.output, error, a.scriptsAsText))
        return Fail(error);
    return 0;
}

} // namespace qlx::qxd
