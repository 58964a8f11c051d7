// The MCI interpreter over the media engine: devices by alias, replies as the devices gave them,
// positions exact on the engine's clock, failures that leave the reply empty, and the sound mixed
// into a recording.

#include "media/AudioOutputs.h"
#include "media/MciInterpreter.h"
#include "media/MediaHarness.h"
#include "platform/DrawDevice.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace qlx::test {
namespace {

class MciInterpreterTest : public MediaHarness {
protected:
    void SetUp() override
    {
        CMciInterpreter::SServices services;
        services.engine = m_engine.get();
        // Takes the path as a host path. Only regular files are accepted: a missing path and a
        // folder both give no result, which the interpreter reports as a file not found.
        services.resolveFile = [](std::string_view path) -> std::optional<std::string> {
            struct stat info {};
            // A string_view need not end in a zero byte, which stat requires, hence the copy.
            const std::string host(path);
            if (stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                return std::nullopt;
            return host;
        };
        // Steps the clock one tick at a time, so a waiting command returns on the very tick its
        // condition comes true. The limit of 600000 ticks keeps a condition that never holds from
        // hanging the test.
        services.waitUntil = [this](const std::function<bool()>& done) {
            while (!done() && m_tick < 600000)
                RunFor(1);
            waited = true;
        };
        // Collects the union of all areas, so a test sees everything invalidated since it began
        // and not just the last area.
        services.invalidate = [this](const SRect& rect) { invalidated = SRect::Union(invalidated, rect); };
        mci = std::make_unique<CMciInterpreter>(services);
        wave = Path("tone.wav");
        // A tone of 1500 ms with a peak of 12000 at 22050 samples a second. The lengths, positions
        // and peaks expected below come from these numbers.
        ASSERT_TRUE(WriteToneWave(wave, 1500, 440, 12000, 22050, 1));
    }

    // For commands that must succeed: an error is recorded with the command's text and the reply
    // is still returned. Commands meant to fail go to Send directly.
    std::string Reply(const std::string& command)
    {
        SMciResult result = mci->Send(command);
        EXPECT_EQ(result.error, kMciOk) << command;
        return result.reply;
    }

    // Works on the engine through a plain pointer. As a member of the derived class it is
    // destroyed before the harness's engine.
    std::unique_ptr<CMciInterpreter> mci;
    std::string wave;
    bool waited = false;
    SRect invalidated;
};

TEST_F(MciInterpreterTest, WaveDeviceFollowsTheClockExactly)
{
    // Starting away from zero shows that positions count from the start of playing and not from
    // the engine's clock.
    RunTo(1000);
    Reply("open \"" + wave + "\" alias snd");
    EXPECT_EQ(Reply("status snd mode"), "stopped");
    EXPECT_EQ(Reply("status snd length"), "1500");
    EXPECT_EQ(Reply("status snd time format"), "milliseconds");
    Reply("play snd");
    RunFor(250);
    EXPECT_EQ(Reply("status SND position"), "250") << "aliases ignore letter case";
    EXPECT_EQ(Reply("status snd mode"), "playing");
    Reply("pause snd");
    // The 400 ms spent paused must not count, so the position stays at 250.
    RunFor(400);
    EXPECT_EQ(Reply("status snd mode"), "paused");
    EXPECT_EQ(Reply("status snd position"), "250");
    Reply("resume snd");
    // 250 + 1249 = 1499, the last millisecond before the end; one more tick reaches 1500 and stops
    // the device.
    RunFor(1249);
    EXPECT_EQ(Reply("status snd position"), "1499");
    RunFor(1);
    EXPECT_EQ(Reply("status snd mode"), "stopped") << "ended at start + length";
    EXPECT_EQ(Reply("status snd position"), "1500");
    // At its end the device plays nothing until it is moved.
    Reply("play snd");
    EXPECT_EQ(Reply("status snd mode"), "stopped");
    Reply("seek snd to 300");
    EXPECT_EQ(Reply("status snd position"), "300");
    Reply("set snd time format samples");
    // 300 ms * 22050 / 1000 = 6615 samples; the full 1500 ms give 33075.
    EXPECT_EQ(Reply("status snd position"), "6615") << "samples of the file's own rate";
    EXPECT_EQ(Reply("status snd length"), "33075");
    // Now counted in samples: from 500 ms to 1000 ms. After 100 ms the position is 11025 + 2205 =
    // 13230, and another 400 ms reach the end point.
    Reply("play snd from 11025 to 22050");
    RunFor(100);
    EXPECT_EQ(Reply("status snd position"), "13230");
    RunFor(400);
    EXPECT_EQ(Reply("status snd mode"), "stopped") << "stops at its to point";
    EXPECT_EQ(Reply("status snd position"), "22050");
    Reply("close snd");
    EXPECT_EQ(mci->OpenCount(), 0u);
}

TEST_F(MciInterpreterTest, FailingStringsLeaveTheReplyEmpty)
{
    // This device stays open through all the cases, which need it as a valid target and as the
    // alias already taken.
    Reply("open " + wave + " alias a");
    struct SCase {
        std::string command;
        uint32_t error;
    };
    const std::string folder = m_dir.path().toStdString();
    ASSERT_TRUE(QFile(QString::fromStdString(Path("broken.wav"))).open(QIODevice::WriteOnly));
    {
        QFile broken(QString::fromStdString(Path("broken.wav")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("RIFF\x10\0\0\0WAVEfmt garbage that is no wave header at all");
    }
    // Each command is paired with the one error it must give. The alias A clashes with a because
    // letter case is ignored, 99999 lies beyond the 1500 ms of the tone, and the window commands
    // fail because a wave device has none.
    const SCase cases[] = {
        {"status nobody mode", kMciErrInvalidDeviceName},
        {"open " + Path("missing.wav") + " alias m", kMciErrFileNotFound},
        {"open " + folder + " alias f", kMciErrFileNotFound},
        {"open " + Path("broken.wav") + " alias b", kMciErrCannotLoadDriver},
        {"open " + wave + " alias A", kMciErrDuplicateAlias},
        {"open " + wave + " type cdaudio alias c", kMciErrCannotLoadDriver},
        {"frobnicate a", kMciErrUnrecognizedCommand},
        {"status a colour", kMciErrUnrecognizedKeyword},
        {"status a", kMciErrMissingParameter},
        {"set a time format frames", kMciErrBadTimeFormat},
        {"seek a to 99999", kMciErrOutOfRange},
        {"play a from x", kMciErrBadInteger},
        {"setaudio a volume to 1001", kMciErrOutOfRange},
        {"window a state show", kMciErrNoWindow},
        {"status a window handle", kMciErrNoWindow},
        {"play all", kMciErrCannotUseAllOrNone},
        {"", kMciErrMissingCommandString},
    };
    for (const SCase& c : cases) {
        SMciResult result = mci->Send(c.command);
        EXPECT_EQ(result.error, c.error) << c.command;
        EXPECT_EQ(result.reply, "") << c.command;
    }
    // Still only the device opened at the start: the failed opens left nothing behind.
    EXPECT_EQ(mci->OpenCount(), 1u);
    Reply("close all");
    EXPECT_EQ(mci->OpenCount(), 0u);
}

TEST_F(MciInterpreterTest, TruncatedClipPlaysToItsEndWithoutHanging)
{
    const std::string clip = Path("clip.avi");
    // 30 frames at 10 a second, 3 seconds when whole, so the 5000 ms below are more than enough
    // even for an undamaged clip.
    ASSERT_TRUE(MakeColourClip(clip, 30, 10, 32, 24, true));
    {
        QFile file(QString::fromStdString(clip));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Cutting the file in half removes its later frames and whatever was written at its end,
        // while its header still describes the whole clip.
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    Reply("open " + clip + " alias t");
    Reply("play t");
    RunFor(5000);
    EXPECT_EQ(Reply("status t mode"), "stopped");
    QImage page(40, 40, QImage::Format_RGB32);
    CDrawDevice draw(page);
    Reply("window t state show");
    // No pixel is checked; painting and closing only have to get through after the damaged clip
    // has ended.
    mci->PaintWindows(draw);
    Reply("close t");
}

TEST_F(MciInterpreterTest, MidiPlaysThroughTheSynthesiserForItsExactLength)
{
    const std::string tune = Path("tune.mid");
    // Three notes of 400 ms each, which gives the length of 1200 ms asked for below.
    ASSERT_TRUE(WriteMidiTune(tune, {60, 64, 67}, 400));
    Reply("open " + tune + " alias m");
    EXPECT_EQ(Reply("capability m device type"), "sequencer");
    EXPECT_EQ(Reply("status m length"), "1200");
    CWaveRecorder recorder;
    ASSERT_TRUE(recorder.Open(Path("mix.wav")));
    m_engine->AddOutput(&recorder);
    RunTo(100);
    // The wait goes through the waitUntil service, which moves the clock itself: 100 + 1200 = 1300
    // when the command returns.
    Reply("play m wait");
    EXPECT_TRUE(waited);
    EXPECT_EQ(m_tick, 1300u) << "play ... wait returns when the tune has ended";
    RunTo(1500);
    // The mix is finished at the current tick while the recorder is still attached; only then is
    // it removed and closed. The recording must cover the full 1500 ms, at 44.1 frames a
    // millisecond 66150 frames.
    m_engine->FinishAt(m_tick);
    m_engine->RemoveOutput(&recorder);
    ASSERT_TRUE(recorder.Close());
    EXPECT_EQ(WaveFrames(Path("mix.wav")), 1500 * 441 / 10);
    EXPECT_EQ(WavePeak(Path("mix.wav"), 0, 100), 0) << "silence before the tune started";
    EXPECT_GT(WavePeak(Path("mix.wav"), 150, 1250), 500) << "the synthesiser sounded";
}

TEST_F(MciInterpreterTest, TrackerModulesPlayAsMediaFiles)
{
    const std::string module = Path("song.mod");
    ASSERT_TRUE(WriteTrackerModule(module));
    Reply("open " + module + " alias mod");
    EXPECT_EQ(Reply("capability mod device type"), "digitalvideo") << "other files went to mpegvideo";
    EXPECT_EQ(Reply("capability mod has video"), "false");
    // The length is allowed to be off by 40 ms, unlike the exact lengths of wave and MIDI files.
    EXPECT_NEAR(std::stoi(Reply("status mod length")), 7680, 40);
    CWaveRecorder recorder;
    ASSERT_TRUE(recorder.Open(Path("mix.wav")));
    m_engine->AddOutput(&recorder);
    Reply("play mod");
    RunTo(1000);
    m_engine->FinishAt(m_tick);
    m_engine->RemoveOutput(&recorder);
    ASSERT_TRUE(recorder.Close());
    EXPECT_GT(WavePeak(Path("mix.wav"), 0, 1000), 1000);
}

TEST_F(MciInterpreterTest, RecordingMixesVolumeAndMasterMute)
{
    CWaveRecorder recorder;
    ASSERT_TRUE(recorder.Open(Path("mix.wav")));
    m_engine->AddOutput(&recorder);
    Reply("open " + wave + " alias a");
    // Each change falls on a multiple of 200 ms, so each stretch of the recording has one setting.
    // The tone started at 200 would last until 1700, beyond the end of the recording.
    RunTo(200);
    Reply("play a");
    RunTo(400);
    Reply("setaudio a volume to 500");
    RunTo(600);
    Reply("set a audio all off");
    RunTo(800);
    // The device's sound comes back on the tick the master mute begins, so the silence from 800 to
    // 1000 can only come from the mute.
    Reply("set a audio all on");
    m_engine->SetMasterMute(true);
    RunTo(1000);
    m_engine->SetMasterMute(false);
    m_engine->SetMasterVolume(0.25);
    RunTo(1200);
    m_engine->FinishAt(m_tick);
    m_engine->RemoveOutput(&recorder);
    ASSERT_TRUE(recorder.Close());
    const std::string mix = Path("mix.wav");
    EXPECT_EQ(WavePeak(mix, 0, 200), 0);
    // The stretches with sound are measured 10 ms clear of each change, so that a peak from the
    // neighbouring setting does not count.
    EXPECT_NEAR(WavePeak(mix, 210, 390), 12000, 150);
    EXPECT_NEAR(WavePeak(mix, 410, 590), 6000, 100);
    EXPECT_EQ(WavePeak(mix, 601, 799), 0) << "audio off";
    EXPECT_EQ(WavePeak(mix, 801, 999), 0) << "master mute";
    // Half the device volume and a quarter of the master volume: 12000 * 0.5 * 0.25 = 1500.
    EXPECT_NEAR(WavePeak(mix, 1010, 1190), 1500, 50) << "master volume times the device's";
}

TEST_F(MciInterpreterTest, VideoDeviceWindowShowsTheFrameOfItsPosition)
{
    const std::string clip = Path("clip.avi");
    ASSERT_TRUE(MakeColourClip(clip, 20, 10, 64, 48, true));
    Reply("open " + clip + " alias v style child parent 65552");
    EXPECT_EQ(Reply("status v time format"), "frames") << "avivideo counts frames";
    EXPECT_EQ(Reply("status v length"), "20");
    EXPECT_EQ(Reply("capability v has video"), "true");
    EXPECT_EQ(Reply("where v destination"), "0 0 64 48");
    // The command takes a corner and a size, while SRect holds edges: 10 + 32 = 42 and 20 + 24 =
    // 44.
    Reply("put v window at 10 20 32 24");
    Reply("window v state show");
    EXPECT_EQ(invalidated, (SRect{10, 20, 42, 44}));
    RunTo(100);
    Reply("play v");
    // 750 ms at 10 frames a second is 7.5 frames, so frame 7 is showing, halfway through its time
    // and clear of either neighbour.
    RunTo(100 + 750);
    EXPECT_EQ(Reply("status v position"), "7");
    QImage page(100, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    CDrawDevice draw(page);
    mci->PaintWindows(draw);
    const QRgb expected = ColourOfFrame(7);
    // (20, 30) lies inside the window, which spans 10 to 42 across and 20 to 44 down. The
    // tolerance of 12 leaves room for small colour shifts from coding and scaling.
    const QRgb shown = page.pixel(20, 30);
    EXPECT_NEAR(qRed(shown), qRed(expected), 12);
    EXPECT_NEAR(qGreen(shown), qGreen(expected), 12);
    EXPECT_NEAR(qBlue(shown), qBlue(expected), 12);
    EXPECT_EQ(page.pixel(5, 5), qRgb(255, 255, 255)) << "nothing outside the window";
    // 20 frames at 10 a second last 2000 ms, so the clip ends on exactly this tick.
    RunTo(100 + 2000);
    EXPECT_EQ(Reply("status v mode"), "stopped");
}

} // namespace
} // namespace qlx::test
