/*
 * Checks the effect engine's frames against values computed separately here. A typical test fills
 * the settings, calls Make, which already draws the first frame, calls Step for further ones and
 * reads the buffer through At. Closed-form tests fetch Phases before Step, because Step draws from
 * the current phases and then advances them. Buffers hold the bottom row first while CPictureData
 * holds the top row first, so expected values mirror the rows. The relief loops exist as AVX2 and
 * portable compilations, which must give equal frames.
 */
#include "model/PageObject.h"
#include "render/effects/EffectEngine.h"

#include "support/LoopCompilations.h"
#include "support/Surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qlx {
namespace {

using test::CSurface;
using test::ForEachLoopCompilation;

// Row 0 is the bottom of the picture; callers that think from the top pass height - 1 - y.
uint32_t At(const CDIBSection& d, int x, int row) { return reinterpret_cast<const uint32_t*>(d.Row(row))[x]; }

// The size test comes first so that std::equal cannot read past the end of b. Width and height are
// not compared, only the byte count and the bytes.
bool Same(const CDIBSection& a, const CDIBSection& b)
{
    return a.ByteSize() == b.ByteSize() && std::equal(a.Pixels(), a.Pixels() + a.ByteSize(), b.Pixels());
}

// The limit of 10000 is far above the sizes used here, so the frame is cut down only where a test
// lowers it.
SEffectSettings Settings(int type, int w, int h, int mode = 0)
{
    SEffectSettings s;
    s.type = type;
    s.objectWidth = w;
    s.objectHeight = h;
    s.maxWidth = s.maxHeight = 10000;
    s.colourMode = mode;
    return s;
}

// A picture given as top-down RGB rows from a function of (x, y).
struct CPictureData {
    int w, h;
    std::vector<uint8_t> rgb;
    template <typename F>
    CPictureData(int width, int height, F colour) : w(width), h(height), rgb(size_t(width) * size_t(height) * 3)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colour(x, y);   // 0xRRGGBB
                uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
            }
    }
    // The settings only point at rgb, so this object must outlive their use in Make. The tests
    // keep it as a local beside the engine.
    void Into(SEffectSettings& s) const
    {
        s.pictureRgb = rgb.data();
        s.pictureWidth = w;
        s.pictureHeight = h;
    }
};

