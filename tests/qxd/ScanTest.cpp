// qxd scan: the named files of a project as the player finds them, what the machine lacks, the
// verdicts, and the three reports over a folder of good, damaged and stand-alone files.

#include "Qxd.h"
#include "support/MediaFixtures.h"
#include "scan/FolderWalk.h"
#include "scan/ProjectScanner.h"
#include "writer/ProjectBuilder.h"

#include "app/StandAlone.h"
#include "model/Project.h"
#include "render/transitions/TransitionTypes.h"
#include "script/CommandTable.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace qlx;
namespace fs = std::filesystem;

namespace {

// Answers of a machine that has what each test says, whatever this machine has.
class CFakeProbes : public scan::IMachineProbes {
public:
    // The defaults describe a machine that lacks nothing, so a test sets just what it wants gone.
    // With mediaProblems empty, no media file has a problem.
    bool wine = true;
    bool ruffle = true;
    bool x11 = true;
    std::map<std::string, std::string> mediaProblems;   // by file name

    // Wine is asked about before the file, so without Wine a Windows program gives NoWine even if
    // it is not on disc.
    SRunPlan PlanRun(const CHostFileSystem& files, std::string_view program) override
    {
        SRunPlan plan;
        const std::string lower = LowerName(program);
        const bool windows = lower.ends_with(".exe");
        if (windows && !wine) {
            plan.kind = SRunPlan::NoWine;
            return plan;
        }
        if (!files.IsFile(program)) {
            plan.kind = SRunPlan::Missing;
            return plan;
        }
        plan.kind = windows ? SRunPlan::WindowsProgram : SRunPlan::HostProgram;
        // The IsFile check above is what lets ToHost's result be used without a test of its own.
        plan.hostPath = *files.ToHost(program);
        return plan;
    }
    // One plug-in exists, known by the end of its name; fancy.dll gets nullopt even when the
    // project carries a file of that name.
    std::optional<std::string> FindTransitionPlugin(std::string_view name) override
    {
        if (name.ends_with("\\wipe.dll"))
            return std::string("/usr/lib/qlxplayer/plugins/wipe.so");
        return std::nullopt;
    }
    bool HasRuffle() override { return ruffle; }
    bool HasX11Display() override { return x11; }
    // Looked up by the file name alone, so a test need not know the temporary folder. nullopt
    // means that the file plays.
    std::optional<std::string> MediaProblem(const std::string& hostPath) override
    {
        auto it = mediaProblems.find(fs::path(hostPath).filename().string());
        return it == mediaProblems.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

private:
    static std::string LowerName(std::string_view text)
    {
        std::string lower(text);
        // std::tolower is undefined for negative values other than EOF, and a char above 127 may
        // be negative; the cast keeps it in range.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }
};

// Each test has a temporary folder with two parts: disc holds the projects and the files they
// name, while c is handed to CHostFileSystem and stays empty. ScanFile scans one project with the
// fake probes. RunScan goes through the whole subcommand, which gets nothing but its arguments and
// so does not see the fake probes.
class Scan : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qxd-scan-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::create_directories(m_dir + "/c");
        fs::create_directories(m_dir + "/disc");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Disc(const std::string& name) const { return m_dir + "/disc/" + name; }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& path, const std::string& text) const
    {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    scan::SProjectReport ScanFile(const std::string& path)
    {
        // Built anew for each call, so files written and probes changed since the last scan are
        // seen, and nothing held in these two objects carries over between cases.
        CHostFileSystem files(m_dir + "/c");
        scan::CProjectScanner scanner(files, probes);
        return scanner.Scan(path, fs::path(path).filename().string());
    }

    int RunScan(std::vector<std::string> args)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = qxd::CmdScan(args);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    CFakeProbes probes;
    std::string m_dir;
    std::string out;
    std::string err;
};

// Finds an entry by the text the project wrote, not by the expanded path; nullptr if there is
// none. The pointer leads into the report, which must outlive it.
const scan::SNamedFile* FindFile(const scan::SProjectReport& report, const std::string& written)
{
    for (const scan::SNamedFile& file : report.files)
        if (file.written == written)
            return &file;
    return nullptr;
}

} // namespace

TEST_F(Scan, NamedFilesAreFoundAsThePlayerFindsThem)
{
    // On disc: names in other letter cases than the project writes, and a long name the project
    // gives by its short name.
    WriteText(Disc("media/intro.avi"), "clip");
    WriteText(Disc("Tools/setup.exe"), "MZ");
    WriteText(Disc("readme.txt"), "text");
    WriteText(Disc("longfilename.txt"), "text");
    WriteText(Disc("songs.m3u"), "a.wav\r\n");
    WriteText(Disc("music.mid"), "MThd");

    CProjectBuilder project;
    project.Embed(10, "help.chm", {1, 2, 3});
    CPageObject& video = project.AddObject(kKindVideo, "Clip", {0, 0, 100, 100});
    video.text = "<SrcDir>\\Media\\INTRO.AVI";
    project.AddObject(kKindMci, "Sound", {0, 0, 10, 10}).text = "<SrcDir>missing.wav";
    project.AddObject(kKindBitmap, "Logo", {0, 0, 10, 10}).text = "C:\\Authoring\\logo.bmp";
    project.AddObject(kKindWebBrowser, "Web", {0, 0, 10, 10}).text = "http://example.com/";
    CPageObject& button = project.AddObject(kKindTextButton, "Install", {0, 0, 10, 10});
    button.action = kActionLaunch1;
    button.actionTarget = "<SrcDir>TOOLS\\SETUP.EXE";
    CScript& script = button.scripts[kScriptMain];
    // These lines set names beside look-alikes: the text after FILE: leads to a file, while
    // STRING: and plain text do not. The entry keeps the FILE: prefix in its written text.
    AddScriptLine(script, kCmdLoadText, "Info", "FILE:<SrcDir>README.TXT");
    AddScriptLine(script, kCmdLoadText, "Info", "STRING:no file");
    AddScriptLine(script, kCmdLoadText, "Info", "plain text, no file");
    // The short name is made of the first six letters of longfilename, ~1 and the extension.
    AddScriptLine(script, kCmdLoadText, "Info", "<SrcDir>LONGFI~1.TXT");
    AddScriptLine(script, kCmdInstallFont, "<SrcDir>fonts\\gone.ttf");
    // The name holds $tool$, so the scan cannot tell which file is meant and gives the state
    // RunTime.
    AddScriptLine(script, kCmdRun, "<SrcDir>$tool$", "");
    AddScriptLine(script, kCmdMCICommand, "open <SrcDir>Music.MID alias tune");
    AddScriptLine(script, kCmdMCICommand, "open cdaudio alias cd");
    AddScriptLine(script, kCmdListBoxAddItem, "List", "<SrcDir>SONGS.M3U");
    AddScriptLine(script, kCmdListBoxAddItem, "List", "Just an item");
    AddScriptLine(script, kCmdRunQXD, "<Embedded>\\help.chm", "");
    // IMAGE= is cut off the written name, unlike FILE: above, so the entry is looked up as
    // "<SrcDir>back.jpg".
    AddScriptLine(project.Page().startScript, kCmdSetProjectParam, "Page 1", "IMAGE=<SrcDir>back.jpg");
    // Transition plug-ins come from the player's folders: one is there, the project's own is not.
    CPage& wipe = project.AddPage("Wipe");
    wipe.transitionType = kTransitionPlugin;
    wipe.transitionPlugin = "<SrcDir>plugins\\wipe.dll";
    CPage& own = project.AddPage("Own");
    own.transitionType = kTransitionPlugin;
    own.transitionPlugin = "<SrcDir>plugins\\fancy.dll";
    // This file is on disc on purpose: its entry must still be Missing, since the probe decides
    // about plug-ins and knows only wipe.dll.
    WriteText(Disc("plugins/fancy.dll"), "MZ");
    Write(Disc("game.qxd"), project.Build());

    const scan::SProjectReport report = ScanFile(Disc("game.qxd"));
    ASSERT_TRUE(report.loads);
    // written is the key for FindFile, so it has to match the report letter by letter. needed
    // tells whether a missing file counts as a gap: logo.bmp is missing but not needed.
    struct {
        std::string written;
        scan::EFileState state;
        std::string host;   // relative to the disc folder; empty: not checked
        bool needed;
    } const expected[] = {
        {"<SrcDir>\\Media\\INTRO.AVI", scan::EFileState::Found, "media/intro.avi", true},
        {"<SrcDir>missing.wav", scan::EFileState::Missing, "", true},
        {"C:\\Authoring\\logo.bmp", scan::EFileState::Missing, "", false},
        {"http://example.com/", scan::EFileState::Address, "", false},
        {"<SrcDir>TOOLS\\SETUP.EXE", scan::EFileState::Found, "Tools/setup.exe", true},
        {"FILE:<SrcDir>README.TXT", scan::EFileState::Found, "readme.txt", true},
        {"<SrcDir>LONGFI~1.TXT", scan::EFileState::Found, "longfilename.txt", true},
        {"<SrcDir>fonts\\gone.ttf", scan::EFileState::Missing, "", true},
        {"<SrcDir>$tool$", scan::EFileState::RunTime, "", true},
        {"<SrcDir>SONGS.M3U", scan::EFileState::Found, "songs.m3u", true},
        {"<Embedded>\\help.chm", scan::EFileState::Embedded, "", true},
        {"<SrcDir>back.jpg", scan::EFileState::Missing, "", true},
        {"<SrcDir>plugins\\wipe.dll", scan::EFileState::Found, "", true},
        {"<SrcDir>plugins\\fancy.dll", scan::EFileState::Missing, "", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.written);
        const scan::SNamedFile* file = FindFile(report, e.written);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->state, e.state);
        EXPECT_EQ(file->needed, e.needed);
        if (!e.host.empty()) {
            EXPECT_EQ(fs::path(file->hostPath), fs::path(m_dir + "/disc/" + e.host));
        }
    }
    // The MCI string names its file; a device, plain texts and list items name none.
    const scan::SNamedFile* tune = FindFile(report, "open <SrcDir>Music.MID alias tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->state, scan::EFileState::Found);
    EXPECT_EQ(tune->role, "MCICommand open");
    // The 14 expected entries and the MCI line make 15; one more would mean that STRING:, the
    // plain text, cdaudio or "Just an item" was taken for a file.
    EXPECT_EQ(report.files.size(), std::size(expected) + 1);
    // The macros are expanded with the project's folder as <SrcDir>.
    std::string folder = "Z:" + m_dir + "/disc";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    // FindFile cannot return nullptr here: the loop above asserted an entry for this name.
    EXPECT_EQ(FindFile(report, "<SrcDir>missing.wav")->expanded, folder + "\\missing.wav");
    EXPECT_EQ(report.verdict, scan::EVerdict::PlaysWithGaps);
    // The wave, the font, the background and the project's own plug-in; not the picture source.
    EXPECT_EQ(report.gaps.size(), 4u);
}

TEST_F(Scan, WhatTheMachineLacksMakesGaps)
{
    WriteText(Disc("setup.exe"), "MZ");
    WriteText(Disc("tune.mid"), "MThd");
    CProjectBuilder project;
    // missing.swf is never put on disc. It gives each scan of this project one gap that does not
    // depend on the machine, and the project still asks for Ruffle.
    project.AddObject(kKindFlash, "Movie", {0, 0, 10, 10}).text = "<SrcDir>missing.swf";
    project.AddObject(kKindExternalWindow, "Tool", {0, 0, 10, 10}).text = "<SrcDir>setup.exe";
    project.AddObject(kKindMci, "Tune", {0, 0, 10, 10}).text = "<SrcDir>tune.mid";
    Write(Disc("lacks.qxd"), project.Build());
    CProjectBuilder plain;
    plain.AddObject(kKindText, "Hello", {0, 0, 10, 10}).text = "Hello";
    Write(Disc("plain.qxd"), plain.Build());

    // The first row is a machine with everything; each later row changes one thing and expects one
    // line. media works the other way round from the rest: true means that the probe reports a
    // problem.
    const struct {
        bool wine, ruffle, x11, media;
        std::vector<std::string> lacks;
    } cases[] = {
        {true, true, true, false, {}},
        {false, true, true, false, {"Wine, for the Windows programs it runs (setup.exe)"}},
        {true, false, true, false, {"Ruffle, for its Flash movies"}},
        {true, true, false, false, {"an X11 display, for its external program windows"}},
        {true, true, true, true, {"a GStreamer plug-in for <SrcDir>tune.mid: no decoder for audio/midi"}},
    };
    // A file GStreamer takes but cannot read is a gap of the file's, not something the machine lacks.
    probes.mediaProblems["tune.mid"] = "Stream contains no data.";
    const scan::SProjectReport damaged = ScanFile(Disc("lacks.qxd"));
    EXPECT_TRUE(damaged.lacks.empty());
    EXPECT_EQ(damaged.gaps, (std::vector<std::string>{"missing <SrcDir>missing.swf (Flash object, page \"Page 1\", object \"Movie\")",
                                                      "cannot play <SrcDir>tune.mid: Stream contains no data."}));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wine << c.ruffle << c.x11 << c.media);
        probes.wine = c.wine;
        probes.ruffle = c.ruffle;
        probes.x11 = c.x11;
        // Drops the entry set for the damaged scan or by an earlier row, which the probe would
        // otherwise go on reporting.
        probes.mediaProblems.clear();
        if (c.media)
            probes.mediaProblems["tune.mid"] = "no decoder for audio/midi";
        const scan::SProjectReport report = ScanFile(Disc("lacks.qxd"));
        // A lack is counted among the gaps as well: without Wine there are two, the movie and Wine
        // itself.
        EXPECT_EQ(report.lacks, c.lacks);
        // The movie is missing in every case.
        EXPECT_EQ(report.gaps.size(), c.lacks.size() + 1);
        EXPECT_EQ(report.verdict, scan::EVerdict::PlaysWithGaps);
        // A project that needs none of it plays fully whatever the machine lacks.
        EXPECT_EQ(ScanFile(Disc("plain.qxd")).verdict, scan::EVerdict::PlaysFully);
    }
}

