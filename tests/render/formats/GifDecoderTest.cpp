/*
 * Builds small GIFs in memory and loads them with CGifDecoder, then checks what comes back at
 * three levels: palette indices, control data and timing, and composed or drawn pixels. In most
 * tests an STestGif description passes through WriteGif to Load, so the same description supplies
 * both the input and the expected values. A few tests use literal bytes, altered bytes or files
 * from a directory instead. Where later checks index frames or pixels, an ASSERT on Load comes
 * first, because a failed load leaves no frames to index.
 */
#include "render/formats/GifDecoder.h"
#include "support/GifWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qlx {
namespace {

using test::STestGif;
using test::STestGifFrame;
using test::WriteGif;

// Entries are 0x00RRGGBB, so index 2 is blue. The four entries take 12 bytes in the file, which
// the byte offsets in the malformed input test count on.
const std::vector<uint32_t> kFourColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Repeatable noise from a linear congruential generator: the same arguments give the same indices,
// so a failure can be reproduced. The values run from 0 to colours - 1, so colours must be between
// 1 and 256 to fit a byte.
std::vector<uint8_t> Pattern(int w, int h, int colours, int seed = 0)
{
    std::vector<uint8_t> v(size_t(w) * size_t(h));
    uint32_t s = uint32_t(seed) * 2654435761u + 1;
    for (size_t i = 0; i < v.size(); ++i) {
        // Unsigned arithmetic wraps by definition here. The index is taken from bit 16 upwards
        // because the low bits of such a generator repeat after very few steps.
        s = s * 1103515245u + 12345u;
        v[i] = uint8_t((s >> 16) % uint32_t(colours));
    }
    return v;
}

// Fills in only the position, size and pixels; every other field keeps its default until the
// caller sets it. The indices run row by row from the top, w * h of them.
STestGifFrame Frame(int left, int top, int w, int h, std::vector<uint8_t> indices)
{
    STestGifFrame f;
    f.left = left, f.top = top, f.width = w, f.height = h;
    f.indices = std::move(indices);
    return f;
}

// Reads through IndexAt rather than from the raw bits, so row padding stays out of the result. The
// order is top row first, the same as the writer's input, so the two vectors compare directly,
// even for interlaced frames.
std::vector<uint8_t> Indices(const SGifFrame& f)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            out.push_back(f.IndexAt(x, y));
    return out;
}

// Pixel (x, y) (0 = top) of a composed screen as 0x00RRGGBB.
uint32_t At(const CDIBSection& screen, int x, int y)
{
    // Rows are numbered from the bottom, so y is turned over: on a screen 2 high, y = 0 reads
    // Row(1). Each pixel is four bytes in the order blue, green, red; the fourth is ignored.
    const uint8_t* p = screen.Row(screen.Height() - 1 - y) + size_t(x) * 4;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Needs no writer, so it checks the decoder independently of WriteGif. The image data 0x44 0x01
// holds three 3-bit codes, lowest bits first: 4 (clear), 0 (the pixel) and 5 (end).
TEST(GifDecoder, DecodesTheSmallestKnownFile)
{
    // A well-known 1 x 1 transparent GIF, byte for byte.
    const std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF,
                                        0, 0, 0, '!', 0xF9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                        2, 2, 0x44, 0x01, 0, ';'};
    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(bytes)) << gif.Error();
    ASSERT_EQ(gif.FrameCount(), 1);
    const SGifFrame& f = gif.Frame(0);
    EXPECT_EQ(f.IndexAt(0, 0), 0);
    EXPECT_TRUE(f.transparent);
    EXPECT_EQ(f.transparentIndex, 0);
    EXPECT_EQ(f.Palette()[0], 0xFFFFFFu);
    EXPECT_EQ(f.Palette()[1], 0u);
    EXPECT_EQ(gif.ScreenWidth(), 1);
    EXPECT_EQ(f.delay, 0);   // a single frame keeps its zero delay
}