TEST(EffectColours, TablesByMode)
{
    struct Case {
        int mode, k, r, g, b;
    };
    const TColor a = MakeColor(10, 20, 30), b = MakeColor(210, 120, 30);
    // Mode 4 runs in a straight line from a to b over 255 steps: at k 128 red is 10 + 200 * 128 /
    // 255 = 110, and k 255 reaches b exactly. Mode 7 has no table of its own and reads as black.
    const Case cases[] = {
        {0, 51, 255, 0, 0},  {0, 255, 0, 0, 255},   // rainbow with red and blue traded
        {1, 0, 0, 0, 10},    {1, 128, 254, 96, 91}, {1, 255, 255, 255, 255},
        {2, 0, 0, 0, 0},     {2, 128, 43, 43, 212}, {3, 128, 43, 212, 43},
        {4, 0, 10, 20, 30},  {4, 128, 110, 70, 30}, {4, 255, 210, 120, 30},
        {7, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SColourTable t = MakeColourTable(c.mode, a, b);
        EXPECT_EQ(t.red[size_t(c.k)], c.r) << "mode " << c.mode << " k " << c.k;
        EXPECT_EQ(t.green[size_t(c.k)], c.g) << "mode " << c.mode << " k " << c.k;
        EXPECT_EQ(t.blue[size_t(c.k)], c.b) << "mode " << c.mode << " k " << c.k;
    }
    const TColor p = MakeColor(200, 100, 50), q = MakeColor(0, 128, 255);
    // Both modes change colour at 128. Mode 5 fades p out and then brings q in: k 127 leaves 200 *
    // 1 / 128 = 1 of red, k 192 gives 255 * 64 / 128 = 127 of blue. Mode 6 brings p in, jumps to
    // full q at 128 and fades it out.
    const Case halves[] = {
        {5, 0, 200, 100, 50}, {5, 64, 100, 50, 25}, {5, 127, 1, 0, 0},     {5, 128, 0, 0, 0},
        {5, 192, 0, 64, 127}, {5, 255, 0, 127, 253}, {6, 0, 0, 0, 0},      {6, 64, 100, 50, 25},
        {6, 128, 0, 128, 255}, {6, 255, 0, 1, 1},
    };
    for (const Case& c : halves) {
        const SColourTable t = MakeColourTable(c.mode, p, q);
        EXPECT_EQ(t.red[size_t(c.k)], c.r) << "mode " << c.mode << " k " << c.k;
        EXPECT_EQ(t.green[size_t(c.k)], c.g) << "mode " << c.mode << " k " << c.k;
        EXPECT_EQ(t.blue[size_t(c.k)], c.b) << "mode " << c.mode << " k " << c.k;
    }
    const SColourTable fire = MakeFireTable(), flame = MakeFlameTable();
    // Here the mode field is unused. Fire fills red, then green, then blue, 3 per step over 85
    // entries each: entry 169 has green (169 - 85) * 3 = 252.
    const Case fires[] = {{0, 84, 252, 0, 0}, {0, 85, 255, 0, 0}, {0, 169, 255, 252, 0}, {0, 170, 255, 255, 0},
                          {0, 255, 255, 255, 255}};
    for (const Case& c : fires)
        EXPECT_EQ(fire.Pixel(c.k), uint32_t(c.r << 16 | c.g << 8 | c.b)) << "fire " << c.k;
    // The entries sit beside the bends of the curve. Just above 32 red and green rise by 2 and
    // blue by 4 per step, so entry 48 is 32, 32, 64; from 128 on the expected colour is white.
    const Case flames[] = {{0, 32, 0, 0, 0},    {0, 33, 2, 2, 4},      {0, 48, 32, 32, 64}, {0, 64, 128, 80, 80},
                           {0, 95, 251, 204, 173}, {0, 96, 255, 208, 176}, {0, 127, 255, 253, 252},
                           {0, 128, 255, 255, 255}};
    for (const Case& c : flames)
        EXPECT_EQ(flame.Pixel(c.k), uint32_t(c.r << 16 | c.g << 8 | c.b)) << "flame " << c.k;
}

TEST(Effect, SizeIsLimitedAndStretchedOrCopied)
{
    struct Case {
        int limit, frameW, frameH;
    };
    // A limit of 100 gives a 100 x 100 frame that Draw must stretch to 300 x 200; a limit of 400
    // leaves the object's size, so pixels are copied one to one.
    for (const Case c : {Case{100, 100, 100}, Case{400, 300, 200}}) {
        SEffectSettings s = Settings(0, 300, 200);
        s.maxWidth = s.maxHeight = c.limit;
        CEffectEngine e(5);
        ASSERT_TRUE(e.Make(s));
        ASSERT_EQ(e.Output().Width(), c.frameW);
        ASSERT_EQ(e.Output().Height(), c.frameH);
        CSurface target(300, 200, 0);
        e.Draw(target.View(), SRect{0, 0, 300, 200});
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{299, 199}, std::pair{150, 77}}) {
            // Doubling keeps the pixel centre x + 1/2 in whole numbers. With the 100 x 100 frame,
            // x 150 gives 301 * 100 / 600 = 50 and y 77 gives 155 * 100 / 400 = 38, which is
            // buffer row 61.
            const int fx = (2 * x + 1) * c.frameW / 600, fy = (2 * y + 1) * c.frameH / 400;   // under the centre
            EXPECT_EQ(target.at(x, y), At(e.Output(), fx, c.frameH - 1 - fy) | 0xFF000000u) << x << "," << y;
        }
    }
}

