// qxd pack IN.qxd -o GAME [--one-instance] [--guid G] [--player FILE]
//
// A stand-alone Linux player: the plain player binary, the project and the stand-alone trailer.
// The player is found beside qxd, in its installed folder or in the build tree, or given.

#include "app/StandAlone.h"
#include "Qxd.h"

#include <QByteArray>
#include <QUuid>

#include <iostream>
#include <sys/stat.h>

namespace qlx::qxd {

namespace {

constexpr const char* kUsage = "usage: qxd pack IN.qxd -o GAME [--one-instance] [--guid {GUID}] [--player FILE]";
// The same project always gets the same GUID, so that packing is reproducible.
std::string GuidForProject(std::span<const uint8_t> project)
{
    static const QUuid kNamespace("{5d0f8a53-3b7e-4c55-9a43-6f1f4b2e8c11}");
    QUuid id = QUuid::createUuidV5(kNamespace, QByteArray(reinterpret_cast<const char*>(project.data()),
                                                         qsizetype(project.size())));
    return id.toString(QUuid::WithBraces).toUpper().toStdString();
}

} // namespace

int CmdPack(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    std::string output, guid, player;
    bool oneInstance = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        bool ok = true;
        if (arg == "-o" || arg == "--output")
            ok = value(output);
        else if (arg == "--guid")
            ok = value(guid);
        else if (arg == "--player")
            ok = value(player);
        else if (arg == "--one-instance")
            oneInstance = true;
        else if (arg.size() > 1 && arg[0] == '-')
            ok = false;
        else
            positional.push_back(arg);
        if (!ok) {
            Fail(arg + ": " + kUsage);
            return 2;
        }
    }
    if (positional.size() != 1 || output.empty()) {
        Fail(kUsage);
        return 2;
    }
    if (!guid.empty() && !IsValidGuid(guid))
        return Fail("--guid needs the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");

    // The project must load, so that a damaged one is never shipped.
    std::vector<uint8_t> projectFile;
    CProjectLoadResult loaded;
    CStandAlone inner;
    if (!LoadProjectFile(positional[0], CLoadOptions{}, projectFile, loaded, inner))
        return 1;
    std::span<const uint8_t> project = inner.valid ? inner.project : std::span<const uint8_t>(projectFile);

    if (player.empty())
        player = FindBarePlayer();
    if (player.empty())
        return Fail(std::string("cannot find ") + kBarePlayerName + " beside qxd; give it with --player FILE");
    std::vector<uint8_t> playerBytes;
    std::string error;
    if (!ReadHostFile(player, playerBytes, error))
        return Fail(error);
    // A player that already carries a project gives its plain part.
    const CStandAlone carried = FindStandAlone(playerBytes);
    if (carried.valid)
        playerBytes.resize(std::size_t(carried.project.data() - playerBytes.data()));

    if (guid.empty())
        guid = GuidForProject(project);
    std::vector<uint8_t> trailer = BuildStandAloneTrailer(oneInstance, guid, uint32_t(project.size()));
    std::vector<uint8_t> out;
    out.reserve(playerBytes.size() + project.size() + trailer.size());
    out.insert(out.end(), playerBytes.begin(), playerBytes.end());
    out.insert(out.end(), project.begin(), project.end());
    out.insert(out.end(), trailer.begin(), trailer.end());
    if (!WriteHostFile(output, out, error))
        return Fail(error);
    ::chmod(output.c_str(), 0755);
    return 0;
}

} // namespace qlx::qxd
