// Media through the wired player in virtual time: MCI objects start with their page and close
// when it is left, MCICommand replies reach MCIResult, Video objects play their clip at the place
// of the object, publish the CBK_V variables and run their end action, and --audio records what
// was heard.

#include "support/HeadlessRun.h"
#include "model/KindValues.h"
#include "support/MediaFixtures.h"

namespace qlx::e2e {
namespace {

// Builds small projects in the test's own folder, plays each through the headless player with a
// list of timed events, then checks the script variables, the log lines, the screenshots and the
// recorded sound. Each test writes its tone or clip first, so the project has a real file to open.
// Scripts copy replies and video variables into variables of their own at the moment of interest,
// because a later command or page change may overwrite them. Time is virtual, so the waits in the
// events add up to exact positions and frame numbers.
class MediaTest : public HeadlessTest {
protected:
    std::string HostPath(const std::string& name) const { return Folder() + "/" + name; }
};

TEST_F(MediaTest, MciObjectPlaysWithItsPageAndClosesWhenItIsLeft)
{
    // The tone lasts longer than the 710 ms spent on the first page, so silence after that comes
    // from the close and not from the tone running out.
    ASSERT_TRUE(test::WriteToneWave(HostPath("tone.wav"), 1500, 440, 10000));
    CProjectBuilder project;
    CPageObject& music = project.AddObject(kKindMci, "Music", {0, 0, 10, 10});
    music.text = WindowsFormOf("tone.wav");
    SetScript(project.Page().startScript, "MCICommand(\"status Music mode\")\natStart = MCIResult");
    // MCIResult holds one reply at a time, so each status is copied before the next command
    // replaces it. NextPage comes last, while the device is still open for both questions.
    AddKeyScript(project, "P", "MCICommand(\"status Music position\")\nposition = MCIResult\n"
                          "MCICommand(\"status Music length\")\nlength = MCIResult\nNextPage()");
    CPage& second = project.AddPage("Two");
    AddKeyScript(project, "Q", "MCICommand(\"status Music mode\")\nafter = MCIResult", &second);
    // The events take 700 + 10 ms and --run-for adds 100, so the run lasts 810 ms. At 44.1 frames
    // per millisecond the recording has 35721 frames.
    SRunResult r = Run(project, "wait 700\nkey P\nwait 10\nkey Q\n",
                       {"--audio", HostPath("heard.wav"), "--run-for", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Number("atStart"), "-2") << "playing";
    EXPECT_EQ(r.Number("position"), "700");
    EXPECT_EQ(r.Number("length"), "1500");
    EXPECT_EQ(r.Number("after"), "0") << "the device was closed with its page";
    // The recording runs from tick 0 to the end of the run and holds the tone until the page went.
    EXPECT_EQ(test::WaveFrames(HostPath("heard.wav")), 810 * 441 / 10);
    // The tone stops at 700 ms. The loud window ends 10 ms before that and the silent one starts 1
    // ms after, so neither touches the cut itself.
    EXPECT_NEAR(test::WavePeak(HostPath("heard.wav"), 0, 690), 10000, 150);
    EXPECT_EQ(test::WavePeak(HostPath("heard.wav"), 701, 810), 0);
}

TEST_F(MediaTest, VolumeAndMuteSetTheLevelOfEverySound)
{
    // The tone is longer than the 400 ms run, so it sounds throughout the measured window.
    ASSERT_TRUE(test::WriteToneWave(HostPath("tone.wav"), 500, 440, 10000));
    CProjectBuilder project;
    project.AddObject(kKindMci, "Music", {0, 0, 10, 10}).text = WindowsFormOf("tone.wav");
    // Expected peaks are the tone's 10000 scaled by the percentage: 50 gives 5000 and 25 gives
    // 2500, whether set by --volume or by the setting. Mute wins over a volume given beside it.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{}, 10000},
        {{"--volume", "50"}, 5000},
        {{"--set", "sound.volume=25"}, 2500},
        {{"--volume", "80", "--mute"}, 0},
    };
    for (const auto& [options, peak] : cases) {
        std::vector<std::string> all = options;
        // Every case records to the same file, so the peak has to be read before the next run.
        all.insert(all.end(), {"--audio", HostPath("heard.wav"), "--run-for", "400"});
        SRunResult r = Run(project, "", all);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NEAR(test::WavePeak(HostPath("heard.wav"), 0, 400), peak, 150) << (options.empty() ? "" : options[0]);
    }
}

TEST_F(MediaTest, VideoPlaysAtItsPlaceAndMovesOnAtItsEnd)
{
    // 30 frames at 10 per second make a clip of 3 s, which is where the totals 00:03, 3 and 30
    // come from.
    ASSERT_TRUE(test::MakeColourClip(HostPath("clip.avi"), 30, 10, 80, 60, true));
    CProjectBuilder project;
    // The rectangle is empty, so the 80 x 60 clip supplies the size: it covers x 20 to 100 and y
    // 30 to 90. The pixel at (60, 60) is inside it and (60, 95) just below.
    CPageObject& video = project.AddObject(kKindVideo, "Movie", {20, 30, 20, 30});
    video.text = WindowsFormOf("clip.avi");
    video.kindValues[kind_value::kVideoEndAction] = 3;      // at its end: the next page
    video.kindValues[kind_value::kVideoSound] = 1;      // with sound
    video.kindValues[kind_value::kVideoSpeed] = 1000;   // normal speed
    // The totals are copied while the clip is open; by the end of the run its page has been left
    // and CBK_VTotal is blank again.
    AddKeyScript(project, "P", "VideoPlay(\"Movie\")\nmuted = getvideoparam(Movie, mute)\n"
                          "total$ = CBK_VTotal\nseconds = CBK_VTotalSec\nframes = CBK_VTotalFrames");
    project.AddObject(kKindText, "CBK_VTime", {200, 0, 300, 20}).text = "";
    project.AddPage("After");
    const std::string shot = HostPath("shot.png");
    // Play starts at 100 ms and the clip ends near 3100. The waits reach 3350, so the end action
    // has time to change the page.
    SRunResult r = Run(project, "wait 100\nkey P\nwait 1250\nscreenshot " + shot + "\nwait 2000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    // 1250 ms after play the clip shows frame 12, over the object's place in the clip's own size.
    const QRgb expected = test::ColourOfFrame(12);
    const QRgb shown = image.pixel(60, 60);
    EXPECT_NEAR(qRed(shown), qRed(expected), 12);
    EXPECT_NEAR(qGreen(shown), qGreen(expected), 12);
    EXPECT_NEAR(qBlue(shown), qBlue(expected), 12);
    EXPECT_NE(image.pixel(60, 95), expected) << "the window is 60 pixels high";
    EXPECT_EQ(r.Number("muted"), "0");
    const std::vector<std::string> pages = r.Lines("page ");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1], "page After") << "end action 3 goes to the next page";
    EXPECT_EQ(r.Text("total$"), "00:03");
    EXPECT_EQ(r.Number("seconds"), "3");
    EXPECT_EQ(r.Number("frames"), "30");
    EXPECT_EQ(r.Text("CBK_VName"), "") << "closed with its page";
    EXPECT_EQ(r.Text("CBK_VTotal"), "                         ");
}

TEST_F(MediaTest, VideoCommandsSeekChangeRateAndReportFailures)
{
    ASSERT_TRUE(test::MakeColourClip(HostPath("clip.avi"), 40, 10, 32, 24, false));
    CProjectBuilder project;
    CPageObject& video = project.AddObject(kKindVideo, "Movie", {0, 0, 10, 10});
    video.text = WindowsFormOf("clip.avi");
    video.kindValues[kind_value::kVideoSpeed] = 1000;
    CPageObject& missing = project.AddObject(kKindVideo, "Gone", {0, 0, 10, 10});
    missing.text = WindowsFormOf("nothing.avi");
    // The rewind position is in milliseconds here, since B switches to frames only later. A speed
    // of 2000 is twice the normal 1000.
    AddKeyScript(project, "A", "VideoLoad(\"Movie\", \"" + WindowsFormOf("clip.avi") + "\")\nw = objectwidth(Movie)\n"
                          "VideoRewind(\"Movie\", \"500\")\nVideoPlay(\"Movie\")\nVideoSpeed(\"Movie\", \"2000\")");
    // After the switch to frames, -3,RELATIVE means three frames back from the current one, not
    // three milliseconds.
    AddKeyScript(project, "B", "VideoParam(\"Movie\", \"frame\")\nframes = getvideoparam(Movie, FRAME)\n"
                          "VideoRewind(\"Movie\", \"-3,RELATIVE\")\nVideoPause(\"Movie\")");
    // CBK_Error keeps the latest failure, so the refused rate is saved before playing the missing
    // clip replaces it.
    AddKeyScript(project, "C", "VideoSpeed(\"Movie\", \"0\")\nrateError = CBK_Error\nVideoPlay(\"Gone\")\n"
                               "VideoParam(\"Movie\", \"LOOP=ON\")\nloop = getvideoparam(Movie, loop)");
    // The 600 ms after B prove the pause: at double speed the clip would have moved on by 12
    // frames, to 34.
    SRunResult r = Run(project, "key A\nwait 1000\nkey B\nwait 600\nvars\nkey C\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Number("w"), "32") << "the object takes the clip's size";
    EXPECT_EQ(r.Number("frames"), "1");
    // From 0.5 s at double speed for 1 s is 2.5 s, frame 25; three frames back, then paused there.
    EXPECT_EQ(r.Number("CBK_VFrame"), "22");
    EXPECT_EQ(r.Number("CBK_VTimeSec"), "0") << "counted in frames";
    EXPECT_EQ(r.Number("loop"), "1");
    // Scripts see the error code as a signed 32-bit number, so 0x80070057 is compared as
    // -2147024809.
    EXPECT_EQ(r.Number("rateError"), std::to_string(int32_t(0x80070057u))) << "a rate of 0 is refused";
    EXPECT_EQ(r.Number("CBK_Error"), std::to_string(int32_t(0x80070002u))) << "the missing file";
}

TEST_F(MediaTest, CancelledOpenVideoCollapsesTheObjectAndFullScreenCoversTheWindow)
{
    ASSERT_TRUE(test::MakeColourClip(HostPath("clip.avi"), 20, 10, 40, 30, false));
    CProjectBuilder project;
    CPageObject& asked = project.AddObject(kKindVideo, "Asked", {50, 60, 150, 160});
    asked.text = WindowsFormOf("clip.avi");
    CPageObject& video = project.AddObject(kKindVideo, "Movie", {300, 200, 340, 230});
    video.text = WindowsFormOf("clip.avi");
    video.kindValues[kind_value::kVideoSpeed] = 1000;
    // An empty file name makes VideoLoad ask with the Open Video dialog, which this run leaves
    // cancelled. The object is 100 wide before that, so a width of 0 shows the collapse.
    AddKeyScript(project, "A", "VideoLoad(\"Asked\", \"\")\nw = objectwidth(Asked)\nx = objectx(Asked)");
    AddKeyScript(project, "B", "VideoPlay(\"Movie\")\nVideoParam(\"Movie\", \"FULLSCREEN\")\n"
                               "full = getvideoparam(Movie, fullscreen)");
    const std::string shot = HostPath("full.png");
    const std::string after = HostPath("after.png");
    // The screenshot comes 500 ms after play, at frame 5 of a 2 s clip. The clip is still running
    // when the click arrives, so its end cannot be what brings the page back.
    SRunResult r = Run(project, "key A\nkey B\nwait 500\nscreenshot " + shot + "\nclick 10 10\nwait 10\nscreenshot "
                                    + after + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Lines("dialog open").size(), 1u) << "the Open Video dialog was shown";
    EXPECT_EQ(r.Number("w"), "0") << "a cancelled load leaves the object with no size";
    EXPECT_EQ(r.Number("x"), "50");
    EXPECT_EQ(r.Number("full"), "1");
    QImage full(QString::fromStdString(shot));
    QImage back(QString::fromStdString(after));
    ASSERT_FALSE(full.isNull());
    ASSERT_FALSE(back.isNull());
    // Full screen, frame 5 fills the window (kept in shape, centred); a click ends it.
    const QRgb expected = test::ColourOfFrame(5);
    // The second point lies well off the centre, so a clip shown in the middle at its own 40 x 30
    // would fail.
    for (QPoint p : {QPoint(full.width() / 2, full.height() / 2), QPoint(full.width() / 4, full.height() / 3)}) {
        EXPECT_NEAR(qRed(full.pixel(p)), qRed(expected), 12);
        EXPECT_NEAR(qBlue(full.pixel(p)), qBlue(expected), 12);
    }
    EXPECT_EQ(back.pixel(back.width() / 2, back.height() / 2), qRgb(255, 255, 255)) << "the page shows again";
}

} // namespace
} // namespace qlx::e2e