TEST(Effect, PlasmaMatchesItsClosedForm)
{
    SEffectSettings s = Settings(0, 37, 23, 4);
    s.colourA = MakeColor(0, 0, 0);
    s.colourB = MakeColor(255, 128, 64);
    s.colour3 = MakeColor(3, 5, 7);
    // The action fields carry three parameters each, lowest byte first, so 0x0B0A09 yields 9, 10,
    // 11. All nine values differ, which lets the formula below show which parameter drives which
    // term.
    s.hoverAction = 0x0B0A09;
    s.pressAction = 0x0E0D0C;
    CEffectEngine e(11);
    ASSERT_TRUE(e.Make(s));
    EXPECT_EQ(e.Params(), (std::array<int, 9>{3, 5, 7, 9, 10, 11, 12, 13, 14}));
    int cosine[256];
    // Entries run from 1 to 127, so half the sum of four lies between 2 and 254 and stays inside
    // the 256-entry colour table.
    for (int i = 0; i < 256; ++i)
        cosine[i] = int(std::cos(i * 2 * std::numbers::pi / 256) * 63) + 64;
    const SColourTable table = MakeColourTable(4, s.colourA, s.colourB);
    for (int frame = 0; frame < 3; ++frame) {
        const auto [f1, f2, f3, f4] = e.Phases();
        e.Step();
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                // P7 and P8 (12, 13) set the spacing along x, P5 and P6 (10, 11) along y. The mask
                // wraps the angle, also when f2 - x * 13 is negative: -13 & 255 is 243.
                const int index = (cosine[(f1 + x * 12) & 255] + cosine[(f2 - x * 13) & 255] +
                                   cosine[(f3 + y * 10) & 255] + cosine[(f4 + y * 11) & 255]) / 2;
                ASSERT_EQ(At(e.Output(), x, y), table.Pixel(index)) << x << "," << y << " frame " << frame;
            }
        // P3, P4, P2 and P1, in that order, are the steps of the four phases.
        EXPECT_EQ(e.Phases(), (std::array<int, 4>{(f1 + 7) & 255, (f2 + 9) & 255, (f3 + 5) & 255, (f4 + 3) & 255}));
    }

    // No parameters, no motion.
    CEffectEngine still(11);
    // By the formula above, zero spacing makes the whole frame one colour, picked by the four
    // starting phases alone. That is why the seed comparison below can work on a single frame.
    ASSERT_TRUE(still.Make(Settings(0, 16, 16)));
    const CDIBSection first = still.Output();
    still.Step();
    EXPECT_TRUE(Same(first, still.Output()));
    // The seed decides the phases.
    CEffectEngine again(11), other(12);
    ASSERT_TRUE(again.Make(Settings(0, 16, 16)));
    ASSERT_TRUE(other.Make(Settings(0, 16, 16)));
    EXPECT_TRUE(Same(first, again.Output()));
    EXPECT_FALSE(Same(first, other.Output()));
}

TEST(Effect, CloudColourModesShareTheirTextures)
{
    // Every call uses seed 21, so the textures are the same and only the colouring differs. The
    // section is returned by value because the engine ends with the call.
    auto frame = [](int mode, TColor a, TColor b) {
        SEffectSettings s = Settings(1, 40, 30, mode);
        s.colourA = a;
        s.colourB = b;
        s.colour3 = MakeColor(1, 2, 3);
        s.hoverAction = 4;
        CEffectEngine e(21);
        EXPECT_TRUE(e.Make(s));
        e.Step();
        return e.Output();
    };
    const TColor black = MakeColor(0, 0, 0), white = MakeColor(255, 255, 255);
    const CDIBSection channels = frame(0, black, white);
    // Black to white in mode 3 is the raw textures in red, green and blue.
    EXPECT_TRUE(Same(frame(3, black, white), channels));
    // A x v / 255 with white A, and black-to-white mixing, are both the mean of the textures.
    const CDIBSection mean = frame(1, white, black);
    EXPECT_TRUE(Same(frame(2, black, white), mean));
    EXPECT_FALSE(Same(mean, channels));
    // Counts pixels whose three channels are not all equal. More than half of the 1200 must
    // differ; if the textures were alike, their mean would equal each of them and the comparisons
    // above would prove little.
    int differentChannels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = At(channels, x, y), m = At(mean, x, y);
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            EXPECT_EQ(int(m & 255), (r + g + b) / 3);
            EXPECT_EQ(int((m >> 16) & 255), (r + g + b) / 3);
            differentChannels += r != g || g != b;
        }
    EXPECT_GT(differentChannels, 600);
}

