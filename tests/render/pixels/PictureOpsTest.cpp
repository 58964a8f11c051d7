/*
 * Checks picture arithmetic to the byte and the decoding of picture files that are built in
 * memory. Blending, resampling and rotation work on flat pictures, some with a single marked
 * pixel, so the expected value can be worked out by hand. The bitmap tests take 24-bit files from
 * the test support and the other depths from the local helper Bmp, then damage a good file in
 * several ways. A decoder that fails must also leave its output picture empty.
 */
#include "model/ArchiveBlocks.h"
#include "render/formats/PictureFiles.h"
#include "render/pixels/PictureOps.h"

#include "support/RenderTestUtil.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

namespace qlx {
namespace {

using test::PixelOf;
using test::Solid;

TEST(Blend, OpacityKeyColourAndClamping)
{
    // At 0.5 the red byte is 8 + 50 = 58. At 0.3 with a white picture it is 11.2 + 76.5 = 87.7,
    // which is cut to 87 and not rounded to 88.
    const TColor back = MakeColor(16, 32, 48);
    const TColor pic = MakeColor(100, 100, 100);
    struct SCase {
        double opacity;
        bool keyed;
        TColor picture, expected;
    } cases[] = {
        {0.0, false, pic, back},
        {1.0, false, pic, pic},
        {0.5, false, pic, MakeColor(58, 66, 74)},
        {0.3, false, 0xFFFFFF, MakeColor(87, 98, 110)},   // (1 - A) background + A picture, truncated
        {1.5, false, pic, pic},                            // clamped to 1
        {-2.0, false, pic, back},                          // clamped to 0
        {1.0, true, 0x00FF00, back},                       // the key stays see-through
        {0.5, true, 0x00FF00, back},
    };
    for (const SCase& c : cases) {
        const CPicture picture = Solid(1, 1, c.picture);
        // BlendOpacity reads the ground from this buffer and writes the result into it, so each
        // case needs a new one.
        CPicture background = Solid(1, 1, back);
        BlendOpacity(background.rgb.data(), picture, nullptr, c.opacity, c.keyed, 0x00FF00);
        EXPECT_EQ(PixelOf(background, 0, 0), c.expected) << c.opacity << " " << c.keyed;
    }
}

// Every pair of byte values, for opacities whose products are not whole numbers: each byte is
// exactly the truncated (1 - A) x background + A x picture of doubles.
TEST(Blend, EveryBytePairFollowsTheFormula)
{
    CPicture picture, background;
    picture.width = background.width = 256;
    picture.height = background.height = 256;
    picture.rgb.resize(256 * 256 * 3);
    // Row p and column b of the 256 x 256 picture stand for one pair of bytes, so a single call
    // blends all 65536 pairs.
    for (int p = 0; p < 256; ++p)
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < 3; ++c)
                picture.rgb[(size_t(p) * 256 + size_t(b)) * 3 + size_t(c)] = uint8_t(p);
    for (const double a : {0.6, 1.0 / 3, 0.999, 0.0001}) {
        // The previous opacity has overwritten the buffer, so it is filled again before each
        // blend.
        background.rgb.resize(picture.rgb.size());
        for (int p = 0; p < 256; ++p)
            for (int b = 0; b < 256; ++b)
                for (int c = 0; c < 3; ++c)
                    background.rgb[(size_t(p) * 256 + size_t(b)) * 3 + size_t(c)] = uint8_t(b);
        BlendOpacity(background.rgb.data(), picture, nullptr, a, false, 0);
        for (int p = 0; p < 256; ++p)
            for (int b = 0; b < 256; ++b) {
                // The order of the operations matters: a form that is equal on paper, such as b +
                // a * (p - b), can round differently, and the truncation turns that into a whole
                // step. With a = 0.0001, b = 255 and p = 0 the sum is 254.97, which gives 254.
                const uint8_t expected = uint8_t((1.0 - a) * b + a * p);
                ASSERT_EQ(background.rgb[(size_t(p) * 256 + size_t(b)) * 3 + 1], expected) << a << " " << p << " " << b;
            }
    }
}

TEST(Blend, SmallMasksAreTiledFromThePictureCorner)
{
    CPicture mask = Solid(2, 2, 0x0000FF);   // red 255 ...
    test::SetPixel(mask, 1, 0, 0);            // ... and 0, alternating
    test::SetPixel(mask, 0, 1, 0);
    const CPicture picture = Solid(4, 4, 0xFFFFFF);
    CPicture background = Solid(4, 4, 0);
    BlendOpacity(background.rgb.data(), picture, &mask, 1.0, false, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelOf(background, x, y), (x + y) % 2 == 0 ? 0xFFFFFFu : 0u) << x << "," << y;

    // Blending only a part keeps the mask where the whole picture would have it.
    CPicture part = Solid(2, 2, 0);
    // This form takes a destination as large as the part, not as the picture: 2 x 2 pixels, the
    // first of which stands for picture pixel (1, 1).
    BlendOpacity(part.rgb.data(), picture, SRect{1, 1, 3, 3}, &mask, 1.0, false, 0);
    EXPECT_EQ(PixelOf(part, 0, 0), 0xFFFFFFu);   // picture (1, 1)
    EXPECT_EQ(PixelOf(part, 1, 0), 0u);          // picture (2, 1)
}

TEST(Resample, KeepsFlatColoursAndAveragesWhenShrinking)
{
    // The sizes mix growing and shrinking: 5 x 4 to 7 x 3 does both at once. A flat colour
    // survives only if the weights for each output pixel add up to one.
    for (SSize size : {SSize{7, 3}, SSize{40, 1}, SSize{1, 1}, SSize{13, 17}}) {
        const CPicture out = Resample(Solid(5, 4, 0x336699), size.cx, size.cy);
        ASSERT_EQ(out.width, size.cx);
        ASSERT_EQ(out.height, size.cy);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(PixelOf(out, x, y), 0x336699u);
    }
    CPicture checker = Solid(8, 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2)
                test::SetPixel(checker, x, y, 0xFFFFFF);
    // Each output pixel stands for a 4 x 4 block that is half black and half white, so the mean is
    // 127.5. Picking a single source pixel would give 0 or 255.
    const CPicture grey = Resample(checker, 2, 2);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(grey.rgb[size_t(k) * 3], 127, 3);
    // An empty source or a zero size gives an empty picture.
    EXPECT_TRUE(Resample(CPicture{}, 4, 4).Empty());
    EXPECT_TRUE(Resample(checker, 0, 4).Empty());
}

TEST(Rotate, SizesAndQuarterTurnsAreExact)
{
    // At 45 degrees both sides become (10 + 20) x 0.7071 = 21.2, rounded up to 22. The angles -90
    // and 450 count as 270 and 90.
    const struct {
        double angle;
        SSize size;
    } sizes[] = {{0, {10, 20}}, {90, {20, 10}}, {180, {10, 20}}, {270, {20, 10}}, {-90, {20, 10}}, {450, {20, 10}}, {45, {22, 22}}};
    for (const auto& c : sizes)
        EXPECT_EQ(RotatedSize(10, 20, c.angle), c.size) << c.angle;
    EXPECT_DOUBLE_EQ(NormaliseAngle(-90), 270);
    // A full turn comes back as 0, and an angle that is not a number also counts as 0.
    EXPECT_DOUBLE_EQ(NormaliseAngle(360), 0);
    EXPECT_DOUBLE_EQ(NormaliseAngle(std::nan("")), 0);

    // A 3 x 2 picture with a red top-left pixel: the turns are clockwise on screen.
    CPicture p = Solid(3, 2, 0);
    test::SetPixel(p, 0, 0, 0x0000FF);
    // After 90 degrees the 3 x 2 picture is 2 x 3 and its top-left pixel stands at the top right,
    // (1, 0). After 270 it stands at the bottom left, (0, 2).
    const struct {
        double angle;
        SSize size;
        SPoint red;
    } turns[] = {{90, {2, 3}, {1, 0}}, {180, {3, 2}, {2, 1}}, {270, {2, 3}, {0, 2}}};
    for (const auto& t : turns) {
        CPicture coverage;
        const CPicture r = Rotate(p, t.angle, &coverage);
        ASSERT_EQ((SSize{r.width, r.height}), t.size) << t.angle;
        EXPECT_EQ(PixelOf(r, t.red.x, t.red.y), 0x0000FFu) << t.angle;
        // A quarter turn fills the new rectangle completely, so even the corner is covered.
        EXPECT_EQ(PixelOf(coverage, 0, 0), 0xFFFFFFu) << t.angle;
    }
}

TEST(Rotate, AnOddAngleCutsTheCornersOffTheCoverage)
{
    CPicture coverage;
    const CPicture r = Rotate(Solid(20, 20, 0x00FF00), 45, &coverage);
    // 40 x 0.7071 = 28.3, rounded up to 29. The turned square touches the middle of each side, so
    // the centre (14, 14) is covered, while the corner is not and stays black in the picture.
    ASSERT_EQ(r.width, 29);
    EXPECT_EQ(PixelOf(coverage, 14, 14), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(coverage, 0, 0), 0u);
    EXPECT_EQ(PixelOf(r, 0, 0), 0u);
    EXPECT_EQ(PixelOf(r, 14, 14), 0x00FF00u);
}

TEST(PictureFiles, TheTypeComesFromTheLastFourCharacters)
{
    // The dot belongs to the four characters and case does not count. So "c.jpeg" ends in "jpeg"
    // and has no type, and "bmp" alone is too short.
    const struct {
        const char* name;
        EPictureFileType type;
    } cases[] = {{"a.jpg", EPictureFileType::Jpeg}, {"C:\\X.JPG", EPictureFileType::Jpeg}, {"b.Bmp", EPictureFileType::Bitmap},
                 {"c.jpeg", EPictureFileType::None}, {"d.png", EPictureFileType::None}, {"bmp", EPictureFileType::None},
                 {"", EPictureFileType::None}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureFileTypeOf(c.name), c.type) << c.name;
}

// A bitmap file from its parts: header fields, palette and pixel bytes.
std::vector<uint8_t> Bmp(int w, int h, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
                         const std::vector<uint8_t>& pixels)
{
    // 14 bytes of file header and 40 of information header. The palette and the pixel bytes are
    // appended behind them.
    std::vector<uint8_t> out(54);
    // Writes the lowest n bytes of v, low byte first, as the format stores its numbers.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            out[at + k] = uint8_t(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(10, uint32_t(54 + palette.size() * 4), 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, compression, 4);
    put(46, uint32_t(palette.size()), 4);
    for (uint32_t c : palette)
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(c >> (8 * k)));
    // The pixel bytes go in as they are, so the caller supplies the padding and the row order.
    out.insert(out.end(), pixels.begin(), pixels.end());
    // Comes last because the file size is known only once the pixels are in.
    put(2, uint32_t(out.size()), 4);
    return out;
}

