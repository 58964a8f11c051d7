#include "model/Page.h"
#include "render/transitions/Transition.h"

#include "support/LoopCompilations.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace qlx {

using test::CScratchFolder;
namespace {

constexpr uint32_t kOld = 0x00112233;

// Every new pixel is its own storage position: (row << 12) | column, with a marker byte.
uint32_t Code(int x, int row) { return 0x00800000u | (uint32_t(row) << 12) | uint32_t(x); }

CDIBSection Uniform(int w, int h, uint32_t v)
{
    CDIBSection d;
    d.Create(w, h);
    auto* p = reinterpret_cast<uint32_t*>(d.Pixels());
    std::fill(p, p + w * h, v);
    return d;
}

CDIBSection Coded(int w, int h)
{
    CDIBSection d;
    d.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(d.Row(y))[x] = Code(x, y);
    return d;
}

uint32_t At(const CDIBSection& d, int x, int row) { return reinterpret_cast<const uint32_t*>(d.Row(row))[x]; }

bool AllEqual(const CDIBSection& a, const CDIBSection& b)
{
    return a.ByteSize() == b.ByteSize() && std::equal(a.Pixels(), a.Pixels() + a.ByteSize(), b.Pixels());
}

STransitionSettings Settings(int type, int duration)
{
    STransitionSettings s;
    s.type = type;
    s.duration = duration;
    return s;
}

// Runs a prepared transition in virtual time from `start`, ticking exactly when due; returns the
// output after every tick (the last one is the Done tick) and the time of the Done tick.
struct SRun {
    std::vector<CDIBSection> frames;
    int frameTicks = 0;
    int64_t doneAt = -1;
};
SRun RunTransition(CTransition& t, int64_t start, size_t keepFrames = SIZE_MAX)
{
    SRun run;
    for (int guard = 0; guard < 100000 && t.IsRunning(); ++guard) {
        const int64_t now = t.NextDue();
        EXPECT_EQ(t.Step(now - 1), ETransitionStep::Waiting);
        const ETransitionStep step = t.Step(now);
        if (run.frames.size() < keepFrames)
            run.frames.push_back(t.Output());
        if (step == ETransitionStep::Frame)
            ++run.frameTicks;
        if (step == ETransitionStep::Done)
            run.doneAt = now - start;
    }
    return run;
}

TEST(Transition, StepCountsAndPeriods)
{
    struct Case {
        int type, duration, duration2, steps, period, ticks, frames;
    };
    const Case cases[] = {
        {2, 1000, 1000, 18, 55, 19, 19},   // one second: 18 steps of 55 ms, 19 frames
        {2, -10, 1, 10, 1, 11, 11},        // negative: the number of steps, 1 ms apart
        {2, 0, 1, 4, 1, 5, 5},
        {5, 150, 150, 4, 37, 5, 5},
        {3, 299, 299, 8, 37, 9, 9},
        {4, 300, 300, 12, 25, 13, 13},
        {6, 499, 499, 12, 41, 13, 13},
        {7, 500, 500, 16, 31, 17, 17},
        {8, 599, 599, 16, 37, 17, 17},
        {9, 600, 600, 18, 33, 19, 19},
        {10, 1001, 1001, 20, 50, 21, 21},
        {11, 1199, 1199, 20, 59, 21, 21},
        {12, 1200, 1200, 26, 46, 27, 27},
        {1, 1399, 1399, 26, 53, 27, 27},
        {1, 1400, 1400, 30, 46, 31, 31},
        {13, 1000, 1000, 18, 55, 100, 99},   // progress 0.01 per tick, summed
        {14, 50, 100, 4, 25, 11, 10},        // at least 100 ms
        {15, -5, 100, 4, 25, 11, 10},        // no step count for the progress types
        {16, 300, 300, 12, 25, 31, 30},
        {17, 2000, 2000, 30, 66, 200, 199},
        {18, 150, 150, 4, 37, 16, 15},
    };
    for (const Case& c : cases) {
        const STransitionTiming t = CTransition::Timing(c.type, c.duration);
        EXPECT_EQ(t.duration, c.duration2) << c.type << "/" << c.duration;
        EXPECT_EQ(t.steps, c.steps) << c.type << "/" << c.duration;
        EXPECT_EQ(t.periodMs, c.period) << c.type << "/" << c.duration;
        EXPECT_EQ(t.ticks, c.ticks) << c.type << "/" << c.duration;
        EXPECT_EQ(t.frames, c.frames) << c.type << "/" << c.duration;
        if (c.type > 12) {
            EXPECT_DOUBLE_EQ(t.increment, 10.0 / c.duration2);
        }
    }
}

TEST(Transition, EveryTypeRunsItsScheduleInVirtualTime)
{
    const CDIBSection oldPicture = Uniform(24, 24, kOld), newPicture = Coded(24, 24);
    for (int type = 1; type <= 18; ++type) {
        for (int duration : {300, -3, 1000}) {
            CTransition t;
            STransitionSettings s = Settings(type, duration);
            ASSERT_TRUE(t.Prepare(s, oldPicture.View()));
            EXPECT_TRUE(AllEqual(t.Output(), oldPicture));
            ASSERT_TRUE(t.Start(newPicture.View(), 5000));
            const STransitionTiming timing = CTransition::Timing(type, duration);
            EXPECT_EQ(t.TimerPeriod(), timing.periodMs);
            const SRun run = RunTransition(t, 5000, 0);
            // The ticks that show a frame, then the one that ends (for types 1 to 12 it also
            // computes the last frame).
            EXPECT_EQ(run.frameTicks, timing.ticks - 1) << "type " << type << ", " << duration;
            EXPECT_EQ(run.doneAt, int64_t(timing.ticks) * timing.periodMs) << "type " << type << ", " << duration;
            EXPECT_FALSE(t.IsRunning());
            EXPECT_EQ(t.Step(1 << 30), ETransitionStep::Done);
        }
    }
}

TEST(Transition, LateTicksAreNotMadeUp)
{
    CTransition t;
    const CDIBSection a = Uniform(8, 8, kOld), b = Coded(8, 8);
    ASSERT_TRUE(t.Prepare(Settings(12, 1000), a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    EXPECT_EQ(t.Step(54), ETransitionStep::Waiting);
    EXPECT_EQ(t.Step(400), ETransitionStep::Frame);   // seven periods late: one tick
    EXPECT_EQ(t.RemainingSteps(), 17);
    EXPECT_EQ(t.NextDue(), 440);
    EXPECT_EQ(t.Step(439), ETransitionStep::Waiting);
}

// What a wipe shows at (x, row): the old picture (-1) or the new picture's pixel.
using TExpect = std::function<int64_t(int x, int y, int w, int h, int n, int r)>;

TEST(Transition, WipesSlidesAndBlindsMoveWholeRowsAndColumns)
{
    auto newAt = [](int x, int y) { return int64_t(Code(x, y)); };
    auto rows = [](int h, int n, int r) { return std::min(h, (h / n) * (n - r + 2)); };
    auto cols = [](int w, int n, int r) { return std::min(w, (w / n) * (n - r + 1)); };
    const std::pair<int, TExpect> cases[] = {
        {2, [&](int x, int y, int w, int h, int n, int r) { return y >= h - rows(h, n, r) ? newAt(x, y) : -1; }},
        {3, [&](int x, int y, int w, int h, int n, int r) { return y < rows(h, n, r) ? newAt(x, y) : -1; }},
        {4, [&](int x, int y, int w, int h, int n, int r) { return x < cols(w, n, r) ? newAt(x, y) : -1; }},
        {5, [&](int x, int y, int w, int h, int n, int r) { return x >= w - cols(w, n, r) ? newAt(x, y) : -1; }},
        // Slides: the new page's far edge comes in first.
        {6, [&](int x, int y, int w, int h, int n, int r) {
             const int l = rows(h, n, r);
             return y >= h - l ? newAt(x, y - (h - l)) : -1;
         }},
        {7, [&](int x, int y, int w, int h, int n, int r) {
             const int l = rows(h, n, r);
             return y < l ? newAt(x, y + h - l) : -1;
         }},
        {8, [&](int x, int y, int w, int h, int n, int r) {
             const int c = cols(w, n, r);
             return x < c ? newAt(x + w - c, y) : -1;
         }},
        {9, [&](int x, int y, int w, int h, int n, int r) {
             const int c = cols(w, n, r);
             return x >= w - c ? newAt(x - (w - c), y) : -1;
         }},
        {10, [&](int x, int y, int w, int h, int n, int r) { return y % n < n - r ? newAt(x, y) : -1; }},
        {11, [&](int x, int y, int w, int h, int n, int r) {
             return y % n < n - r && y + r < h ? newAt(x, y + r) : -1;
         }},
    };
    struct Size {
        int w, h, n;
    };
    for (const Size size : {Size{8, 12, 4}, Size{10, 13, 5}, Size{7, 9, 8}}) {
        const CDIBSection oldPicture = Uniform(size.w, size.h, kOld), newPicture = Coded(size.w, size.h);
        for (const auto& [type, expect] : cases) {
            for (int r = size.n; r >= 0; --r) {
                CDIBSection out = oldPicture;
                TransitionWipe(type, oldPicture, newPicture, out, size.n, r);
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x) {
                        const int64_t e = expect(x, y, size.w, size.h, size.n, r);
                        ASSERT_EQ(At(out, x, y), e < 0 ? kOld : uint32_t(e))
                            << "type " << type << " n " << size.n << " r " << r << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(Transition, CrossFadeFactorFollowsTheStep)
{
    const CDIBSection a = Uniform(3, 3, 0x00C86432), b = Uniform(3, 3, 0x000A1464);
    struct Case {
        int n, r;
        uint32_t expected;
    };
    // factor = min(255, trunc(255 / n x k)); each byte (a x (255 - f) + b x f) / 256.
    const Case cases[] = {{4, 4, 0x00C86432}, {4, 2, 0x00683B4A}, {4, 0, 0x00091363}, {3, 1, 0x00492E53}};
    for (const Case& c : cases) {
        CDIBSection out = a;
        TransitionWipe(12, a, b, out, c.n, c.r);
        EXPECT_EQ(At(out, 1, 1), c.expected) << c.n << "/" << c.r;
    }
}

TEST(Transition, PatternDissolve)
{
    const int w = 9, h = 6;   // an odd width: cells of 4 pixels when stretched, the last one 5
    const CDIBSection a = Uniform(w, h, kOld), b = Coded(w, h);
    const uint8_t grid[4] = {10, 200, 60, 120};   // 2 x 2: rows {10, 200}, {60, 120}
    struct Case {
        const char* name;
        bool stretched, inverted;
        int n, r;   // 255 / 51 x 20 = threshold 100
        std::function<bool(int x, int y)> showsNew;
    };
    const Case cases[] = {
        {"tiled", false, false, 51, 20, [&](int x, int y) { return 100 < grid[(y % 2) * 2 + x % 2]; }},
        {"tiled inverted", false, true, 51, 20, [&](int x, int y) { return grid[(y % 2) * 2 + x % 2] < 155; }},
        {"stretched", true, false, 51, 20,
         [&](int x, int y) { return 100 < grid[(y * 2 / h) * 2 + std::min(1, x / 4)]; }},
    };
    for (const Case& c : cases) {
        CDIBSection out = a;
        SDissolvePattern pattern{grid, 2, 2, c.stretched, c.inverted};
        TransitionDissolve(a, b, out, c.n, c.r, pattern);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(At(out, x, y), c.showsNew(x, y) ? Code(x, y) : kOld) << c.name << " " << x << "," << y;
    }

    // One cell of 128: the whole window turns at once when the threshold falls below it.
    // 300 ms: n = 12, threshold trunc(21.25 x r) is 148 at r = 7 and 127 at r = 6.
    for (bool inverted : {false, true}) {
        CTransition t;
        STransitionSettings s = Settings(1, 300);
        s.pattern = {128};
        s.patternWidth = s.patternHeight = 1;
        s.flagA = 0;
        s.flagB = inverted;
        ASSERT_TRUE(t.Prepare(s, a.View()));
        ASSERT_TRUE(t.Start(b.View(), 0));
        const SRun run = RunTransition(t, 0);
        ASSERT_EQ(run.frames.size(), 13u);
        const size_t firstNew = inverted ? 7 : 6;   // inverted: 255 - 127 = 128 is not above 128 yet
        for (size_t k = 0; k < run.frames.size(); ++k) {
            EXPECT_EQ(At(run.frames[k], 3, 2), k < firstNew ? kOld : Code(3, 2)) << "frame " << k;
            EXPECT_EQ(At(run.frames[k], 0, 0), At(run.frames[k], w - 1, h - 1) == kOld ? kOld : Code(0, 0));
        }
    }

    // Without a pattern the old page stays until the transition ends.
    CTransition t;
    ASSERT_TRUE(t.Prepare(Settings(1, 150), a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    for (const CDIBSection& frame : RunTransition(t, 0).frames)
        EXPECT_TRUE(AllEqual(frame, a));
}

TEST(Transition, BurnFollowsItsNoiseMap)
{
    const int w = 41, h = 30;   // rows of four-pixel groups and one pixel more
    const CDIBSection a = Uniform(w, h, kOld), b = Coded(w, h);
    CTransition t;
    t.SetSeed(7);
    ASSERT_TRUE(t.Prepare(Settings(13, 1000), a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    const SRun run = RunTransition(t, 0);
    ASSERT_EQ(run.frames.size(), 100u);

    CTransitionBurn burn;
    CCrtRandom random(7);
    burn.Prepare(w, h, random);
    ASSERT_LT(burn.Minimum(), burn.Maximum());
    int64_t steps = 0, neighbours = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x + 1 < w; ++x, ++neighbours)
            steps += std::abs(burn.NoiseAt(x + 1, y) - burn.NoiseAt(x, y));
    // A diamond-square map is smooth: neighbours differ far less than the whole range.
    EXPECT_LT(double(steps) / double(neighbours), (burn.Maximum() - burn.Minimum()) / 4.0);

    double progress = 0;   // after 50 ticks, summed as the engine sums it
    for (int i = 0; i < 50; ++i)
        progress += 0.01;
    CDIBSection out = a;
    burn.Render(a, b, out, progress);
    const int64_t edge = int64_t((burn.Maximum() - burn.Minimum() + 30) * progress) + burn.Minimum();
    int rim = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t v = burn.NoiseAt(x, y);
            const uint32_t p = At(out, x, y);
            const uint32_t expected = v < edge - 30 ? Code(x, y)
                                      : v < edge - 20 ? 0x00800000u
                                      : v < edge - 10 ? 0x00FFFF00u
                                      : v < edge      ? 0x00FF6000u
                                                      : kOld;
            EXPECT_EQ(p, expected) << x << "," << y;
            rim += expected != kOld && expected != Code(x, y);
        }
    EXPECT_GT(rim, 0);
    // The engine's run used the same seed: its frame at progress 0.5 is this one.
    EXPECT_TRUE(AllEqual(run.frames[49], out));
    const auto isNew = [&](const CDIBSection& f) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += At(f, x, y) == Code(x, y);
        return n;
    };
    EXPECT_EQ(isNew(run.frames.front()), 0);
    EXPECT_GT(isNew(run.frames[98]), w * h * 9 / 10);
}

TEST(Transition, ScatterSendsOldPixelsPastTheEdge)
{
    const int w = 16, h = 12;
    const CDIBSection a = Coded(w, h), b = Uniform(w, h, kOld);
    CTransitionScatter scatter;
    CCrtRandom random(3);
    scatter.Prepare(w, h, random);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_GT(scatter.TargetX(x, y), -2 * w);
            EXPECT_LT(scatter.TargetX(x, y), 2 * w);
            EXPECT_GE(scatter.TargetY(x, y), 2 * h);
            EXPECT_LE(scatter.TargetY(x, y), 3 * h);
        }
    for (bool turned : {false, true}) {
        CDIBSection out = b;
        scatter.Render(turned, a, b, out, 0.001);   // h = 1: nothing has moved yet
        EXPECT_TRUE(AllEqual(out, a));
        scatter.Render(turned, a, b, out, 0.999);   // everything is beyond the edge
        EXPECT_TRUE(AllEqual(out, b));
        scatter.Render(turned, a, b, out, 0.3);
        int moved = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = At(out, x, y);
                if (p == kOld)
                    continue;
                const int fromRow = int((p >> 12) & 0x7FF);
                // Not turned they rise (higher buffer rows), turned they fall.
                EXPECT_TRUE(turned ? y <= fromRow : y >= fromRow) << x << "," << y;
                moved += y != fromRow;
            }
        EXPECT_GT(moved, 0);
    }
}

// The scatter worked out one pixel at a time from the targets it reports: the new page, then every
// old pixel that lands inside in scan order, so that of two with one target the later one stays.
CDIBSection ScatteredByFormula(const CTransitionScatter& scatter, bool turned, const CDIBSection& oldPicture,
                               const CDIBSection& newPicture, double progress)
{
    const int w = oldPicture.Width(), h = oldPicture.Height();
    CDIBSection out = newPicture;
    const auto* src = reinterpret_cast<const uint32_t*>(oldPicture.Pixels());
    auto* dst = reinterpret_cast<uint32_t*>(out.Pixels());
    const int64_t reach = int64_t(progress * 1024), f = reach * reach;
    const int64_t last = int64_t(w) * h - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t dx = scatter.TargetX(x, y) - x, dy = scatter.TargetY(x, y) - y;
            const int64_t tx = x + dx * f / 1048576, ty = y + dy * f / 1048576;
            if (tx < 0 || tx >= w || ty >= h)
                continue;
            const int64_t from = int64_t(y) * w + x, to = ty * w + tx;
            dst[turned ? last - to : to] = src[turned ? last - from : from];
        }
    return out;
}

TEST(Transition, ScatterPathsAgreeWithThePerPixelFormula)
{
    // 37 x 29 leaves a tail after each run of eight columns; 11000 columns need 32-bit offsets.
    for (const auto& [w, h] : {std::pair{37, 29}, std::pair{11000, 3}}) {
        CDIBSection oldPicture = Uniform(w, h, 0);
        auto* p = reinterpret_cast<uint32_t*>(oldPicture.Pixels());
        for (int i = 0; i < w * h; ++i)
            p[i] = 0x01000000u | uint32_t(i);   // every old pixel tells where it came from
        const CDIBSection newPicture = Uniform(w, h, kOld);
        CTransitionScatter scatter;
        CCrtRandom random(7);
        scatter.Prepare(w, h, random);
        test::ForEachLoopCompilation([&] {
            for (bool turned : {false, true})
                for (double progress : {0.0, 0.001, 0.3, 0.5, 0.77, 1.0}) {
                    CDIBSection out = newPicture;
                    scatter.Render(turned, oldPicture, newPicture, out, progress);
                    EXPECT_TRUE(AllEqual(out, ScatteredByFormula(scatter, turned, oldPicture, newPicture, progress)))
                        << w << "x" << h << " turned " << turned << " at " << progress;
                }
        });
    }
}

TEST(Transition, RollTablesAndSheet)
{
    CTransitionRoll roll;
    roll.Prepare();
    EXPECT_EQ(roll.Offset(0), 0);
    EXPECT_EQ(roll.Height(0), 0);
    EXPECT_EQ(roll.Offset(249), 124);
    EXPECT_EQ(roll.Height(249), 124);
    EXPECT_DOUBLE_EQ(roll.Shading(0), 1.0);
    EXPECT_NEAR(roll.Shading(124), 2.04 / 255, 1e-12);
    EXPECT_NEAR(roll.Shading(125), 0.5, 1e-12);
    EXPECT_NEAR(roll.Shading(249), 1.02 * 249 / 255, 1e-12);

    const int w = 3, h = 300;
    const CDIBSection a = Uniform(w, h, 0x00C8C8C8), b = Uniform(w, h, 0x00102030);
    for (bool unroll : {false, true}) {
        const CDIBSection& sheet = unroll ? b : a;
        const CDIBSection& base = unroll ? a : b;
        CDIBSection out = a;
        roll.Render(unroll, a, b, out, 0);
        EXPECT_TRUE(AllEqual(out, a));
        roll.Render(unroll, a, b, out, 1);
        EXPECT_TRUE(AllEqual(out, b));
        const double progress = unroll ? 0.8 : 0.2;   // the roll line at row 120 either way
        ASSERT_EQ(CTransitionRoll::RollLine(unroll, h, progress), 120);
        roll.Render(unroll, a, b, out, progress);
        EXPECT_EQ(At(out, 1, 119), At(sheet, 1, 119));   // flat part of the sheet
        EXPECT_EQ(At(out, 1, 250), At(base, 1, 250));    // beyond the roll
        // Every byte of the curl is the sheet's byte darkened by one of the shadings; the curl
        // ends early where the sheet itself ends (row h - 1 is 179 rows past the line).
        bool darker = false;
        for (int y = 120; y <= 120 + roll.Height(h - 1 - 120); ++y) {
            const uint8_t* p = out.Row(y);
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(p[c], sheet.Row(y)[c]);
                darker |= p[c] < sheet.Row(y)[c];
            }
        }
        EXPECT_TRUE(darker);
    }
}

TEST(Transition, CancelAndRunningRules)
{
    const CDIBSection a = Uniform(8, 8, kOld), b = Coded(8, 8);
    CTransition t;
    EXPECT_FALSE(t.Prepare(Settings(0, 500), a.View()));
    EXPECT_FALSE(t.Start(b.View(), 0));   // nothing prepared: the caller repaints instead
    ASSERT_TRUE(t.Prepare(Settings(12, 500), a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    EXPECT_EQ(t.Step(t.NextDue()), ETransitionStep::Frame);
    EXPECT_FALSE(t.Prepare(Settings(2, 500), b.View()));   // still running
    t.Cancel();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.Step(1 << 20), ETransitionStep::Done);
    EXPECT_TRUE(t.Prepare(Settings(2, 500), b.View()));
}

TEST(Transition, SettingsComeFromThePage)
{
    CPage page;
    page.transitionType = 1;
    page.transitionDuration = -7;
    page.dissolvePattern = {1, 2, 3, 4, 5, 6};
    page.dissolveWidth = 3;
    page.dissolveHeight = 2;
    page.transitionFlagA = 0;
    page.transitionFlagB = 1;
    page.transitionPlugin = "<Plugins>\\fx.dll";
    const STransitionSettings s = STransitionSettings::FromPage(page);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.duration, -7);
    EXPECT_EQ(s.pattern, page.dissolvePattern);
    EXPECT_EQ(s.patternWidth, 3);
    EXPECT_EQ(s.patternHeight, 2);
    EXPECT_EQ(s.flagA, 0);
    EXPECT_EQ(s.flagB, 1);
    EXPECT_EQ(s.pluginFile, page.transitionPlugin);
}

// A project names its plug-in; only the player's folders are searched, by file name alone.
TEST(TransitionPlugin, IsFoundByItsFileNameInThePlayersFoldersOnly)
{
    const CScratchFolder first, second, project;
    first.MakeFile("Iris.SO");
    first.MakeFile("both.so");
    first.MakeFolder("sub.so");
    second.MakeFile("fx.dll");
    second.MakeFile("both.so");
    project.MakeFile("evil.so");
    const std::vector<std::string> folders{first.Path(), second.Path()};
    struct SCase {
        const char* name;
        std::string found;
    };
    const SCase cases[] = {
        {"C:\\Show\\iris.dll", first / "Iris.SO"},      // the .so of a Windows name, any letter case
        {"IRIS.so", first / "Iris.SO"},
        {"Z:\\proj\\fx.dll", second / "fx.dll"},        // the name as written
        {"both.dll", first / "both.so"},                // the first folder that has it
        {"sub.dll", ""},                                // a folder is no library
        {"fx", ""},
        {"", ""},
        {"C:\\..", ""},
        {"..\\..\\etc\\passwd", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CTransitionPlugin::Find(c.name, folders), c.found) << c.name;
    // A library beside the project, named by its full path, is not the player's.
    EXPECT_EQ(CTransitionPlugin::Find(project / "evil.so", folders), "");
    EXPECT_EQ(CTransitionPlugin::Find(project / "evil.so", {}), "");
}

TEST(TransitionPlugin, TheDefaultFoldersAreTheUsersThenTheInstalledOne)
{
    const std::vector<std::string> folders = CTransitionPlugin::DefaultFolders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.back(), CTransitionPlugin::InstalledFolder());
    if (folders.size() == 2) {
        EXPECT_TRUE(folders.front().ends_with("/qlxplayer/plugins")) << folders.front();
    }
}

#ifdef QLX_IRIS_PLUGIN
TEST(TransitionPlugin, RunsTheExamplePlugin)
{
    // One folder holds a Windows module under the name, the other our library.
    const CScratchFolder windows, ours;
    windows.MakeFile("iris.so", "MZ\x90" + std::string(64, '\0'));
    const std::string real = ours / "iris.so";
    std::filesystem::copy_file(QLX_IRIS_PLUGIN, real);
    const int w = 21, h = 21;
    const CDIBSection a = Uniform(w, h, kOld), b = Coded(w, h);
    CTransition t;
    t.SetPluginFolders({windows.Path()});
    STransitionSettings s = Settings(18, 1000);
    s.pluginFile = "X:\\show\\iris.dll";
    ASSERT_TRUE(t.Prepare(s, a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    EXPECT_FALSE(t.Plugin().IsLoaded());
    t.Cancel();
    t.SetPluginFolders({ours.Path()});
    ASSERT_TRUE(t.Prepare(s, a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    ASSERT_TRUE(t.Plugin().IsLoaded());
    EXPECT_EQ(t.Plugin().LoadedPath(), real);
    const SRun run = RunTransition(t, 0);
    ASSERT_EQ(run.frames.size(), 100u);
    const CDIBSection& half = run.frames[49];   // progress 0.5
    EXPECT_EQ(At(half, 10, 10), Code(10, 10));
    EXPECT_EQ(At(half, 0, 0), kOld);
    EXPECT_EQ(At(half, 10, 4), Code(10, 4));    // 6 from the middle, inside half of 14.1
    EXPECT_EQ(At(half, 10, 1), kOld);
    // The opening is a disc: every pixel of the new page is nearer the middle than every pixel of
    // the old one, and no pixel is anything else.
    int nearestOld = 1 << 30, farthestNew = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            const uint32_t p = At(half, x, y);
            ASSERT_TRUE(p == kOld || p == Code(x, y)) << x << "," << y;
            if (p == kOld)
                nearestOld = std::min(nearestOld, d);
            else
                farthestNew = std::max(farthestNew, d);
        }
    EXPECT_LT(farthestNew, nearestOld);
    EXPECT_EQ(At(run.frames[98], 1, 1), Code(1, 1));   // progress 0.99: all but the corners
    EXPECT_EQ(At(run.frames[98], 0, 0), kOld);
}
#endif

TEST(TransitionPlugin, MissingModuleKeepsTheOldPageForTheFullTime)
{
    const CDIBSection a = Uniform(6, 6, kOld), b = Coded(6, 6);
    CTransition t;
    STransitionSettings s = Settings(18, 500);
    s.pluginFile = "/nonexistent/none.so";
    ASSERT_TRUE(t.Prepare(s, a.View()));
    ASSERT_TRUE(t.Start(b.View(), 0));
    EXPECT_FALSE(t.Plugin().IsLoaded());
    const SRun run = RunTransition(t, 0);
    EXPECT_EQ(run.doneAt, int64_t(CTransition::Timing(18, 500).ticks) * CTransition::Timing(18, 500).periodMs);
    for (const CDIBSection& frame : run.frames)
        EXPECT_TRUE(AllEqual(frame, a));
}

} // namespace
} // namespace qlx