TEST(Effect, FireSparksAndEdges)
{
    struct Case {
        int p1, low, high;   // sparks in a row of 1600 cells
    };
    // The ranges fit a chance of (P1 + 1) / 16 per cell: P1 0 gives about 100 of 1600, P1 7 about
    // 800, and P1 15 lights every cell, so there the count must be exact.
    for (const Case c : {Case{0, 60, 140}, Case{7, 700, 900}, Case{15, 1600, 1600}}) {
        SEffectSettings s = Settings(2, 1600, 4);
        s.colour3 = MakeColor(c.p1, c.p1, 0);
        CEffectEngine e(9);
        ASSERT_TRUE(e.Make(s));
        int sparks = 0;
        for (int x = 0; x < 1600; ++x)
            sparks += e.Heat()[size_t(4 + 4) * 1600 + size_t(x)] == 255;
        EXPECT_GE(sparks, c.low) << c.p1;
        EXPECT_LE(sparks, c.high) << c.p1;
    }
    SEffectSettings s = Settings(2, 12, 5);
    s.colour3 = MakeColor(15, 15, 0);
    CEffectEngine e(9);
    ASSERT_TRUE(e.Make(s));
    // P3 was passed as 0 through the blue of colour3; the engine replaces that with 2.
    EXPECT_EQ(e.Params()[2], 2);   // the cooling value
    // Heat needs several frames to travel from the spark row into the visible rows.
    for (int i = 0; i < 10; ++i)
        e.Step();
    const uint32_t cold = MakeFireTable().Pixel(0);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(At(e.Output(), 0, y), cold);
        EXPECT_EQ(At(e.Output(), 11, y), cold);
    }
    EXPECT_NE(At(e.Output(), 5, 0), cold);   // the bottom row is burning by now
}

TEST(Effect, PictureTypesNeedAPicture)
{
    // A refused Make must leave an engine on which Step and Draw do nothing: all 400 target pixels
    // keep their fill.
    for (int type : {3, 4, 5, 6}) {
        CEffectEngine e;
        EXPECT_FALSE(e.Make(Settings(type, 20, 20))) << type;
        EXPECT_FALSE(e.HasOutput());
        CSurface target(20, 20, 0x42);
        e.Step();
        e.Draw(target.View(), SRect{0, 0, 20, 20});
        EXPECT_EQ(target.px, std::vector<uint32_t>(400, 0x42u)) << type;
    }
    CEffectEngine unknown;
    EXPECT_FALSE(unknown.Make(Settings(7, 20, 20)));
}

TEST(Effect, WarpTakesPicturePixels)
{
    // Green holds the row and blue the column, so each output pixel names the source pixel it was
    // taken from.
    const CPictureData picture(50, 40, [](int x, int y) { return uint32_t(y << 8 | x); });
    SEffectSettings s = Settings(3, 10, 10);
    picture.Into(s);
    s.colour3 = MakeColor(1, 2, 3);
    CEffectEngine e(4);
    ASSERT_TRUE(e.Make(s));
    ASSERT_EQ(e.Output().Width(), 50);   // the picture's size, not the object's
    ASSERT_EQ(e.Output().Height(), 40);
    int cosine[256];
    for (int i = 0; i < 256; ++i)
        cosine[i] = int(std::cos(i * 2 * std::numbers::pi / 256) * 63) + 64;
    const auto [f1, f2, f3, f4] = e.Phases();
    e.Step();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const int a = (f1 + x * 0) & 255, b = (f2 - x * 0) & 255;
            // The high byte of d picks the source row and the low byte the column. With cosines
            // from 1 to 127, d lies between 387 and 65277, so the scaled positions stay inside the
            // picture: 65277 splits into 254 and 253, giving sy 39 and sx 49.
            const int d = ((((cosine[f3] + cosine[f4]) & ~1) + 2 * cosine[x & 255]) * 128 + cosine[b] + cosine[a] +
                           cosine[y & 255] - 128);
            const int sy = (d / 256) * 40 / 256, sx = 50 * (d % 256) / 256;
            // Source row sy counts from the bottom: picture row 39 - sy.
            ASSERT_EQ(At(e.Output(), x, y) & 0xFFFFFF, uint32_t((39 - sy) << 8 | sx)) << x << "," << y;
        }
}