TEST(PictureFiles, WindowsBitmapsOfEveryDepthDecode)
{
    CPicture p = Solid(3, 2, 0x00FF00);
    test::SetPixel(p, 0, 0, 0x0000FF);
    CPicture out;
    for (bool topDown : {false, true}) {
        ASSERT_TRUE(DecodeWindowsBitmap(test::Bmp24(p, topDown), out));
        EXPECT_EQ(out.rgb, p.rgb) << topDown;
    }
    // 8 bits with a palette of red and blue (stored as B, G, R, x), bottom row first, rows padded
    // to 4 bytes.
    ASSERT_TRUE(DecodeWindowsBitmap(Bmp(2, 2, 8, 0, {0xFF0000u, 0x0000FFu}, {1, 0, 0, 0, 0, 1, 0, 0}), out));
    EXPECT_EQ(PixelOf(out, 0, 1), MakeColor(0, 0, 255));   // bottom row, first pixel: index 1
    EXPECT_EQ(PixelOf(out, 0, 0), MakeColor(255, 0, 0));
    // 1 bit: the high bit is the first pixel.
    ASSERT_TRUE(DecodeWindowsBitmap(Bmp(3, 1, 1, 0, {0x000000u, 0xFFFFFFu}, {0xA0, 0, 0, 0}), out));
    // 0xA0 is 1010 0000 in binary, so the three pixels have the indices 1, 0 and 1.
    EXPECT_EQ(PixelOf(out, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(out, 1, 0), 0u);
    EXPECT_EQ(PixelOf(out, 2, 0), 0xFFFFFFu);
    // 16 bits, 5-5-5: pure red is 0x7C00.
    ASSERT_TRUE(DecodeWindowsBitmap(Bmp(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}), out));
    // The bytes 0x00, 0x7C read low byte first give 0x7C00. The full five bits, 31, must widen to
    // 255 and not to 31 x 8 = 248.
    EXPECT_EQ(PixelOf(out, 0, 0), 0x0000FFu);
    // RLE8: a run of 3 of index 1, end of line, 1 of index 0, end of bitmap.
    ASSERT_TRUE(DecodeWindowsBitmap(Bmp(3, 2, 8, 1, {0x000000u, 0xFFFFFFu}, {3, 1, 0, 0, 1, 0, 0, 1}), out));
    EXPECT_EQ(PixelOf(out, 2, 1), 0xFFFFFFu);   // first stored line is the bottom row
    EXPECT_EQ(PixelOf(out, 0, 0), 0u);
}

