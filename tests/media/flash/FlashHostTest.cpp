// The Flash host without a browser engine: the installation questions, what the object's settings
// make of the movie the view loads, the Flash words, FSCommand, the properties and the commands.

#include "media/flash/FlashHosts.h"
#include "media/flash/FlashInstallation.h"

#include "platform/headless/HeadlessDialogs.h"
#include "support/FakeWebViews.h"
#include "support/ScriptedPage.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qlx {
namespace {

using test::CFakeFlashView;
using test::CFakeWebViewFactory;

class FlashHostTest : public ::testing::Test, protected test::CScriptedPage {
protected:
    FlashHostTest()
    {
        dialogs.SetLogSink([this](std::string_view line) { boxes.emplace_back(line); });
        ruffle = dir.path().toStdString() + "/ruffle";
        test::CSwfWriter movie;
        movie.version = 8;
        // The frame is measured in twips, 20 to a pixel, so 550 * 20 is 11000 and the width
        // property must come back as 550.
        movie.xMax = 550 * 20;
        movie.yMax = 400 * 20;
        movie.frameCount = 12;
        // Stored compressed, so the tests that read this movie's facts also go through inflating.
        files["C:\\Game\\intro.swf"] = movie.Build(true);
        movie.version = 40;   // newer than the Flash version Ruffle emulates
        files["C:\\Game\\new.swf"] = movie.Build();
    }