TEST(Effect, LightPeaksWhereTheSlopeMeetsTheLamp)
{
    const CPictureData flat(256, 256, [](int, int) { return 0x3264C8u; });   // R 50, G 100, B 200
    SEffectSettings s = Settings(5, 10, 10);
    flat.Into(s);
    s.colour3 = MakeColor(3, 4, 0);
    CEffectEngine e;
    ASSERT_TRUE(e.Make(s));   // the first frame: the lamp at cos[0] = 255 in both directions
    struct Case {
        int x, row;
        uint32_t expected;
    };
    // i = 382 - x, j = 382 - row on a flat picture; light(128, 128) = 255; light(128, 182) = 147.
    for (const Case c : {Case{254, 254, 0x3163C7}, Case{0, 0, 0}, Case{254, 200, 0x1C3972}}) {
        // Light scales each channel by light / 256, so even the peak loses a little: 200 * 255 /
        // 256 = 199, or 0xC7. At row 200 the light is 147 and red becomes 50 * 147 / 256 = 28, or
        // 0x1C. At (0, 0) i and j are 382, outside the lamp, hence black.
        EXPECT_EQ(At(e.Output(), c.x, c.row) & 0xFFFFFF, c.expected) << c.x << "," << c.row;
    }
    // Make drew its frame at phase 0 and then advanced by P1 and P2.
    EXPECT_EQ(e.Phases()[0], 3);
    EXPECT_EQ(e.Phases()[1], 4);
}

TEST(Effect, LightMatchesItsClosedFormOverWholeFrames)
{
    int cosine[256];
    for (int i = 0; i < 256; ++i)
        cosine[i] = int(std::cos(i * 2 * std::numbers::pi / 256) * 127 + 128);
    // A cone of light: 255 at (128, 128), falling evenly to 0 at a distance of 128.
    auto lamp = [](int i, int j) {
        const double dx = (i - 128) / 128.0, dy = (j - 128) / 128.0;
        return int(255 * std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy)));
    };
    struct Case {
        int w, h;
    };
    // Steep slopes (blue jumps between neighbours), the lamp moving at different speeds each way,
    // pictures one or two pixels across, where neighbours fall outside at once, and one larger than
    // the lamp, whose round light leaves the corners of the lit square dark.
    for (const Case c : {Case{70, 50}, Case{1, 1}, Case{2, 300}, Case{300, 2}, Case{400, 330}}) {
        const CPictureData picture(c.w, c.h, [](int x, int y) {
            return uint32_t(((x * 29 + y * 7) % 200) << 16 | ((x + y) % 256) << 8 | ((x * x * 13 + y * 101) % 256));
        });
        SEffectSettings s = Settings(5, 10, 10);
        picture.Into(s);
        // With 37 per frame the first phase passes 256 within the twelve frames (37 * 11 = 407,
        // which wraps to 151), so the wrap is covered too.
        s.colour3 = MakeColor(37, 11, 0);
        CEffectEngine e;
        ASSERT_TRUE(e.Make(s));
        // Buffer row r shows picture row h - 1 - r.
        auto pixel = [&](int x, int r) {
            const uint8_t* p = &picture.rgb[(size_t(c.h - 1 - r) * size_t(c.w) + size_t(x)) * 3];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        // Blue serves as the height map, in steps of four.
        auto height = [&](int x, int r) { return pixel(x, r)[2] / 4; };
        std::array<int, 4> phases{};   // the first frame, made with the engine, has the lamp at 0, 0
        for (int frame = 0; frame < 12; ++frame) {
            if (frame > 0) {
                phases = e.Phases();
                e.Step();
            }
            const int lx = cosine[phases[0]], ly = cosine[phases[1]];
            for (int r = 0; r < c.h; ++r)
                for (int x = 0; x < c.w; ++x) {
                    // Neighbours beyond the border are replaced by the border pixel itself; in the
                    // 1 x 1 picture all four are the same pixel and the slope is zero.
                    const int right = height(std::min(x + 1, c.w - 1), r), left = height(std::max(x - 1, 0), r);
                    const int up = height(x, std::min(r + 1, c.h - 1)), down = height(x, std::max(r - 1, 0));
                    int i = right + lx + c.w / 2 - left - x - 1, j = up + ly + c.h / 2 - down - r - 1;
                    // Replacing one outside coordinate by 0 is enough for darkness: at i = 0 the
                    // distance to the centre is already 128 or more, whatever j is, so lamp
                    // returns 0.
                    i = i < 0 || i > 255 ? 0 : i;
                    j = j < 0 || j > 255 ? 0 : j;
                    const int l = lamp(i, j);
                    const auto [red, green, blue] = pixel(x, r);
                    const uint32_t expected = uint32_t((red * l / 256) << 16 | (green * l / 256) << 8 | (blue * l / 256));
                    ASSERT_EQ(At(e.Output(), x, r) & 0xFFFFFF, expected)
                        << c.w << "x" << c.h << " frame " << frame << " at " << x << "," << r;
                }
        }
    }
}