TEST(GifDecoder, RoundTripsFramesOfManySizesAndCodeSizes)
{
    // colours must not exceed 1 << minSize, since each index has to be a literal code. It may be
    // smaller: 7 colours with size 3 leave index 7 unused.
    struct Case {
        int w, h, colours, minSize;
        bool interlaced;
    };
    // Small frames, odd sizes, every interlace pass boundary, and frames whose codes grow to 12
    // bits and fill the table (forcing clear codes).
    const Case cases[] = {{1, 1, 2, 2, false},   {3, 5, 4, 2, false},    {7, 1, 2, 2, true},
                          {5, 2, 4, 2, true},    {4, 3, 4, 2, true},     {9, 13, 16, 4, true},
                          {8, 8, 256, 8, false}, {300, 200, 256, 8, false}, {257, 61, 7, 3, true},
                          {200, 150, 2, 2, false}};
    for (const Case& c : cases) {
        STestGif g;
        g.width = c.w, g.height = c.h;
        // All entries share one colour because only indices are compared here.
        g.globalTable.assign(size_t(1) << c.minSize, 0x123456);
        STestGifFrame f = Frame(0, 0, c.w, c.h, Pattern(c.w, c.h, c.colours, c.w));
        f.minCodeSize = c.minSize;
        f.interlaced = c.interlaced;
        g.frames.push_back(f);
        CGifDecoder gif;
        ASSERT_TRUE(gif.Load(WriteGif(g))) << c.w << "x" << c.h << ": " << gif.Error();
        ASSERT_EQ(gif.FrameCount(), 1);
        EXPECT_EQ(gif.Frame(0).interlaced, c.interlaced);
        EXPECT_EQ(Indices(gif.Frame(0)), f.indices) << c.w << "x" << c.h;
        // Rows are padded to a multiple of 4 bytes, so a frame 5 wide needs a stride of at least
        // 8. The index comparison above cannot notice a wrong stride by itself.
        EXPECT_EQ(gif.Frame(0).Stride() % 4, 0);
    }
}

// In LZW, a run of one value makes the encoder send a code in the very step that defines it. With
// code size 2 the run starts 3, 6, and 6 is still undefined when the decoder reads it. It must be
// taken as the previous string plus that string's own first index, here 3, 3.
TEST(GifDecoder, LongRunsUseTheCodeNotYetInTheTable)
{
    STestGif g;
    g.width = 64, g.height = 64;
    g.globalTable = kFourColours;
    g.frames.push_back(Frame(0, 0, 64, 64, std::vector<uint8_t>(64 * 64, 3)));
    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(WriteGif(g))) << gif.Error();
    EXPECT_EQ(Indices(gif.Frame(0)), std::vector<uint8_t>(64 * 64, 3));
}

// A frame wider or taller than a page can be keeps only its first columns and rows: a few bytes
// of data may declare gigabytes of pixels. What it keeps sits where the file put it, interlaced
// or not.
TEST(GifDecoder, FramesBeyondAPageKeepOnlyWhatAPageCanShow)
{
    struct Case {
        int w, h;
        bool interlaced;
        int keptW, keptH;
    };
    const int side = kMaxGifFrameSide;
    // The first two cases pass the side limit in one direction. The third is exactly as wide as
    // allowed and is bounded by the pixel limit instead, so its expected height is the number of
    // whole rows that fit.
    const Case cases[] = {
        {side + 808, 3, true, side, 3},
        {3, side + 808, false, 3, side},
        {side, 3000, false, side, int(kMaxGifFramePixels / size_t(side))},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> indices(size_t(c.w) * size_t(c.h), 1);
        // Multiplies in size_t because these frames are large, and returns a reference so that the
        // markers below can be written through it.
        auto at = [&](int x, int y) -> uint8_t& { return indices[size_t(y) * size_t(c.w) + size_t(x)]; };
        at(0, 0) = 2;
        // Marks the last pixel that should survive. If surplus columns spilled into the next row,
        // or rows were counted wrongly, this 3 would turn up elsewhere and a 1 would be read in
        // its place.
        at(c.keptW - 1, c.keptH - 1) = 3;
        at(c.w - 1, c.h - 1) = 0;   // beyond what is kept
        STestGif g;
        g.width = c.w, g.height = c.h;
        g.globalTable = kFourColours;
        STestGifFrame f = Frame(0, 0, c.w, c.h, indices);
        f.interlaced = c.interlaced;
        g.frames.push_back(f);
        CGifDecoder gif;
        ASSERT_TRUE(gif.Load(WriteGif(g))) << c.w << "x" << c.h << ": " << gif.Error();
        const SGifFrame& frame = gif.Frame(0);
        EXPECT_EQ(frame.width, c.keptW) << c.w << "x" << c.h;
        EXPECT_EQ(frame.height, c.keptH) << c.w << "x" << c.h;
        // Padding adds at most 3 bytes to a row, so 4 per row on top of the pixel limit is a
        // sufficient bound.
        EXPECT_LE(frame.bits.size(), kMaxGifFramePixels + 4 * size_t(frame.height));
        EXPECT_EQ(frame.IndexAt(0, 0), 2);
        EXPECT_EQ(frame.IndexAt(1, 0), 1);
        EXPECT_EQ(frame.IndexAt(c.keptW - 1, c.keptH - 1), 3);
    }
}

