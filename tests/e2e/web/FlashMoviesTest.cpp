// Flash objects played by Ruffle in headless runs: movies made by the test's movie writer run their
// frame scripts, whose FSCommand "qlx" runs project scripts; the Flash words reach the movie; a
// missing movie or a missing Ruffle fail cleanly.

#include "support/CabinetFiles.h"
#include "support/HeadlessRun.h"
#include "support/LoopbackServer.h"
#include "support/SwfWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <string>

namespace qlx::e2e {
namespace {

// Only the separators and the drive are changed: /tmp/t/once.swf becomes Z:\tmp\t\once.swf. The
// path has to be absolute, as the drive is put straight in front of it.
std::string WindowsPath(std::string host)
{
    std::replace(host.begin(), host.end(), '/', '\\');
    return "Z:" + host;
}

// Fixture for the Flash tests. WriteMovie puts the built movie into the test's folder and hands
// back the path in the form a project stores, which AddMovie takes as it is; after that the test
// runs the project and reads its variables and log lines.
class FlashMoviesTest : public HeadlessTest {
protected:
    // Returns the Windows form of the path, not the host path the bytes were written to. The
    // checks are EXPECT because gtest's ASSERT macros need a function returning void, so a failed
    // open is recorded and the test goes on. The file is closed when the function returns, before
    // a player can read it.
    std::string WriteMovie(const std::string& name, const test::CSwfWriter& movie, bool compressed = false)
    {
        const std::vector<uint8_t> bytes = movie.Build(compressed);
        const std::string path = Folder() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return WindowsPath(path);
    }
    // The frame is 160 x 120 pixels with its corner at (40, 30); the pixel checks below depend on
    // it. A null page leaves the choice of page to AddObject.
    CPageObject& AddMovie(CProjectBuilder& project, const std::string& windowsPath, CPage* page = nullptr)
    {
        CPageObject& movie = project.AddObject(kKindFlash, "Movie", {40, 30, 200, 150}, page);
        movie.text = windowsPath;
        movie.flag1 = true;   // autoplay
        return movie;
    }
};

TEST_F(FlashMoviesTest, FrameScriptRunsAProjectScriptAndTheMovieShows)
{
    test::CSwfWriter writer;
    // SWF sizes are in twips, twenty to a pixel, so 160 * 20 by 120 * 20 is a stage of exactly the
    // frame's size and its background reaches every edge.
    writer.xMax = 160 * 20;
    writer.yMax = 120 * 20;
    writer.Background(0x2080F0).GetUrl("FSCommand:qlx", "hits = hits + 1").Stop().ShowFrame();
    CProjectBuilder project;
    // The one movie in these tests that is written compressed, so that this form is read as well.
    AddMovie(project, WriteMovie("once.swf", writer, true));
    // The second argument holds the property and, after the comma, the variable that receives its
    // value.
    AddKeyScript(project, "P", "FlashGetProp(\"Movie\", \"totalframes,frames$\")\n"
                               "FlashGetProp(\"Movie\", \"playerversion,version$\")");
    const std::string shot = Folder() + "/shot.png";
    // The movie gets 1500 ms to load and run its frame before the picture is taken, and the
    // properties are asked last.
    SRunResult r = Run(project, "wait 1500\nscreenshot " + shot + "\nkey P\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Number("hits"), "1") << "the frame script ran once: the movie stopped itself";
    EXPECT_EQ(r.Text("frames$"), "1");
    EXPECT_EQ(r.Text("version$"), "32");
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    // (120, 90) is the middle of the frame, (20, 20) lies left of it and above it. The mask drops
    // the alpha byte that QImage::pixel returns with the colour.
    EXPECT_EQ(image.pixel(120, 90) & 0xFFFFFF, 0x2080F0u) << "the movie's background";
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu) << "the page around it";
}

TEST_F(FlashMoviesTest, MovieChangesThePageThroughItsScript)
{
    test::CSwfWriter writer;
    // The command name is in capitals here and in small letters in the other tests; both have to
    // reach the project.
    writer.GetUrl("FSCommand:QLX", "Page(\"Two\")").ShowFrame();
    CProjectBuilder project;
    AddMovie(project, WriteMovie("go.swf", writer));
    project.AddPage("Two");
    SRunResult r = Run(project, "wait 1500\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole list is compared, so a second change of page would fail as well as none.
    EXPECT_EQ(r.Lines("page "), (std::vector<std::string>{"page Page 1", "page Two"}));
}

TEST_F(FlashMoviesTest, StopHoldsTheMovieAndPlayGoesOn)
{
    // Two frames that loop, the first counting each pass.
    test::CSwfWriter writer;
    writer.frameCount = 2;
    // The frame rate is 8.8 fixed point: 20 << 8 is 20 frames a second. Two frames take 100 ms, so
    // a second holds about ten passes.
    writer.frameRate = 20 << 8;
    // There is no Stop, and only the first frame carries the command, so hits grows by one for
    // each loop and not for each frame.
    writer.GetUrl("FSCommand:qlx", "hits = hits + 1").ShowFrame().ShowFrame();
    CProjectBuilder project;
    AddMovie(project, WriteMovie("loop.swf", writer));
    AddKeyScript(project, "S", "Flash(\"Movie\", \"STOP\")\nFlashGetProp(\"Movie\", \"playing,p$\")");
    AddKeyScript(project, "G", "Flash(\"Movie\", \"play\")\nFlashGetProp(\"Movie\", \"playing,p$\")");
    // Listing 0 comes 100 ms after the stop, so a script call still under way is counted there;
    // listing 1 comes a second later and must show the same count; listing 2 follows a second of
    // playing again.
    SRunResult r = Run(project, "wait 1000\nkey S\nwait 100\nvars\nwait 1000\nvars\nkey G\nwait 1000\nvars\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Three listings come from the vars commands and one more from the run itself. The check is
    // fatal because the lines below index into the list.
    ASSERT_EQ(r.listings.size(), 4u);
    const int stopped = std::stoi(r.NumberAt(0, "hits"));
    EXPECT_GE(stopped, 1);
    EXPECT_EQ(r.listings[0].at("p$").text, "false");
    EXPECT_EQ(r.NumberAt(1, "hits"), std::to_string(stopped)) << "a stopped movie runs no frame scripts";
    EXPECT_EQ(r.listings[2].at("p$").text, "true");
    EXPECT_GT(std::stoi(r.NumberAt(2, "hits")), stopped);
}

TEST_F(FlashMoviesTest, MissingMovieShowsNothingAndHasNoHeader)
{
    CProjectBuilder project;
    // Nothing writes this file, so the object points at a path that does not exist.
    AddMovie(project, WindowsPath(Folder() + "/missing.swf"));
    AddKeyScript(project, "P", "FlashGetProp(\"Movie\", \"fileversion,v$\")\nFlashGetProp(\"Movie\", \"originalwidth,w$\")");
    SRunResult r = Run(project, "wait 500\nkey P\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The two properties fail differently: the version of a missing movie is -1, its width 0.
    EXPECT_EQ(r.Text("v$"), "-1");
    EXPECT_EQ(r.Text("w$"), "0");
}

TEST_F(FlashMoviesTest, IgnoredBundledRuffleMeansFlashIsNotInstalled)
{
    test::CSwfWriter writer;
    writer.GetUrl("FSCommand:qlx", "hits = 1").ShowFrame();
    CProjectBuilder project;
    AddMovie(project, WriteMovie("movie.swf", writer));
    AddKeyScript(project, "P", "FlashGetProp(\"Movie\", \"playerversion,v$\")");
    SRunResult r = Run(project, "wait 1000\nkey P\n", {"--set", "flash.bundled=off"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> boxes = r.Lines("message-box Flash Player Download | ");
    // With no answer scripted the question gets 7 and a second box follows. The download test
    // below scripts 6 and sees one box only.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].ends_with("download it now? -> 7")) << boxes[0];
    EXPECT_TRUE(boxes[1].ends_with("may not be functional. -> 1")) << boxes[1];
    EXPECT_EQ(r.Text("v$"), "-1");
    // The movie would have set hits to 1, so an unset variable shows that its frame script did not
    // run.
    EXPECT_EQ(r.Number("hits"), "<unset>");
}

TEST_F(FlashMoviesTest, MissingRuffleIsDownloadedInstalledAndPlays)
{
    // The build's Ruffle, packed as the download location serves it.
    const QDir ruffle(QCoreApplication::applicationDirPath() + "/ruffle");
    std::vector<std::pair<std::string, QByteArray>> files;
    for (const QString& name : ruffle.entryList({"*.js", "*.wasm"}, QDir::Files)) {
        QFile file(ruffle.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        files.emplace_back(name.toStdString(), file.readAll());
    }
    // Without this check a build lacking Ruffle would go on to pack an empty cabinet and fail
    // later with a less telling message.
    ASSERT_FALSE(files.empty()) << "no Ruffle in the build (scripts/setup installs it)";
    const std::string cabinet = test::MakeCabinet(Folder(), "ruffle.cab", files, true);
    QFile packed(QString::fromStdString(cabinet));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    // The hash is taken from the finished cabinet as read back from disk, since those are the
    // bytes the player downloads and compares with flash.download_sha256.
    const std::string sha = QCryptographicHash::hash(packed.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    // The server is given the folder the cabinet was written to. It is a local of the test, so it
    // outlives the run below.
    test::CLoopbackServer server("http", Folder());

    test::CSwfWriter writer;
    writer.GetUrl("FSCommand:qlx", "hits = hits + 1").Stop().ShowFrame();
    CProjectBuilder project;
    AddMovie(project, WriteMovie("movie.swf", writer));
    CPage& second = project.AddPage("Second");
    // The same bytes are written to the same path again, which does no harm; what matters is a
    // second object on the second page.
    AddMovie(project, WriteMovie("movie.swf", writer), &second);
    AddKeyScript(project, "N", "NextPage()");
    const std::vector<std::string> options = {"--set", "flash.bundled=off", "--set",
                                              "flash.download_url=" + server.Url("found/ruffle.cab"), "--set",
                                              "flash.download_sha256=" + sha};
    // The answer is queued before the question can come up. Each page then has 1500 ms for its
    // movie, and each movie adds one to hits: 2 in the end.
    SRunResult r = Run(project, "answer 6\nwait 1500\nkey N\nwait 1500\n", options);
    ASSERT_EQ(r.status, 0) << r.err;
    // A single download line for two pages with movies: the second page makes do with what the
    // first one fetched.
    EXPECT_EQ(r.Lines("download "), (std::vector<std::string>{"download " + server.Url("found/ruffle.cab") + " -> done"}));
    EXPECT_EQ(r.Lines("message-box ").size(), 1u) << "asked once, and nothing to tell afterwards";
    EXPECT_EQ(r.Number("hits"), "2") << "both pages' movies played";
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Folder() + "/XDG_DATA_HOME/qlxplayer/components/ruffle/ruffle.js")).isFile());
}

} // namespace
} // namespace qlx::e2e
