// The scanner of qxd scan (folder walk, load on the scanner's threads, counts, every named file
// resolved with the player's look-ups, the machine probes, the text and JSON reports) over 200
// projects made at run time in 20 folders, against reading the bytes of the same files once. Each
// project has 12 pages of texts, buttons, pictures and scripts and names a dozen files, some in
// other letter cases than on disc, some missing, some by short name. Thumbnails are left out: they
// are the player's time, not the scanner's. The fastest of several rounds counts, shown with its
// phases (walk, projects, reports) and beside the slowest; above them the phases of a scan with
// one scanner thread (the walk and the reports take threads of their own either way), to show
// where the time goes. Prints, last:
//   ratio scan_vs_read VALUE      (goal at most 3)

#include "scan/CollectionScanner.h"
#include "scan/FolderWalk.h"
#include "scan/MachineProbes.h"
#include "scan/ReportWriters.h"
#include "Qxd.h"
#include "writer/ProjectBuilder.h"

#include "model/PageObject.h"
#include "model/Project.h"
#include "platform/files/PlayerSettings.h"
#include "script/CommandTable.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace qlx;
namespace fs = std::filesystem;

constexpr int kProjects = 200;
constexpr int kFolders = 20;
constexpr int kPages = 12;
constexpr int kRounds = 5;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::vector<uint8_t> MakeProject(int n)
{
    CProjectBuilder project;
    project.settings.title = "Collection item " + std::to_string(n);
    for (int p = 0; p < kPages; ++p) {
        CPage& page = p == 0 ? project.Page() : project.AddPage("Page " + std::to_string(p + 1));
        for (int o = 0; o < 8; ++o) {
            CPageObject& text = project.AddObject(kKindText, "Text" + std::to_string(o), {10, 10 + 30 * o, 300, 35 + 30 * o}, &page);
            text.text = "A line of text that the page shows, number " + std::to_string(o);
        }
        CPageObject& picture = project.AddObject(kKindBitmap, "Picture", {320, 10, 384, 74}, &page);
        picture.text = "C:\\Authoring\\pictures\\page" + std::to_string(p) + ".bmp";
        picture.pictures[0] = SolidPicture(64, 64, 0x336699, EPictureStorage::Zlib);
        CPageObject& button = project.AddObject(kKindTextButton, "Next", {500, 420, 600, 450}, &page);
        button.text = "Next";
        CScript& script = button.scripts[kScriptMain];
        AddScriptLine(script, kCmdNextPage);
        AddScriptLine(script, kCmdLoadText, "Text1", "FILE:<SrcDir>TEXTS\\Page" + std::to_string(p) + ".TXT");
        AddScriptLine(script, kCmdMCICommand, "open <SrcDir>Sounds\\Click.WAV alias click" + std::to_string(p));
        AddScriptLine(script, kCmdShow, "Text2");
    }
    CPageObject& setup = project.AddObject(kKindTextButton, "Install", {10, 420, 110, 450});
    setup.action = kActionLaunch1;
    setup.actionTarget = "<SrcDir>SETUP\\SETUP.EXE";
    project.AddObject(kKindVideo, "Intro", {0, 0, 320, 240}).text = "<SrcDir>movies\\intro" + std::to_string(n) + ".avi";
    AddScriptLine(project.Page().startScript, kCmdInstallFont, "<SrcDir>FONTS~1\\title.ttf");
    return project.Build();
}

void MakeCollection(const fs::path& root, std::vector<std::string>& files)
{
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = root / ("Disc " + std::to_string(f));
        for (const char* sub : {"texts", "sounds", "setup", "movies", "fonts folder"})
            fs::create_directories(folder / sub);
        for (int p = 0; p < kPages; p += 2)
            std::ofstream(folder / "texts" / ("page" + std::to_string(p) + ".txt")) << "text";
        std::ofstream(folder / "setup" / "setup.exe") << "MZ";
        std::ofstream(folder / "fonts folder" / "title.ttf") << "font";
    }
    for (int n = 0; n < kProjects; ++n) {
        const fs::path path = root / ("Disc " + std::to_string(n % kFolders)) / ("project" + std::to_string(n) + ".qxd");
        const std::vector<uint8_t> bytes = MakeProject(n);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        files.push_back(path.string());
    }
}