TEST(GifDecoder, ReadsTablesControlAndExtensions)
{
    STestGif g;
    g.width = 4, g.height = 2;
    g.globalTable = kFourColours;
    g.backgroundIndex = 2;
    g.loop = 3;
    g.comment = true;
    STestGifFrame a = Frame(0, 0, 4, 2, Pattern(4, 2, 4));
    // disposal is given as it sits in the packed control byte, already shifted left by two: 8 is
    // method 2 (background) and 12 is method 3 (previous). With the transparency bit the byte
    // becomes 8 | 1, which is what control[0] is compared with below.
    a.control = true, a.delay = 7, a.disposal = 8, a.transparent = true, a.transparentIndex = 1;
    STestGifFrame b = Frame(1, 1, 2, 1, {0, 1});
    b.localTable = {0x010203, 0x040506};
    b.control = true, b.disposal = 12;
    STestGifFrame c = Frame(0, 0, 1, 1, {2});   // no control block: none carried over
    g.frames = {a, b, c};

    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(WriteGif(g))) << gif.Error();
    ASSERT_EQ(gif.FrameCount(), 3);
    EXPECT_EQ(gif.LoopCount(), 3);
    EXPECT_EQ(gif.BackgroundColour(), MakeColor(0, 0, 0xFF));
    EXPECT_EQ(gif.Frame(0).delay, 7);
    EXPECT_EQ(gif.Frame(0).disposal, kGifDisposalBackground);
    EXPECT_TRUE(gif.Frame(0).transparent);
    EXPECT_EQ(gif.Frame(0).control[0], 8 | 1);
    EXPECT_EQ(gif.Frame(1).Palette()[0], 0x010203u);   // the local table wins
    // The local table has two entries and the rest read as zero. The global table's entry 2 is
    // blue, so a 0 here also shows that the two tables are not mixed.
    EXPECT_EQ(gif.Frame(1).Palette()[2], 0u);
    EXPECT_EQ(gif.Frame(1).left, 1);
    EXPECT_EQ(gif.Frame(1).disposal, kGifDisposalPrevious);
    EXPECT_EQ(gif.Frame(1).delay, 10);               // zero delay in an animation
    EXPECT_FALSE(gif.Frame(2).hasControl);
    EXPECT_FALSE(gif.Frame(2).transparent);
    EXPECT_EQ(gif.Frame(2).Palette()[2], 0x0000FFu);
}

TEST(GifDecoder, FrameTimerPeriods)
{
    STestGif g;
    g.globalTable = kFourColours;
    for (int delay : {0, 0, 7, 250}) {
        STestGifFrame f = Frame(0, 0, 1, 1, {0});
        f.control = true;
        f.delay = delay;
        g.frames.push_back(f);
    }
    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(WriteGif(g)));
    struct Case {
        int frame, speed, period;
    };
    // The period is the delay in hundredths of a second times 10 ms, scaled by speed as a
    // percentage: 250 at 33 gives 2500 * 33 / 100 = 825. Zero delays in an animation count as 10,
    // hence 100 ms. Frame 9 does not exist and gives 0.
    for (const Case& c : {Case{0, 100, 100}, Case{1, 100, 100}, Case{2, 100, 70}, Case{2, 50, 35},
                          Case{3, 100, 2500}, Case{3, 33, 825}, Case{9, 100, 0}})
        EXPECT_EQ(gif.FramePeriodMs(c.frame, c.speed), c.period) << c.frame << " at " << c.speed;

    STestGif single;
    single.globalTable = kFourColours;
    single.frames.push_back(Frame(0, 0, 1, 1, {0}));
    // Reuses the decoder on purpose: a frame left over from the first file would give 100 here
    // instead of 10.
    ASSERT_TRUE(gif.Load(WriteGif(single)));
    EXPECT_EQ(gif.FramePeriodMs(0, 100), 10);   // delay 0 counts as 1
}

