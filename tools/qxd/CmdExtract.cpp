// qxd extract GAME.exe -o OUT.qxd

#include "CommandLine.h"
#include "Qxd.h"

namespace qlx::qxd {

int CmdExtract(const std::vector<std::string>& args)
{
    CArguments a = ParseArguments(args, {"-o"});
    if (!ArgumentsFit(a, a.positional.size() == 1 && !a.output.empty(), "usage: qxd extract GAME.exe -o OUT.qxd"))
        return 2;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadHostFile(a.positional[0], bytes, error))
        return Fail(error);
    // The project found here is a view into bytes, not a copy, so bytes must stay alive and keep
    // its size until the write below is done.
    const CStandAlone standAlone = FindStandAlone(bytes);
    if (!standAlone.valid)
        return Fail(a.positional[0] + ": " + standAlone.message);
    // The project goes out byte for byte, without being loaded or rebuilt.
    if (!WriteHostFile(a.output, standAlone.project, error))
        return Fail(error);
    return 0;
}

} // namespace qlx::qxd