size_t ReadAll(const std::vector<std::string>& files)
{
    size_t total = 0;
    std::vector<char> buffer;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        buffer.resize(size_t(in.tellg()));
        in.seekg(0);
        in.read(buffer.data(), std::streamsize(buffer.size()));
        total += size_t(in.gcount());
    }
    return total;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return Seconds(std::chrono::steady_clock::now() - start);
}

struct SScanRound {
    double walk = 0, scan = 0, reports = 0;
    scan::SScanResult result;
    size_t reportSize = 0;
};

// threads: 0 as qxd scan takes them.
SScanRound Scan(const fs::path& root, unsigned threads)
{
    SScanRound round;
    auto start = std::chrono::steady_clock::now();
    scan::CMachineProbes probes(CPlayerSettings(), {});
    const CHostFileSystem hostFiles = CHostFileSystem::CreateDefault();
    const std::vector<scan::SScanItem> items = scan::ScanItemsOf(scan::FindProjectFiles(root.string()).files, root.string());
    round.walk = Since(start);
    round.result.projects = scan::ScanCollection(items, hostFiles, probes, threads);
    round.scan = Since(start) - round.walk;
    const auto reports = std::chrono::steady_clock::now();
    round.reportSize = scan::TextReport(round.result).size() + scan::JsonReport(round.result).size();
    round.reports = Since(reports);
    return round;
}

// Reading and loading every project as the scanner does it, on one thread.
double LoadAll(const std::vector<std::string>& files)
{
    const auto start = std::chrono::steady_clock::now();
    CLoadOptions options;
    options.buildPictures = false;
    for (const std::string& path : files) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!qxd::ReadHostFile(path, bytes, error) || !LoadProject(bytes, options).ok)
            std::fprintf(stderr, "%s does not load\n", path.c_str());
    }
    return Since(start);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    char pattern[] = "/tmp/bench-scan-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    std::vector<std::string> files;
    MakeCollection(root, files);

    double readBest = 1e9, scanBest = 1e9, scanWorst = 0;
    SScanRound one, best;
    double loadBest = 1e9;
    size_t bytes = 0, named = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        bytes = ReadAll(files);
        readBest = std::min(readBest, Since(start));

        start = std::chrono::steady_clock::now();
        SScanRound scan = Scan(root, 0);
        const double took = Since(start);
        if (took < scanBest)
            best = scan;
        scanBest = std::min(scanBest, took);
        scanWorst = std::max(scanWorst, took);
        named = 0;
        for (const scan::SProjectReport& project : scan.result.projects)
            named += project.files.size();
        if (scan.result.projects.size() != files.size() || scan.reportSize == 0) {
            std::fprintf(stderr, "the scan found %zu of %zu projects\n", scan.result.projects.size(), files.size());
            return 1;
        }

        const SScanRound single = Scan(root, 1);
        if (round == 0 || single.walk + single.scan + single.reports < one.walk + one.scan + one.reports)
            one = single;
        loadBest = std::min(loadBest, LoadAll(files));
    }
    fs::remove_all(root);
    std::printf("projects %d, %zu bytes, %zu named files\n", kProjects, bytes, named);
    std::printf("one scanner thread: walk %.3f ms, read and load %.3f ms, rest of the scan %.3f ms, reports %.3f ms\n",
                one.walk * 1e3, loadBest * 1e3, (one.scan - loadBest) * 1e3, one.reports * 1e3);
    std::printf("read %.3f ms, scan %.3f ms (walk %.3f ms, projects %.3f ms, reports %.3f ms; slowest round %.3f ms)\n",
                readBest * 1e3, scanBest * 1e3, best.walk * 1e3, best.scan * 1e3, best.reports * 1e3, scanWorst * 1e3);
    std::printf("ratio scan_vs_read %.2f\n", scanBest / readBest);
    return 0;
}