    // A Ruffle build in the folder the installation looks at.
    void InstallRuffle()
    {
        QDir().mkpath(QString::fromStdString(ruffle));
        // Two empty files are enough for the installation to count as present here; their content
        // is not read because the views are fakes.
        for (const char* name : {"ruffle.js", "core.wasm"}) {
            QFile file(QString::fromStdString(ruffle + "/" + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // Can be called before Ruffle is there: the folder is looked at again after a download, which
    // is how a copy that arrives during Show gets used.
    void MakeHosts(bool silent = false)
    {
        SFlashInstallServices install;
        install.dialogs = &dialogs;
        install.ruffleFolders = {ruffle};
        // The count rises even when the download fails, so a test can tell "not tried" from "tried
        // without success". The files are written before true is returned, because the
        // installation looks for them afterwards.
        install.downloadAndInstall = [this] {
            ++downloads;
            if (downloadInstalls)
                InstallRuffle();
            return downloadInstalls;
        };
        installation = std::make_unique<CFlashInstallation>(install);
        SFlashHostServices services;
        services.views = &views;
        services.installation = installation.get();
        // Captured by value, since the lambda outlives this call and its parameter.
        services.silentInstallation = [silent] { return silent; };
        services.expandPathMacros = [](std::string_view text) {
            std::string out(text);
            // The macro is 8 characters long, so "<SrcDir>\intro.swf" becomes "C:\Game\intro.swf",
            // which is the key used in the file map.
            if (out.starts_with("<SrcDir>"))
                out.replace(0, 8, "C:\\Game");
            return out;
        };
        // Only puts a prefix in front and leaves the backslashes, so an expected load path shows
        // both the expanded macro and the conversion.
        services.toHostPath = [](const std::string& path) -> std::optional<std::string> { return "/host/" + path; };
        // A path that is not in the map gives no bytes, which is how a missing movie is played
        // out.
        services.readFile = [this](const std::string& path) -> std::optional<std::vector<uint8_t>> {
            auto it = files.find(path);
            return it == files.end() ? std::nullopt : std::optional(it->second);
        };
        // The text is kept and not run, so a test sees exactly what a movie handed over and in
        // which order.
        services.queueScriptCode = [this](std::string text) { queued.push_back(std::move(text)); };
        hosts = std::make_unique<CFlashHosts>(services);
        hosts->RegisterCommands(runner);
    }

    CPageObject& AddFlash(std::string text = "<SrcDir>\\intro.swf")
    {
        CPageObject& object = AddObject(kKindFlash, "Movie", {0, 0, 320, 240});
        object.text = std::move(text);
        return object;
    }

    CFakeWebViewFactory views;
    CHeadlessDialogs dialogs;
    std::vector<std::string> boxes;
    QTemporaryDir dir;
    std::string ruffle;
    std::map<std::string, std::vector<uint8_t>> files;
    int downloads = 0;
    bool downloadInstalls = false;
    // The order of these two matters: members are destroyed in reverse, so the hosts go before the
    // installation they point to, and both go before the views and dialogs declared above.
    std::unique_ptr<CFlashInstallation> installation;
    std::unique_ptr<CFlashHosts> hosts;
    std::vector<std::string> queued;
};

// The log writes a line break as backslash and n, and ends with the id of the button that
// answered. The id is left off here so that each test adds its own: 6 for Yes, 7 for No.
const std::string kAsk = "message-box Flash Player Download | Macromedia Flash Player is not installed on your "
                         "computer.\\nWould you like to download it now? -> ";
const std::string kMissing =
    "message-box Flash Player Download | Flash Player is not installed.\\nSome of the pages may not be functional. -> 1";

// Without a queued answer the question gets No, and the notice that Flash is missing follows. The
// three properties then separate the cases: the player version is -1, a property of the control is
// empty, and the file version still comes from the movie's own header.
TEST_F(FlashHostTest, MissingRuffleIsOfferedOnceAndTheObjectShowsNothing)
{
    MakeHosts();
    CPageObject& first = AddFlash();
    hosts->Show(first);
    // Leaving and coming back gives the installation a second occasion to ask, so the list of two
    // boxes below proves that the first answer is remembered.
    hosts->Leave(*page);
    hosts->Show(first);
    EXPECT_EQ(boxes, (std::vector<std::string>{kAsk + "7", kMissing})) << "No is the default, and it is asked once";
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(views.flashViews.empty());
    ASSERT_NE(CFlashHost::Of(first), nullptr) << "the host stays empty";
    EXPECT_EQ(CFlashHost::Of(first)->Property("playerversion"), "-1");
    EXPECT_EQ(CFlashHost::Of(first)->Property("playing"), "") << "no control";
    EXPECT_EQ(CFlashHost::Of(first)->Property("fileversion"), "8") << "the header needs no control";
}

TEST_F(FlashHostTest, YesDownloadsAndAnInstalledCopyPlays)
{
    MakeHosts();
    // The answer has to be queued before Show, because the box is raised and answered inside that
    // call.
    dialogs.QueueAnswer(kIdYes);
    downloadInstalls = true;
    CPageObject& movie = AddFlash();
    hosts->Show(movie);
    EXPECT_EQ(boxes, (std::vector<std::string>{kAsk + "6"}));
    EXPECT_EQ(downloads, 1);
    // The view was created from the folder that was filled only during the question, so no second
    // Show is needed after a download.
    ASSERT_EQ(views.ruffleFolders, (std::vector<std::string>{ruffle}));
    EXPECT_EQ(CFlashHost::Of(movie)->Property("playerversion"), "32");
}

TEST_F(FlashHostTest, SilentInstallationAsksNothingAndDownloadsAtOnce)
{
    // The download fails in this test, as downloadInstalls stays false, and even then no notice
    // appears.
    MakeHosts(true);
    hosts->Show(AddFlash());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(downloads, 1);
}

TEST_F(FlashHostTest, NewerMovieOffersTheUpgradeOnce)
{
    InstallRuffle();
    MakeHosts();
    // This movie has version 40 and the player reports 32, which is what brings up the upgrade
    // question.
    CPageObject& movie = AddFlash("<SrcDir>\\new.swf");
    hosts->Show(movie);
    // Loads the same movie a second time through the script command. The question must not return,
    // yet both loads must reach the view, so refusing the upgrade does not block the movie.
    RunText("Flash(\"Movie\", \"<SrcDir>\\new.swf\")");
    const std::string upgrade = "message-box Flash Player Download | To view these pages new version of Flash player "
                                "is required.\\nDo you want to install and run Macromedia Flash player?  -> 7";
    EXPECT_EQ(boxes, (std::vector<std::string>{upgrade, kMissing}));
    ASSERT_EQ(views.LastFlashView()->loads.size(), 2u) << "the movie loads all the same";
}

TEST_F(FlashHostTest, ObjectSettingsBecomeTheMovieLoad)
{
    InstallRuffle();
    MakeHosts();
    // The quality word also picks which other setting is on in that round, so each setting is seen
    // both on and off across the four rows. Words 1 and 3 both give HIGH.
    const struct {
        int32_t qualityWord;
        const char* quality;
    } qualities[] = {{0, "LOW"}, {1, "HIGH"}, {2, "MEDIUM"}, {3, "HIGH"}};
    for (const auto& q : qualities) {
        CPageObject& movie = AddFlash();
        movie.flag1 = q.qualityWord == 2;   // autoplay
        movie.flag3 = q.qualityWord == 0;   // menu
        movie.value5 = q.qualityWord == 1;  // no menu at all
        movie.kindValues[2] = q.qualityWord;
        movie.styleValue = q.qualityWord == 3;   // colour flag
        // Red sits in the low byte here, while the view wants it in the high one: 0x123456 becomes
        // 0x563412. Without the colour flag the load carries -1 and this value is ignored.
        movie.colour1 = 0x123456;                // blue-green-red
        hosts->Show(movie);
        // Each round adds and shows another object, so the newest view belongs to the movie just
        // set up, and it must have exactly one load.
        auto view = views.LastFlashView();
        ASSERT_TRUE(view);
        ASSERT_EQ(view->loads.size(), 1u);
        const SFlashMovie& load = view->loads[0];
        EXPECT_EQ(load.path, "/host/C:\\Game\\intro.swf");
        EXPECT_EQ(load.quality, q.quality);
        EXPECT_EQ(load.playing, q.qualityWord == 2);
        EXPECT_EQ(load.menu, q.qualityWord == 0);
        EXPECT_EQ(view->rightButtonSwallowed, q.qualityWord == 1);
        EXPECT_EQ(load.backgroundRgb, q.qualityWord == 3 ? 0x563412 : -1);
        EXPECT_EQ(load.playerVersion, 32);
        EXPECT_TRUE(view->visible);
    }
}

// Playing and the right button change on the view at once, while loop and full menu are checked in
// the next load. Words match in any letter case; text that is no known word is taken as the path
// of another movie.
TEST_F(FlashHostTest, FlashWordsDriveTheView)
{
    InstallRuffle();
    MakeHosts();
    CPageObject& movie = AddFlash();
    hosts->Show(movie);
    auto view = views.LastFlashView();
    ASSERT_TRUE(view);
    RunText("Flash(\"Movie\", \"PLAY\")");
    EXPECT_TRUE(view->playing);
    // fullmenu and hidemenu are independent: the right button is swallowed now, and the reload
    // below still carries menu as true.
    RunText("Flash(\"Movie\", \"Stop\")\nFlash(\"Movie\", \"loop\")\nFlash(\"Movie\", \"fullmenu\")\n"
        "Flash(\"Movie\", \"hidemenu\")");
    EXPECT_FALSE(view->playing);
    EXPECT_TRUE(view->rightButtonSwallowed);
    RunText("Flash(\"Movie\", \"rewind\")");
    ASSERT_EQ(view->loads.size(), 2u) << "rewinding loads the movie again";
    EXPECT_TRUE(view->loads[1].loop);
    EXPECT_TRUE(view->loads[1].menu);
    EXPECT_FALSE(view->loads[1].playing) << "a stopped movie stays stopped";
    // The word is matched without regard to case, but the path must be passed on as written. The
    // movie property then gives just the last part of it.
    RunText("Flash(\"Movie\", \"showmenu\")\nFlash(\"Movie\", \"<SrcDir>\\Other.SWF\")");
    EXPECT_FALSE(view->rightButtonSwallowed);
    ASSERT_EQ(view->loads.size(), 3u);
    EXPECT_EQ(view->loads[2].path, "/host/C:\\Game\\Other.SWF") << "a path keeps its letter case";
    EXPECT_EQ(CFlashHost::Of(movie)->Property("movie"), "Other.SWF");
}

// The command name matches in any letter case and its argument becomes script text. Other names,
// such as quit, queue nothing, so three calls leave two entries.
TEST_F(FlashHostTest, FsCommandQlxQueuesItsScriptText)
{
    InstallRuffle();
    MakeHosts();
    hosts->Show(AddFlash());
    auto view = views.LastFlashView();
    ASSERT_TRUE(view);
    view->fsCommand("QLX", "Page(\"Two\")");
    view->fsCommand("quit", "");
    view->fsCommand("qlx", "x = 1");
    EXPECT_EQ(queued, (std::vector<std::string>{"Page(\"Two\")", "x = 1"}));
}

TEST_F(FlashHostTest, GetPropGivesTheControlsAndTheHeadersFacts)
{
    InstallRuffle();
    MakeHosts();
    CPageObject& movie = AddFlash();
    movie.flag1 = true;
    movie.styleValue = 1;
    // Red is the low byte, so 0x0080FF is red FF, green 80 and blue 00, and is reported as FF8000.
    movie.colour1 = 0x0080FF;
    hosts->Show(movie);
    // The second argument is a property and a variable parted by one comma. The last two calls
    // break that form, with one part and with three, and must store nothing. The unknown property
    // "other" does store, as empty text.
    RunText("FlashGetProp(\"Movie\", \"playing,a$\")\nFlashGetProp(\"Movie\", \"TotalFrames,b$\")\n"
        "FlashGetProp(\"Movie\", \"originalwidth,c$\")\nFlashGetProp(\"Movie\", \"originalheight,d$\")\n"
        "FlashGetProp(\"Movie\", \"fileversion,e$\")\nFlashGetProp(\"Movie\", \"playerversion,f$\")\n"
        "FlashGetProp(\"Movie\", \"bgcolor,g$\")\nFlashGetProp(\"Movie\", \"quality,h$\")\n"
        "FlashGetProp(\"Movie\", \"scale,i$\")\nFlashGetProp(\"Movie\", \"movie,j$\")\n"
        "FlashGetProp(\"Movie\", \"other,k$\")\nFlashGetProp(\"Movie\", \"playing\")\n"
        "FlashGetProp(\"Movie\", \"playing,l$,m$\")");
    const std::map<std::string, std::string> expected = {
        {"a$", "true"}, {"b$", "12"}, {"c$", "550"}, {"d$", "400"}, {"e$", "8"}, {"f$", "32"},
        {"g$", "FF8000"}, {"h$", "LOW"}, {"i$", "ShowAll"}, {"j$", "intro.swf"}, {"k$", ""}};
    for (const auto& [name, text] : expected)
        EXPECT_EQ(Text(name), text) << name;
    EXPECT_EQ(Text("l$"), "<unset>") << "three parts are not two";
    EXPECT_EQ(Text("m$"), "<unset>");

    // The file map has no such movie, so there is no header to read. All three variables held
    // other values from the run above, so the fallbacks, -1 for the version and 0 for the sizes,
    // must really be written.
    RunText("Flash(\"Movie\", \"C:\\Game\\missing.swf\")\nFlashGetProp(\"Movie\", \"fileversion,e$\")\n"
        "FlashGetProp(\"Movie\", \"originalwidth,c$\")\nFlashGetProp(\"Movie\", \"totalframes,b$\")");
    EXPECT_EQ(Text("e$"), "-1");
    EXPECT_EQ(Text("c$"), "0");
    EXPECT_EQ(Text("b$"), "0");
}

TEST_F(FlashHostTest, WhatRuffleCannotDoLeavesVariablesAlone)
{
    InstallRuffle();
    MakeHosts();
    hosts->Show(AddFlash());
    // Both variables start with a recognisable value, so an unwanted write of empty text or zero
    // would show.
    evaluator.SetText("v$", "before");
    evaluator.SetNumber("f", 7);
    RunText("FlashGetVar(\"Movie\", \"score,v$\")\nFlashGetFrame(\"Movie\", \"f\")\nFlashSetFrame(\"Movie\", \"3\")\n"
        "FlashSetVar(\"Movie\", \"score,5\")\nFlash(\"Movie\", \"back\")\nFlash(\"Movie\", \"forward\")");
    EXPECT_EQ(Text("v$"), "before");
    double f = 0;
    evaluator.GetNumber("f", f);
    EXPECT_EQ(f, 7);
    // The single load is the one from Show. It also proves that back and forward are known words,
    // since unknown text would have been loaded as a movie path.
    EXPECT_EQ(views.LastFlashView()->loads.size(), 1u) << "no word above loads a movie";
}

// The counterpart of the test above: Ruffle is not installed, so the host has no control, and here
// the variable is overwritten with empty text instead of being left alone.
TEST_F(FlashHostTest, GetVarWithoutAControlStoresEmptyText)
{
    MakeHosts();
    hosts->Show(AddFlash());
    evaluator.SetText("v$", "before");
    RunText("FlashGetVar(\"Movie\", \"score,v$\")");
    EXPECT_EQ(Text("v$"), "");
}

} // namespace
} // namespace qlx