TEST(Effect, ZoomMatchesDirectDivision)
{
    const CPictureData picture(37, 23, [](int x, int y) { return uint32_t(y << 8 | x); });
    SEffectSettings s = Settings(6, 50, 41);
    picture.Into(s);
    CEffectEngine e;
    ASSERT_TRUE(e.Make(s));
    ASSERT_EQ(e.Output().Width(), 50);
    int c[256], sn[256];
    for (int i = 0; i < 256; ++i) {
        c[i] = int(std::cos(i * 2 * std::numbers::pi / 256) * 127 + 128);
        sn[i] = int(std::sin(i * 2 * std::numbers::pi / 256) * 127 + 128);
    }
    // The remainder in C++ takes the sign of v, so a second step brings it into 0 to d - 1: for d
    // 37, -5 becomes 32.
    auto wrap = [](int64_t v, int64_t d) { return ((v % d) + d) % d; };
    for (int f1 = 0; f1 < 256; ++f1) {
        if (f1 > 0)
            e.Step();
        // Every frame is stepped but only each 17th is compared, 16 in all, from 0 to 255. A
        // drifting phase would still show in the later ones.
        if (f1 % 17 != 0)
            continue;
        const int p = sn[f1], q = c[f1];
        // Table values serve as indices again, which works because they lie within 1 to 255. For
        // frame 0, p is 128 and q 255, so ox is 254, oy 0, alpha 256 and beta 128; the centre
        // pixel (25, 20) then reads column 254 mod 37 = 32 and row 0 from the bottom.
        const int64_t ox = 2 * q - 256, oy = 2 * p - 256, alpha = q + c[p], beta = sn[p];
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 50; ++x) {
                const int64_t xc = x - 25, yc = y - 20;
                const int64_t sx = wrap(ox + (alpha * xc - beta * yc) / 37, 37);
                const int64_t sy = wrap(oy + (alpha * yc + beta * xc) / 23, 23);
                ASSERT_EQ(At(e.Output(), x, y) & 0xFFFFFF, uint32_t((22 - sy) << 8 | sx))
                    << "frame " << f1 << " at " << x << "," << y;
            }
    }
}

TEST(Effect, ReliefHeatAndDirectModes)
{
    ForEachLoopCompilation([] {
        const CPictureData grey(64, 64, [](int, int) { return 0x808080u; });
        // No turning (P1 to P3 zero) and a flat picture: the grid lands mirrored on the middle three
        // quarters, columns 8 to 56 in the heat modes and 12 to 52 drawn directly.
        SEffectSettings heat = Settings(4, 64, 64, 3);
        grey.Into(heat);
        heat.hoverAction = 0;   // P4 0 becomes 1, P5 (fading) 0
        CEffectEngine e;
        ASSERT_TRUE(e.Make(heat));
        EXPECT_EQ(e.Params()[3], 1);
        const uint32_t cold = MakeFireTable().Pixel(0);
        EXPECT_EQ(At(e.Output(), 2, 32), cold);
        EXPECT_NE(At(e.Output(), 32, 32), cold);
        EXPECT_EQ(At(e.Output(), 32, 0), cold);
        EXPECT_EQ(At(e.Output(), 63, 32), cold);

        struct Case {
            int mode;
            uint32_t colour;   // 0xRRGGBB of the picture
            bool drawn;
        };
        // Mode 1 leaves out very dark points and mode 2 white ones; the grey in between is drawn
        // in both.
        for (const Case c : {Case{1, 0x808080, true}, Case{2, 0x808080, true}, Case{2, 0xFFFFFF, false},
                             Case{1, 0x020202, false}, Case{0, 0x808080, true}}) {
            const CPictureData picture(64, 64, [&](int, int) { return c.colour; });
            SEffectSettings s = Settings(4, 64, 64, c.mode);
            picture.Into(s);
            s.colourA = MakeColor(0, 0, 0);
            s.colourB = MakeColor(0, 0, 255);
            s.colour3 = MakeColor(5, 6, 7);
            CEffectEngine direct;
            ASSERT_TRUE(direct.Make(s));
            // The angles already read P1 to P3 after Make, before any Step.
            EXPECT_EQ(direct.Angles(), (std::array<int, 3>{5, 6, 7}));
            // Drawn with the angles back at zero: a fresh engine whose first frame has not turned.
            s.colour3 = 0;
            ASSERT_TRUE(direct.Make(s));
            CSurface target(64, 64, 0x123456);
            direct.Draw(target.View(), SRect{0, 0, 64, 64});
            // Outside the grid the direct modes leave the target as it was.
            EXPECT_EQ(target.at(2, 2), 0xFF123456u) << c.mode;
            // Mode 0 colours by brightness: grey 0x80 has the mean 128 and takes entry 128 of the
            // blend from A to B. The other modes keep the picture's colour.
            const uint32_t expected = c.mode == 0 ? (0xFF000000u | MakeColourTable(4, s.colourA, s.colourB).Pixel(128))
                                                  : (0xFF000000u | c.colour);
            EXPECT_EQ(target.at(32, 32), c.drawn ? expected : 0xFF123456u) << c.mode << " " << std::hex << c.colour;
        }
    });
}