TEST_F(Scan, CountsPagesObjectsAndCommands)
{
    CProjectBuilder project;
    project.settings.title = "Counting";
    // A new builder already has "Page 1", so this is the second page, and Page(1), counted from 0,
    // reaches it below.
    project.AddPage("Second");
    project.AddObject(kKindText, "A", {0, 0, 10, 10});
    project.AddObject(kKindText, "B", {0, 0, 10, 10}, &project.MasterLayer());
    // Objects and scripts of the master page and master layer are counted with the rest, but the
    // two are not counted as pages: pageCount stays 2.
    CPageObject& button = project.AddObject(kKindTextButton, "Go", {0, 0, 10, 10}, &project.MasterPage());
    AddScriptLine(button.scripts[kScriptMain], kCmdPage, "Second");
    AddScriptLine(button.scripts[kScriptMain], kCmdPage, "Page 1");
    AddScriptLine(project.Page(1).startScript, kCmdShow, "A");
    // Packed and of version 13, where a plain Build gives 30, so the report has to take both
    // values from the file itself.
    Write(Disc("count.qxd"), project.Build({13, true}));

    const scan::SProjectReport report = ScanFile(Disc("count.qxd"));
    ASSERT_TRUE(report.loads);
    EXPECT_EQ(report.title, "Counting");
    EXPECT_EQ(report.version, 13);
    EXPECT_TRUE(report.packed);
    EXPECT_EQ(report.pageCount, 2);
    EXPECT_EQ(report.objectsByKind, (std::map<std::string, int>{{"Text", 2}, {"TextButton", 1}}));
    EXPECT_EQ(report.commands, (std::map<std::string, int>{{"Page", 2}, {"Show", 1}}));
}