// Frames on a 4 x 1 screen (palette: 0 red, 1 green, 2 blue, 3 white; background index 2),
// composed over a black backdrop: what each tick shows.
TEST(GifDecoder, ComposesDisposalAndTransparencyAsEachPaintDoes)
{
    constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;
    struct Case {
        const char* name;
        std::vector<STestGifFrame> frames;
        std::vector<std::vector<uint32_t>> expected;
    };
    // transparentIndex is set to 3 for every frame but acts only when transparent is true. The
    // last case relies on this, since its opaque frame draws index 3 as white.
    auto frame = [](int left, int w, std::vector<uint8_t> ix, int disposal = 0, bool transparent = false) {
        STestGifFrame f = Frame(left, 0, w, 1, std::move(ix));
        f.control = true;
        f.disposal = disposal;
        f.transparent = transparent;
        f.transparentIndex = 3;
        return f;
    };
    // Disposal is again in packed form: 4 keep, 8 background, 12 previous. In the background case
    // the second frame is 1 wide at x = 2, yet the pixel cleared to blue is x = 0. In the last
    // case the third tick starts from frame 0, giving R, R, R, and then adds white at x = 3; the
    // green of frame 1 is gone.
    const Case cases[] = {
        {"opaque frames replace each other", {frame(0, 4, {0, 0, 0, 0}), frame(1, 1, {1})}, {{R, R, R, R}, {K, G, K, K}}},
        {"transparent pixels show the backdrop",
         {frame(0, 4, {0, 3, 0, 3}, 0, true)},
         {{R, K, R, K}}},
        {"keep: a later transparent frame lies over the kept one",
         {frame(0, 4, {0, 0, 0, 0}, 4), frame(2, 2, {1, 3}, 0, true)},
         {{R, R, R, R}, {R, R, G, R}}},
        {"without keep the saved background is the backdrop",
         {frame(0, 4, {0, 0, 0, 0}), frame(2, 2, {1, 3}, 0, true)},
         {{R, R, R, R}, {K, K, G, K}}},
        {"background: the next opaque frame clears its own size at the origin",
         {frame(0, 4, {0, 0, 0, 0}, 8), frame(2, 1, {1})},
         {{R, R, R, R}, {B, K, G, K}}},
        {"previous: the frame two back is drawn first",
         {frame(0, 4, {0, 0, 0, 0}), frame(0, 2, {1, 1}, 12), frame(3, 1, {3})},
         {{R, R, R, R}, {G, G, K, K}, {R, R, R, W}}},
    };
    for (const Case& c : cases) {
        STestGif g;
        g.width = 4, g.height = 1;
        g.globalTable = {R, G, B, W};
        g.backgroundIndex = 2;
        g.frames = c.frames;
        CGifDecoder gif;
        ASSERT_TRUE(gif.Load(WriteGif(g))) << c.name;
        const auto composed = gif.ComposeFrames(0, {});
        // One image is expected per frame. Stopping on a mismatch keeps expected[i] within range
        // in the loop below.
        ASSERT_EQ(composed.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < composed.size(); ++i)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(composed[i].image, x, 0), c.expected[i][size_t(x)]) << c.name << ", frame " << i << ", x " << x;
    }
}

TEST(GifDecoder, ObjectKeyColourReplacesTheFilesTransparency)
{
    STestGif g;
    g.width = 3, g.height = 1;
    g.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    STestGifFrame f = Frame(0, 0, 3, 1, {0, 1, 2});
    f.control = true, f.transparent = true, f.transparentIndex = 1;
    g.frames.push_back(f);
    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(WriteGif(g)));
    // Written as 0x00RRGGBB, the form At returns. TColor keeps red in the low byte, so the value
    // is converted before it is passed to ComposeFrames.
    const uint32_t backdrop = 0x445566;
    const TColor key = MakeColor(0xFF, 0, 0);   // red, the colour of index 0
    // The options are filled by position: honour the file's transparency, key out the key colour,
    // and the key colour itself. Keying works by colour rather than index, so index 0 disappears
    // too because it is the same red.
    struct Case {
        SGifDrawOptions options;
        std::array<uint32_t, 3> expected;
    };
    const Case cases[] = {
        {{true, false, 0}, {0xFF0000, 0x445566, 0x0000FF}},   // the file's index 1 is see-through
        {{false, true, key}, {0x445566, 0x445566, 0x0000FF}}, // index 1 recoloured to the key, both keyed out
        {{false, false, key}, {0xFF0000, 0xFF0000, 0x0000FF}},// recoloured but drawn opaque
    };
    for (const Case& c : cases) {
        const auto composed = gif.ComposeFrames(Pixel32ToColor(backdrop), c.options);
        ASSERT_EQ(composed.size(), 1u);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(composed[0].image, x, 0), c.expected[size_t(x)]) << x;
    }
}