TEST(Effect, ReliefHeatBlurMatchesTheSequentialBlur)
{
    ForEachLoopCompilation([] {
        // Zero angles and Z = 0 (P4 x W / 2 < 255): every point lands at X / -8 + W / 2, exactly.
        const int w = 30, h = 37, fade = 3;
        const CPictureData picture(w, h,
                                   [](int x, int y) { return uint32_t(((x * 37 + y * 11) % 250) * 0x010101); });
        SEffectSettings s = Settings(4, w, h, 4);
        picture.Into(s);
        s.colourA = MakeColor(0, 0, 0);
        s.colourB = MakeColor(250, 120, 30);
        s.hoverAction = uint32_t(fade) << 8 | 5;   // P4 5, P5 fade
        CEffectEngine e;
        ASSERT_TRUE(e.Make(s));
        const SColourTable table = MakeColourTable(4, s.colourA, s.colourB);

        std::vector<int> heat(size_t(w) * h, 0), out(size_t(w) * h, 0);
        auto brightness = [&](int x, int y) {   // grid point (x, y) shows picture pixel (w - 1 - x, top row y)
            const uint8_t* p = &picture.rgb[(size_t(y) * w + size_t(w - 1 - x)) * 3];
            return (p[0] + p[1] + p[2]) / 3;
        };
        for (int frame = 0; frame < 3; ++frame) {
            if (frame > 0)
                e.Step();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The grid shrinks to three quarters and is mirrored: x 0 lands on column 26
                    // and x 29 on column 4. Several points can share a cell, as x 2 (24.75) and x
                    // 3 (24.0) do, and the later one wins, so the loop order matters.
                    const int px = int(-(6.0 * x - 6 * (w / 2)) / 8 + w / 2);
                    const int py = int(-(6.0 * y - 6 * (h / 2)) / 8 + h / 2);
                    const int v = brightness(x, y);
                    // Points this dark do not clear the cell; heat from earlier frames stays
                    // there.
                    if (v > 3)
                        heat[size_t(py) * w + size_t(px)] = v;
                }
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w; ++x) {
                    // The blur works in place through this reference, so the cells above and to
                    // the left are already blurred while those below and to the right are not.
                    // With all cells at 100, the first becomes 500 / 5 - 3 = 97 and the next 497 /
                    // 5 - 3 = 96. Blurring from a copy would give other values.
                    int& c = heat[size_t(y) * w + size_t(x)];
                    const int sum = heat[size_t(y - 1) * w + size_t(x)] + heat[size_t(y + 1) * w + size_t(x)] +
                                    heat[size_t(y) * w + size_t(x) - 1] + heat[size_t(y) * w + size_t(x) + 1] + c;
                    c = std::max(0, sum / 5 - fade);
                    out[size_t(y) * w + size_t(x)] = c;
                }
            const std::vector<uint8_t> cells = e.Heat();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool edge = y == 0 || y == h - 1 || x == 0 || x == w - 1;
                    // The border is cleared before the next frame reads it. In the last column the
                    // blur takes the first cell of the following row as its right neighbour, and
                    // this keeps that cell at 0.
                    if (edge)
                        heat[size_t(y) * w + size_t(x)] = out[size_t(y) * w + size_t(x)] = 0;
                    ASSERT_EQ(At(e.Output(), x, y), table.Pixel(out[size_t(y) * w + size_t(x)]))
                        << "frame " << frame << " at " << x << "," << y;
                    ASSERT_EQ(cells[size_t(y) * w + size_t(x)], heat[size_t(y) * w + size_t(x)]);
                }
        }
    });
}