TEST_F(Scan, FolderOfGoodDamagedAndStandAloneFilesInThreeReports)
{
    CProjectBuilder good;
    good.settings.title = "Good";
    good.Page().backgroundColour = 0x0000FF;   // red
    // Written in other letter cases than sound/clip.wav on disc, so good.qxd plays fully only if
    // the scan finds the file in spite of them.
    good.AddObject(kKindMci, "Clip", {0, 0, 10, 10}).text = "<SrcDir>Sound\\Clip.WAV";
    const std::vector<uint8_t> goodBytes = good.Build();
    Write(Disc("good.qxd"), goodBytes);
    fs::create_directories(Disc("sound"));
    // A real wave, not a few letters as in the tests above: the fake probes do not reach CmdScan,
    // so the file itself has to be playable for the verdict "plays fully".
    ASSERT_TRUE(test::WriteToneWave(Disc("sound/clip.wav"), 100));

    CProjectBuilder gaps;
    gaps.settings.title = "Gaps";
    gaps.AddObject(kKindVideo, "Film", {0, 0, 10, 10}).text = "<SrcDir>film.avi";
    Write(Disc("sub/gaps.qxd"), gaps.Build());

    // A Windows program with the project appended, and one whose trailer says too much.
    std::vector<uint8_t> exe = {'M', 'Z', 0x90, 0};
    exe.resize(512, 0);
    std::vector<uint8_t> game = exe;
    game.insert(game.end(), goodBytes.begin(), goodBytes.end());
    const std::vector<uint8_t> trailer =
        BuildStandAloneTrailer(true, "{01234567-89AB-CDEF-0123-456789ABCDEF}", uint32_t(goodBytes.size()));
    game.insert(game.end(), trailer.begin(), trailer.end());
    Write(Disc("GAME.EXE"), game);
    std::vector<uint8_t> badTrailer = exe;
    // The trailer claims a project of 100000 bytes, while the file has just 512 bytes and the
    // trailer itself; the report shows this as corruption (2).
    const std::vector<uint8_t> tooLong = BuildStandAloneTrailer(false, "{01234567-89AB-CDEF-0123-456789ABCDEF}", 100000);
    badTrailer.insert(badTrailer.end(), tooLong.begin(), tooLong.end());
    Write(Disc("broken.exe"), badTrailer);
    Write(Disc("plain.exe"), exe);   // a program with nothing appended: not reported

    // Half of a good project: the header is whole, but loading runs out of bytes.
    std::vector<uint8_t> cut(goodBytes.begin(), goodBytes.begin() + std::ptrdiff_t(goodBytes.size() / 2));
    Write(Disc("cut.qxd"), cut);
    // Reported although its content is no project. data/notes.bin in the walk test is a text file
    // too and is left out, so here the .qxd name counts.
    WriteText(Disc("notes.qxd"), "a text file under a project's name");

    const std::string json = m_dir + "/report.json";
    const std::string html = m_dir + "/html";
    // Status 0 although three files do not load: such files are a result of the scan, not a
    // failure of it, and show in the verdicts.
    ASSERT_EQ(RunScan({Disc(""), "--json", json, "--html", html}), 0) << err;

    // Text: every file in path order, the damaged ones with the player's messages.
    EXPECT_NE(out.find("GAME.EXE: plays fully\n  stand-alone file, version 30, title \"Good\""), std::string::npos) << out;
    EXPECT_NE(out.find("broken.exe: does not load\n  Corrupted stand-alone file (2)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cut.qxd: does not load\n  This file is corrupted or truncated.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("good.qxd: plays fully\n"), std::string::npos) << out;
    EXPECT_NE(out.find("notes.qxd: does not load\n"), std::string::npos) << out;
    EXPECT_NE(out.find("sub/gaps.qxd: plays with gaps\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  gap: missing <SrcDir>film.avi (Video object, page \"Page 1\", object \"Film\")\n"),
              std::string::npos) << out;
    EXPECT_EQ(out.find("plain.exe"), std::string::npos);
    EXPECT_TRUE(out.ends_with("6 files: 2 plays fully, 1 plays with gaps, 3 does not load\n")) << out;
    // Progress goes to stderr, so stdout holds the report alone. Its total of 6 leaves out
    // plain.exe.
    EXPECT_NE(err.find("scan: 6/6 sub/gaps.qxd"), std::string::npos) << err;

    // JSON: the same, for programs.
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(ReadText(json))).object();
    const QJsonArray projects = root["projects"].toArray();
    ASSERT_EQ(projects.size(), 6);
    QStringList paths, verdicts;
    for (const QJsonValue& p : projects) {
        paths << p["path"].toString();
        verdicts << p["verdict"].toString();
    }
    // Capitals sort before small letters, so GAME.EXE leads. The indexes used below rest on this
    // order: 0 is GAME.EXE, 1 broken.exe, 2 cut.qxd and 3 good.qxd.
    EXPECT_EQ(paths, QStringList({"GAME.EXE", "broken.exe", "cut.qxd", "good.qxd", "notes.qxd", "sub/gaps.qxd"}));
    EXPECT_EQ(verdicts, QStringList({"plays_fully", "does_not_load", "does_not_load", "plays_fully", "does_not_load",
                                     "plays_with_gaps"}));
    const QJsonObject goodJson = projects[3].toObject();
    EXPECT_EQ(goodJson["title"].toString(), "Good");
    EXPECT_EQ(goodJson["objects"].toObject()["MCI"].toInt(), 1);
    const QJsonObject clip = goodJson["files"].toArray()[0].toObject();
    EXPECT_EQ(clip["state"].toString(), "found");
    EXPECT_TRUE(clip["exists"].toBool());
    EXPECT_EQ(fs::path(clip["host_path"].toString().toStdString()), fs::path(Disc("sound/clip.wav")));
    EXPECT_TRUE(projects[0].toObject()["stand_alone"].toBool());
    EXPECT_EQ(projects[2].toObject()["load_errors"].toArray()[0].toString(), "This file is corrupted or truncated.");

    // HTML: a section per file, with the first page of each project that loads beside it.
    const std::string page = ReadText(html + "/index.html");
    EXPECT_NE(page.find("<h2>sub/gaps.qxd <span class=\"verdict plays_with_gaps\">plays with gaps</span></h2>"),
              std::string::npos);
    EXPECT_NE(page.find("Corrupted stand-alone file (2)"), std::string::npos);
    // The JSON gives the thumbnail's path relative to the HTML folder, the same text that the page
    // uses as its image source.
    const std::string goodThumb = goodJson["thumbnail"].toString().toStdString();
    ASSERT_FALSE(goodThumb.empty());
    EXPECT_NE(page.find("<img src=\"" + goodThumb + "\""), std::string::npos);
    const QImage thumb(QString::fromStdString(html + "/" + goodThumb));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.width(), 320);
    // QImage::pixel gives 0xAARRGGBB and the mask drops alpha, so the project's red 0x0000FF,
    // which has blue on top, reads here as 0xFF0000. The middle is clear of the object, whose
    // rectangle is in the top left corner.
    EXPECT_EQ(thumb.pixel(thumb.width() / 2, thumb.height() / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(projects[1].toObject().contains("thumbnail"));
}

// The scan checks pictures without making their pixels; its verdict and the reasons it gives are
// still the player's own load result, message for message.
TEST_F(Scan, DamagedPicturesGetThePlayersVerdict)
{
    // Used as colours whose bytes at() searches for; it takes the first match, so the same four
    // bytes must not occur earlier in the file.
    constexpr int32_t kFirst = 0x5EED0001, kSecond = 0x5EED0002;
    // Two pictures, each behind a colour that marks it: then the has-picture flag, the marker, the
    // width, the height, the method, and the method's sizes and stream.
    auto build = [](EPictureStorage first) {
        // The storage of the first picture varies with the case. The second is always Raw and
        // comes later in the file, so its damage is met after the first one's.
        CProjectBuilder project;
        CPageObject& one = project.AddObject(kKindBitmap, "One", {0, 0, 16, 16});
        one.colour3 = uint32_t(kFirst);
        one.pictures[0] = SolidPicture(16, 16, 0x336699, first);
        CPageObject& two = project.AddObject(kKindBitmap, "Two", {0, 0, 16, 16});
        two.colour3 = uint32_t(kSecond);
        two.pictures[0] = SolidPicture(16, 16, 0x996633, EPictureStorage::Raw);
        return project.Build();
    };
    // Returns the offset just past the marker colour. Counted from there, the flag is at 0, the
    // marker at 4, width at 8, height at 12, method at 16 and the first size at 20. Zlib has a
    // second size at 24 and its stream at 28; JPEG has one size and its stream at 24. The colour
    // has to be present: otherwise the search gives the end of the bytes, and the offset points
    // past it.
    auto at = [](const std::vector<uint8_t>& bytes, int32_t marker) {
        const uint8_t* m = reinterpret_cast<const uint8_t*>(&marker);
        return size_t(std::search(bytes.begin(), bytes.end(), m, m + 4) - bytes.begin()) + 4;
    };
    auto put = [](std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(value >> (8 * i));
    };
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // loads separates two kinds of damage: a stream that cannot be turned into a picture leaves
    // the project loading, while a wrong size, an unknown method or a cut file stops it. Flipping
    // bits at 28 and 29 spoils the start of the zlib stream; cutting at 30 keeps just two bytes of
    // it.
    const struct {
        const char* name;
        EPictureStorage first;
        Damage damage;
        bool loads;
    } cases[] = {
        {"zlib stream that does not expand", EPictureStorage::Zlib,
         [&](std::vector<uint8_t>& b) { b[at(b, kFirst) + 28] ^= 0x55; b[at(b, kFirst) + 29] ^= 0x55; }, true},
        {"JPEG stream that is no JPEG", EPictureStorage::Jpeg,
         [&](std::vector<uint8_t>& b) { put(b, at(b, kFirst) + 24, 0); }, true},
        {"picture larger than any the format allows", EPictureStorage::Zlib,
         [&](std::vector<uint8_t>& b) { put(b, at(b, kFirst) + 8, 6000); put(b, at(b, kFirst) + 12, 6000); }, false},
        {"JPEG stream larger than any the format allows", EPictureStorage::Jpeg,
         [&](std::vector<uint8_t>& b) { put(b, at(b, kFirst) + 20, 75000001); }, false},
        {"unknown method", EPictureStorage::Raw, [&](std::vector<uint8_t>& b) { put(b, at(b, kFirst) + 16, 7); }, false},
        {"file cut inside a stream", EPictureStorage::Zlib,
         [&](std::vector<uint8_t>& b) { b.resize(at(b, kFirst) + 30); }, false},
        // The player shows the first picture's failure before the second one stops the load.
        {"stream that does not expand, then an unknown method", EPictureStorage::Zlib,
         [&](std::vector<uint8_t>& b) { b[at(b, kFirst) + 28] ^= 0x55; put(b, at(b, kSecond) + 16, 9); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = build(c.first);
        c.damage(bytes);
        const CProjectLoadResult player = LoadProject(bytes);
        ASSERT_EQ(player.ok, c.loads) << player.error;
        // A message is expected even where the load succeeds, since a picture that cannot be
        // expanded is reported without stopping the load.
        ASSERT_FALSE(player.messages.empty());
        Write(Disc("damaged.qxd"), bytes);
        const scan::SProjectReport report = ScanFile(Disc("damaged.qxd"));
        EXPECT_EQ(report.loads, player.ok);
        EXPECT_EQ(report.verdict == scan::EVerdict::DoesNotLoad, !player.ok);
        if (!player.ok) {
            EXPECT_EQ(report.loadErrors, player.messages);
        }
    }
}

// The walk takes a file for a project by its first bytes, as the player does, whatever its name;
// it follows links to files, never links to folders, which could lead it round in circles.
TEST_F(Scan, TheWalkFindsProjectsByTheirFirstBytesAndFollowsNoFolderLinks)
{
    CProjectBuilder project;
    Write(Disc("data/INTRO.DAT"), project.Build());
    // The project name is there, but the length byte that should come before it is not: the file
    // starts with the Q itself.
    WriteText(Disc("data/notes.bin"), "Quillanex30 is how a project begins, after its length byte");
    WriteText(Disc("readme.txt"), "text");
    WriteText(Disc("tiny"), "Q");
    fs::create_symlink(Disc("data/INTRO.DAT"), Disc("linked.dat"));
    // Points back at the folder being walked; followed, it would give data/again/data/again and so
    // on.
    fs::create_directory_symlink(Disc(""), Disc("data/again"));
    const scan::SFolderWalk walk = scan::FindProjectFiles(Disc(""));
    // The linked file is listed under its own path beside its target, so the same project comes up
    // twice.
    EXPECT_EQ(walk.files, (std::vector<std::string>{Disc("data/INTRO.DAT"), Disc("linked.dat")}));
    EXPECT_TRUE(walk.problems.empty());
}

TEST_F(Scan, UsageAndFolderErrors)
{
    // Wrong arguments give 2: no folder, --json without its file, an unknown option. A folder that
    // is not there is well-formed input that fails, and gives 1.
    EXPECT_EQ(RunScan({}), 2);
    EXPECT_EQ(RunScan({Disc(""), "--json"}), 2);
    EXPECT_EQ(RunScan({Disc(""), "--bogus"}), 2);
    EXPECT_EQ(RunScan({m_dir + "/nothing-here"}), 1);
    EXPECT_NE(err.find("is not a folder"), std::string::npos);
}
