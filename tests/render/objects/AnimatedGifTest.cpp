// AnimatedGif objects: frame timers and their periods, the end of a non-looping animation, the
// commands, and the frame the paint shows, with GIF files the tests write.

#include "support/MotionHarness.h"

#include "render/formats/GifDecoder.h"
#include "support/GifWriter.h"

namespace qlx::test {
namespace {

constexpr TColor kRed = MakeColor(255, 0, 0);
constexpr TColor kGreen = MakeColor(0, 255, 0);
constexpr TColor kBlue = MakeColor(0, 0, 255);
constexpr TColor kWhite = MakeColor(255, 255, 255);

// A 4 x 4 GIF: frame k is filled with colour index k of the table red, green, blue, black; the
// delays are in hundredths of a second. With `hole`, pixel (1, 1) of every frame is index 3,
// marked transparent.
std::vector<uint8_t> SolidFramesGif(const std::vector<int>& delays, bool hole = false)
{
    STestGif gif;
    gif.width = 4;
    gif.height = 4;
    gif.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    for (size_t k = 0; k < delays.size(); ++k) {
        STestGifFrame frame;
        frame.width = 4;
        frame.height = 4;
        frame.indices.assign(16, uint8_t(k % 3));
        if (hole)
            frame.indices[5] = 3;
        frame.control = true;
        frame.delay = delays[k];
        frame.transparent = hole;
        frame.transparentIndex = 3;
        gif.frames.push_back(frame);
    }
    return WriteGif(gif);
}

class AnimatedGifFixture : public ::testing::Test {
protected:
    CMotionHarness h;