TEST(PictureFiles, DamagedBitmapsFailCleanly)
{
    const std::vector<uint8_t> good = test::Bmp24(Solid(4, 4, 0x123456));
    CPicture out;
    // The cuts fall before the first byte, inside the file header, inside the information header,
    // before the pixels and before the last byte. A row of 4 pixels takes 12 bytes without
    // padding, so the last byte belongs to a pixel.
    for (size_t cut : {size_t(0), size_t(10), size_t(30), size_t(54), good.size() - 1}) {
        EXPECT_FALSE(DecodeWindowsBitmap(std::span(good.data(), cut), out)) << cut;
        EXPECT_TRUE(out.Empty());
    }
    std::vector<uint8_t> huge = good;
    // The width lies low byte first at offset 18. With the top byte 0 it is 0x00FFFFFF = 16777215,
    // still positive but far more than the data holds.
    huge[18] = huge[19] = huge[20] = 0xFF;   // width about 16 million
    huge[21] = 0x00;
    EXPECT_FALSE(DecodeWindowsBitmap(huge, out));
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    EXPECT_FALSE(DecodeWindowsBitmap(magic, out));
    // RLE that claims a picture its data could never fill.
    EXPECT_FALSE(DecodeWindowsBitmap(Bmp(100000, 1000, 8, 1, {0}, {0, 1}), out));
}

TEST(PictureFiles, JpegFilesDecode)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writing JPEG depends on the Qt installation, so its absence skips the test and does not fail
    // it.
    if (!image.save(&buffer, "JPG", 95))
        GTEST_SKIP() << "no JPEG writer in this Qt";
    CPicture out;
    ASSERT_TRUE(DecodeJpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), out));
    EXPECT_EQ(out.width, 8);
    EXPECT_EQ(out.height, 6);
    // JPEG is lossy, so the colours are compared with a tolerance even at quality 95.
    EXPECT_NEAR(out.rgb[0], 200, 6);
    EXPECT_NEAR(out.rgb[1], 40, 6);
    // Starts with the JPEG marker FF D8 and goes on with nonsense. The output still holds the good
    // picture at this point, so the failed call has to empty it.
    const uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
    EXPECT_FALSE(DecodeJpeg(junk, out));
    EXPECT_TRUE(out.Empty());
}

} // namespace
} // namespace qlx