TEST(Effect, ReliefLoopCompilationsAgree)
{
    // Turning, with a noisy picture, at sizes that leave vector remainders and part-filled bands:
    // the AVX2 and the portable loops give the same frames in every mode.
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{61, 45}, Size{8, 17}, Size{3, 3}}) {
        // The noise restarts from the same seed for each size, and one picture serves all modes
        // and both loop versions.
        uint32_t seed = 5;
        const CPictureData picture(size.w, size.h, [&](int, int) {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        });
        for (int mode = 0; mode <= 5; ++mode) {
            SEffectSettings s = Settings(4, size.w, size.h, mode);
            picture.Into(s);
            s.colourA = MakeColor(0, 0, 64);
            s.colourB = MakeColor(255, 220, 0);
            s.colour3 = MakeColor(3, 5, 7);
            s.hoverAction = 0x020B09;
            std::vector<std::vector<uint8_t>> frames[2];
            for (const bool avx2 : {true, false}) {
                // Set before Make, since Make already draws a frame. The flag also indexes frames:
                // 1 for AVX2, 0 for portable.
                AllowAvx2Loops(avx2);
                CEffectEngine e(1);
                ASSERT_TRUE(e.Make(s));
                for (int frame = 0; frame < 40; ++frame) {
                    e.Step();
                    CSurface target(size.w, size.h, 0x123456);
                    e.Draw(target.View(), SRect{0, 0, size.w, size.h});
                    const auto* bytes = reinterpret_cast<const uint8_t*>(target.px.data());
                    // Drawn pixels and heat cells are both kept, so a difference in the heat shows
                    // even if the colours hide it.
                    frames[avx2].emplace_back(bytes, bytes + target.px.size() * 4);
                    frames[avx2].push_back(e.Heat());
                }
            }
            // Later tests expect the AVX2 loops to be allowed again.
            AllowAvx2Loops(true);
            EXPECT_EQ(frames[0], frames[1]) << size.w << "x" << size.h << " mode " << mode;
        }
    }
}

TEST(Effect, SettingsComeFromTheObjectFields)
{
    CPageObject object;
    object.kind = kKindEffect;
    // The rectangle is 300 x 200 and the limits are 100 and 400, so the engine ends up 100 wide
    // (limited) and 200 high (unchanged).
    object.rect = SRect{10, 20, 310, 220};
    object.kindValues[2] = 100;
    object.kindValues[3] = 400;
    object.styleValue = 2;
    object.value4 = 1;
    object.value3 = 1;
    object.countValue = 40;
    object.colour1 = MakeColor(1, 2, 3);
    object.colour2 = MakeColor(4, 5, 6);
    object.colour3 = MakeColor(7, 8, 9);
    object.hoverAction = 0x00CCBBAA;
    // The top byte 0x7F belongs to no parameter and must not appear in Params.
    object.pressAction = 0x7F332211;
    const SEffectSettings s = SEffectSettings::FromObject(object);
    EXPECT_EQ(s.Params(), (std::array<int, 9>{7, 8, 9, 0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33}));
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.colourMode, 1);
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(s.periodMs, 40);
    // The object's fields supply no pixels; Make still succeeds below because type 2 needs no
    // picture.
    EXPECT_EQ(s.pictureRgb, nullptr);
    CEffectEngine e;
    ASSERT_TRUE(e.Make(s));
    EXPECT_EQ(e.Width(), 100);
    EXPECT_EQ(e.Height(), 200);
}

} // namespace
} // namespace qlx