    CPageObject& AddGif(CPage& page, std::string name, const std::vector<int>& delays, int timer = 10)
    {
        CPageObject& o = h.Add(page, kKindAnimatedGif, std::move(name), {20, 30, 24, 34});
        o.gifData = SolidFramesGif(delays);
        o.styleValue = int(delays.size());
        o.timerId = timer;
        o.kindValues[3] = 100;
        return o;
    }
    // The current frame at each of the given times.
    std::vector<int> FramesAt(CPageObject& o, std::initializer_list<uint64_t> times)
    {
        std::vector<int> frames;
        for (uint64_t t : times) {
            h.loop.AdvanceTo(t);
            frames.push_back(o.countValue);
        }
        return frames;
    }
};

// Each frame stays for speed x 0.01 x delay x 10 ms; a non-looping animation stops on its last
// frame and kills its timer, a looping one starts again.
TEST_F(AnimatedGifFixture, FramesFollowTheirDelaysAndSpeed)
{
    struct SCase {
        int speed;
        bool loop;
        std::vector<int> frames;   // at 99, 100, 299, 300, 599, 600, 700 ms
        bool timerAtEnd;
    };
    const SCase cases[] = {
        {100, false, {0, 1, 1, 2, 2, 2, 2}, false},
        {100, true, {0, 1, 1, 2, 2, 0, 1}, true},
        {50, false, {1, 1, 2, 2, 2, 2, 2}, false},
    };
    for (const SCase& c : cases) {
        CMotionHarness local;
        CPageObject& gif = local.Add(local.One(), kKindAnimatedGif, "Spin", {0, 0, 4, 4});
        gif.gifData = SolidFramesGif({10, 20, 30});
        gif.styleValue = 3;
        gif.kindValues[0] = c.loop ? 1 : 0;
        gif.kindValues[3] = c.speed;
        local.Run("AGifPlay(\"Spin\")");
        std::vector<int> frames;
        for (uint64_t t : {99, 100, 299, 300, 599, 600, 700}) {
            local.loop.AdvanceTo(t);
            frames.push_back(gif.countValue);
        }
        EXPECT_EQ(frames, c.frames) << c.speed << " " << c.loop;
        EXPECT_EQ(local.loop.HasTimer(10), c.timerAtEnd) << c.speed << " " << c.loop;
    }
}

// Delays of 0 in a file of several frames count as 10: 100 ms per frame at speed 100.
TEST_F(AnimatedGifFixture, ZeroDelaysPlayAtOneHundredMilliseconds)
{
    CPageObject& gif = AddGif(h.One(), "Spin", {0, 0, 0, 0});
    gif.kindValues[0] = 1;
    h.gifs.Play(gif);
    EXPECT_EQ(FramesAt(gif, {99, 100, 200, 300, 400}), (std::vector<int>{0, 1, 2, 3, 0}));
}

// The end of a non-looping animation: hidden when asked, then its main script runs.
TEST_F(AnimatedGifFixture, EndHidesAndRunsTheScript)
{
    CPageObject& gif = AddGif(h.One(), "Spin", {1, 1});
    gif.kindValues[1] = 1;
    gif.kindValues[2] = 1;
    ASSERT_TRUE(CScriptParser::Compile(gif.scripts[kScriptMain], "Ended = Ended + 1", false, nullptr));
    h.evaluator.SetNumber("Ended", 0);
    h.gifs.Restart(gif);
    h.loop.AdvanceTo(50);
    EXPECT_TRUE(gif.hidden);
    EXPECT_EQ(gif.countValue, 1);
    EXPECT_FALSE(h.loop.HasTimer(10));
    double ended = 0;
    EXPECT_TRUE(h.evaluator.GetNumber("Ended", ended));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(gif.scripts[kScriptMain].ownerName, "Spin");
    EXPECT_EQ(h.invalidated.back().rect, gif.rect);
}

// The tick looks on the master layer first, then on the current page; a timer with no AnimatedGif
// behind it (or one whose file does not load) is killed.
TEST_F(AnimatedGifFixture, TicksFindTheirObject)
{
    CPageObject& onPage = AddGif(h.One(), "Page", {10, 10}, 20);
    CPageObject& onLayer = AddGif(*h.pages.masterLayer, "Layer", {10, 10}, 20);
    CPageObject& broken = AddGif(h.One(), "Broken", {10}, 21);
    broken.gifData = {'G', 'I', 'F', '8', '9', 'a', 1};
    h.loop.SetTimer(20, 100);
    h.loop.SetTimer(21, 100);
    h.loop.SetTimer(22, 100);
    h.loop.AdvanceTo(100);
    EXPECT_EQ(onLayer.countValue, 1);
    EXPECT_EQ(onPage.countValue, 0);
    EXPECT_TRUE(h.loop.HasTimer(20));
    EXPECT_FALSE(h.loop.HasTimer(21));
    EXPECT_FALSE(h.loop.HasTimer(22));
}

TEST_F(AnimatedGifFixture, Commands)
{
    CPageObject& gif = AddGif(h.One(), "Spin", {10, 10, 10});
    CPageObject& odd = AddGif(h.One(), "Odd", {10, 10}, 4);
    CPageObject& text = h.Add(h.One(), kKindText, "Label", {0, 0, 5, 5});
    text.countValue = 7;
    ASSERT_TRUE(h.Run("AGifPlay(\"Spin\")\nAGifPlay(\"Odd\")\nAGifPlay(\"Label\")\nAGifReset(\"Label\")"));
    EXPECT_TRUE(h.loop.HasTimer(10));
    // Timers outside 10 .. 99 are the window's own: an object that names one does not start it.
    EXPECT_FALSE(h.loop.HasTimer(4));
    EXPECT_EQ(text.countValue, 7);
    h.loop.AdvanceTo(250);
    EXPECT_EQ(gif.countValue, 2);
    h.invalidated.clear();
    ASSERT_TRUE(h.Run("AGifStop(\"Spin\")\nAGifReset(\"Spin\")"));
    EXPECT_FALSE(h.loop.HasTimer(10));
    EXPECT_EQ(gif.countValue, 0);
    ASSERT_EQ(h.invalidated.size(), 1u);
    EXPECT_EQ(h.invalidated[0].rect, gif.rect.Inflated(1, 1));
    EXPECT_EQ(odd.countValue, 0);
}

// Autoplay at page set-up starts from frame 0 whatever frame the object was left on.
TEST_F(AnimatedGifFixture, AutoplayStartsAtFrameZero)
{
    CPageObject& autoplay = AddGif(h.One(), "Auto", {5, 5, 5}, 11);
    autoplay.flag2 = true;
    autoplay.countValue = 2;
    CPageObject& still = AddGif(h.One(), "Still", {5, 5, 5}, 12);
    h.SetUpPage();
    EXPECT_EQ(autoplay.countValue, 0);
    EXPECT_TRUE(h.loop.HasTimer(11));
    EXPECT_FALSE(h.loop.HasTimer(12));
    h.loop.AdvanceTo(50);
    EXPECT_EQ(autoplay.countValue, 1);
    EXPECT_EQ(still.countValue, 0);
}

// The paint shows the current frame at the object's place.
TEST_F(AnimatedGifFixture, PaintShowsTheCurrentFrame)
{
    CPageObject& gif = AddGif(h.One(), "Spin", {10, 10, 10});
    h.InvalidateAll();
    h.Paint();
    EXPECT_EQ(h.Pixel(21, 31), kRed);
    h.gifs.Play(gif);
    h.loop.AdvanceTo(100);
    EXPECT_EQ(h.Pixel(21, 31), kGreen);
    h.loop.AdvanceTo(200);
    EXPECT_EQ(h.Pixel(23, 33), kBlue);
    EXPECT_EQ(h.Pixel(24, 34), kWhite);
}

// The file's transparency, the object's key colour, or neither: what shows at a transparent pixel.
TEST_F(AnimatedGifFixture, Transparency)
{
    struct SCase {
        bool useGifTransparency;
        bool transparent;
        TColor hole;
    };
    const TColor key = MakeColor(10, 20, 30);
    const SCase cases[] = {
        {true, false, kWhite},
        {false, true, kWhite},
        {false, false, key},
    };
    for (const SCase& c : cases) {
        CMotionHarness local;
        CPageObject& gif = local.Add(local.One(), kKindAnimatedGif, "Spin", {20, 30, 24, 34});
        gif.gifData = SolidFramesGif({10}, true);
        gif.styleValue = 1;
        gif.flag3 = c.useGifTransparency;
        gif.flag1 = c.transparent;
        gif.colour1 = key;
        local.InvalidateAll();
        local.Paint();
        EXPECT_EQ(local.Pixel(21, 31), c.hole) << c.useGifTransparency << c.transparent;
        EXPECT_EQ(local.Pixel(22, 31), kRed);
    }
}

} // namespace
} // namespace qlx::test