TEST(GifDecoder, DrawsClippedAtAnOffsetIntoAView)
{
    STestGif g;
    g.width = 2, g.height = 2;
    g.globalTable = kFourColours;
    g.frames.push_back(Frame(0, 0, 2, 2, {0, 1, 2, 3}));
    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(WriteGif(g)));
    // 0x77 marks pixels that must stay untouched.
    std::vector<uint32_t> surface(3 * 3, 0x77);
    // The view points into surface, which must outlive it. The stride is 3 pixels * 4 bytes = 12.
    const SMutableBitmapView view{reinterpret_cast<uint8_t*>(surface.data()), 3, 3, 12, false};
    gif.DrawFrame(view, 2, -1, 7, {});   // frame 7 wraps to 0; only column 2, row 0 is inside
    // At offset (2, -1) the frame's pixel (0, 1), index 2, lands on (2, 0) and is blue. The mask
    // leaves the top byte out of the comparison.
    EXPECT_EQ(surface[2] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(surface[0], 0x77u);
    EXPECT_EQ(surface[5], 0x77u);
}

TEST(GifDecoder, MalformedInputFailsWithoutFrames)
{
    STestGif good;
    good.width = 5, good.height = 4;
    good.globalTable = kFourColours;
    STestGifFrame f = Frame(0, 0, 5, 4, Pattern(5, 4, 4));
    f.control = true;
    good.frames = {f, f};
    const std::vector<uint8_t> valid = WriteGif(good);

    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"bad signature", {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0}});
    // Each call alters one byte in a fresh copy, so the cases do not affect each other.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> v = valid;
        v[at] = value;
        return v;
    };
    // 13 is the signature (6) plus the screen descriptor (7), and 12 is four colours of 3 bytes.
    // That puts control at 25 and image at 33, as long as the writer puts nothing between the
    // table and the first control block. Within the image block, byte 7 is the low byte of the
    // height and byte 10 the code size.
    const size_t control = 13 + 12, image = control + 8;   // after the header, table and control block
    cases.push_back({"unknown block", changed(control, 'x')});
    cases.push_back({"code size 1", changed(image + 10, 1)});
    cases.push_back({"code size 9", changed(image + 10, 9)});
    // A frame taller than its data: the codes run out before the frame is full.
    cases.push_back({"short image data", changed(image + 7, 40)});
    // The first code after the clear code (4) names an entry that does not exist yet (7).
    std::vector<uint8_t> badCode = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 1, 0, 0x81, 0, 0};
    badCode.insert(badCode.end(), 12, 0);
    // The single data byte 0x3C gives the 3-bit codes 4 and then 7, lowest bits first. No string
    // precedes the 7, so it cannot be a code that is just being defined.
    badCode.insert(badCode.end(), {',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0x3C, 0, ';'});
    cases.push_back({"code beyond the table", badCode});
    for (const auto& [name, bytes] : cases) {
        CGifDecoder gif;
        EXPECT_FALSE(gif.Load(bytes)) << name;
        // The altered bytes leave the second frame intact, but a failed load must not expose any
        // frame.
        EXPECT_EQ(gif.FrameCount(), 0) << name;
        EXPECT_FALSE(gif.Error().empty()) << name;
    }
    // Every truncation either loads what is complete or fails; none reads past the data.
    for (size_t n = 0; n < valid.size(); ++n) {
        CGifDecoder gif;
        const std::vector<uint8_t> cut(valid.begin(), valid.begin() + long(n));
        if (gif.Load(cut)) {
            EXPECT_LE(gif.FrameCount(), 2);
        }
    }
    // Shows that the unaltered bytes load, so the failures above come from the changes made to
    // them.
    CGifDecoder gif;
    ASSERT_TRUE(gif.Load(valid));
    EXPECT_EQ(gif.FrameCount(), 2);
}

TEST(GifDecoder, CommittedSeedFilesStillLoad)
{
    // The path is a macro that the build has to define.
    const std::filesystem::path dir = QLX_GIF_SEEDS;
    int files = 0;
    // Every entry directly in the directory is treated as a GIF, so an unrelated file placed there
    // fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. Stream
        // buffer iterators copy bytes unchanged, whitespace included.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CGifDecoder gif;
        EXPECT_TRUE(gif.Load(bytes)) << entry.path() << ": " << gif.Error();
        EXPECT_GE(gif.FrameCount(), 1) << entry.path();
        ++files;
    }
    // Without this check an empty directory would pass.
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace qlx
