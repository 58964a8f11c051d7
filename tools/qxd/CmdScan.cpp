// qxd scan FOLDER [--json FILE] [--html DIR] [--player FILE]
//
// Reports on every project and stand-alone file under a folder: what it holds, the files it names
// and whether they are here, what this machine lacks to play it, and a verdict. The text report
// goes to the standard output, a progress line to the standard error.

#include "Qxd.h"
#include "scan/CollectionScanner.h"
#include "scan/FolderWalk.h"
#include "scan/MachineProbes.h"
#include "scan/ReportWriters.h"
#include "scan/Thumbnails.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace qlx::qxd {

namespace {

constexpr const char* kUsage = "usage: qxd scan FOLDER [--json FILE] [--html DIR] [--player FILE]";
// Real time one thumbnail may take; the player's own virtual time is bounded as well.
constexpr int kThumbnailTimeoutMs = 30000;

struct SScanArguments {
    std::string folder, json, html, player;
};

std::optional<SScanArguments> ParseScanArguments(const std::vector<std::string>& args)
{
    SScanArguments a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* value = arg == "--json" ? &a.json : arg == "--html" ? &a.html : arg == "--player" ? &a.player : nullptr;
        if (value) {
            if (i + 1 >= args.size())
                return std::nullopt;
            *value = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1)
        return std::nullopt;
    a.folder = positional[0];
    return a;
}

// One line that is rewritten in place on a terminal, and a line per file otherwise.
class CProgress {
public:
    CProgress() : m_terminal(::isatty(STDERR_FILENO) == 1) {}
    void Show(size_t index, size_t count, const std::string& path)
    {
        const std::string text = "scan: " + std::to_string(index + 1) + "/" + std::to_string(count) + " " + path;
        if (m_terminal)
            std::cerr << "\r" << text << "\033[K" << std::flush;
        else
            std::cerr << text << "\n";
    }
    void Done()
    {
        if (m_terminal)
            std::cerr << "\r\033[K" << std::flush;
    }

private:
    bool m_terminal;
};

bool WriteText(const std::string& path, const std::string& text)
{
    std::string error;
    if (WriteHostFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error))
        return true;
    Fail(error);
    return false;
}

} // namespace

int CmdScan(const std::vector<std::string>& args)
{
    const std::optional<SScanArguments> a = ParseScanArguments(args);
    if (!a) {
        Fail(kUsage);
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(a->folder, error))
        return Fail(a->folder + " is not a folder");
    // The thumbnails run the player as a process of its own, which Qt's process class needs an
    // application object for.
    std::unique_ptr<QCoreApplication> application;
    static int argc = 1;
    static char name[] = "qxd";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    const std::string player = a->player.empty() ? FindBarePlayer() : a->player;
    scan::CMachineProbes probes(CPlayerSettings::Load(CPlayerSettings::DefaultPath()), player);
    const CHostFileSystem files = CHostFileSystem::CreateDefault();
    std::optional<scan::CThumbnails> thumbnails;
    QTemporaryDir scratch;
    const std::filesystem::path htmlFolder(a->html);
    if (!a->html.empty()) {
        std::filesystem::create_directories(htmlFolder / "thumbnails", error);
        if (error)
            return Fail("cannot make " + a->html + ": " + error.message());
        if (!player.empty() && scratch.isValid())
            thumbnails.emplace(player, scratch.path().toStdString(), kThumbnailTimeoutMs);
    }

    const scan::SFolderWalk walk = scan::FindProjectFiles(a->folder);
    for (const std::string& problem : walk.problems)
        std::cerr << "qxd: cannot read " << problem << "\n";
    const std::vector<scan::SScanItem> items = scan::ScanItemsOf(walk.files, a->folder);
    scan::SScanResult result;
    result.folder = a->folder;
    CProgress progress;
    result.projects = scan::ScanCollection(items, files, probes, 0, [&](size_t started, const scan::SScanItem& item) {
        progress.Show(started, items.size(), item.shownPath);
    });
    // The pictures come from the player, one process after the other.
    for (size_t i = 0; i < result.projects.size() && !a->html.empty(); ++i) {
        scan::SProjectReport& report = result.projects[i];
        if (!report.loads)
            continue;
        progress.Show(i, items.size(), "picture of " + report.path);
        char file[48];
        std::snprintf(file, sizeof file, "thumbnails/%04zu.png", i + 1);
        if (!thumbnails)
            report.thumbnailProblem = "no player found for the pictures (give it with --player)";
        else if (std::optional<std::string> problem = thumbnails->Make(items[i].hostPath, (htmlFolder / file).string()))
            report.thumbnailProblem = *problem;
        else
            report.thumbnail = file;
    }
    progress.Done();

    std::cout << scan::TextReport(result);
    if (!a->json.empty() && !WriteText(a->json, scan::JsonReport(result)))
        return 1;
    if (!a->html.empty() && !WriteText((htmlFolder / "index.html").string(), scan::HtmlReport(result)))
        return 1;
    return 0;
}

} // namespace qlx::qxd
