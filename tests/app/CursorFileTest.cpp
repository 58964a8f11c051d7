/*
 * Builds small cursor files byte by byte in memory and checks what DecodeCursorFile makes of them.
 * CursorFile wraps one image in the directory, and Dib makes that image as a bitmap; the PNG test
 * lets Qt encode it instead. The tests cover the mask, the alpha channel, the hot spot and damaged
 * input, for which the decoder must return nothing.
 */
#include "app/CursorFile.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Low byte first, as the format wants it: 0x1234 is stored as 34 12. Higher bits are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A cursor file holding one image, with its hot spot.
std::vector<uint8_t> CursorFile(const std::vector<uint8_t>& image, int width, int height, int hotX, int hotY)
{
    std::vector<uint8_t> file;
    Put16(file, 0);
    // The type that marks a cursor; the damaged-file test overwrites this field at offset 2.
    Put16(file, 2);
    Put16(file, 1);
    file.push_back(uint8_t(width));
    file.push_back(uint8_t(height));
    file.push_back(0);
    file.push_back(0);
    Put16(file, uint32_t(hotX));
    Put16(file, uint32_t(hotY));
    Put32(file, uint32_t(image.size()));
    // The image starts right behind the 6 bytes of the header and the 16 of its one directory
    // entry.
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// A 2 x 2 device-independent bitmap of `bits` per pixel (1 or 32), rows given top to bottom.
std::vector<uint8_t> Dib(int bits, const std::vector<uint32_t>& xorRowsTopDown, const std::vector<uint8_t>& andRowsTopDown)
{
    std::vector<uint8_t> d;
    Put32(d, 40);
    Put32(d, 2);
    Put32(d, 4);   // twice the height: image and mask
    Put16(d, 1);
    Put16(d, uint32_t(bits));
    // Six empty fields of four bytes fill the header up to the 40 bytes it announces.
    for (int i = 0; i < 6; ++i)
        Put32(d, 0);
    if (bits == 1) {
        Put32(d, 0x000000);   // index 0 black
        Put32(d, 0xFFFFFF);   // index 1 white
        // Bitmaps store the bottom row first, so row 1 is written before row 0, here and in the
        // loops below.
        for (int row = 1; row >= 0; --row)
            Put32(d, xorRowsTopDown[size_t(row)]);   // one byte of bits, padded to four
    } else {
        for (int row = 1; row >= 0; --row) {
            Put32(d, xorRowsTopDown[size_t(row) * 2]);
            Put32(d, xorRowsTopDown[size_t(row) * 2 + 1]);
        }
    }
    // The mask follows the colours with one bit per pixel whatever their depth, each row again
    // padded to four bytes.
    for (int row = 1; row >= 0; --row)
        Put32(d, andRowsTopDown[size_t(row)]);
    return d;
}

TEST(CursorFile, MonochromeCursorUsesItsMaskForTransparency)
{
    // Row 0: white, black; row 1: black, white. The mask hides the top-right pixel.
    std::vector<uint8_t> image = Dib(1, {0x80, 0x40}, {0x40, 0x00});
    auto cursor = DecodeCursorFile(CursorFile(image, 2, 2, 1, 0));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotX, 1);
    EXPECT_EQ(cursor->hotY, 0);
    ASSERT_EQ(cursor->frames.size(), 1u);
    const SCursorFrame& f = cursor->frames[0];
    ASSERT_EQ(f.width, 2);
    ASSERT_EQ(f.height, 2);
    // The highest bit is the leftmost pixel: 0x80 is binary 10, white then black. The mask's 0x40
    // is binary 01 and clears the second pixel to zero; the others become opaque.
    EXPECT_EQ(f.argb, (std::vector<uint32_t>{0xFFFFFFFF, 0x00000000, 0xFF000000, 0xFFFFFFFF}));
}

TEST(CursorFile, ThirtyTwoBitCursorKeepsItsAlpha)
{
    // The mask is all zero and hides nothing, so the half-transparent 0x80 and the fully
    // transparent pixel can only come from the image's own alpha.
    std::vector<uint8_t> image = Dib(32, {0x80FF0000, 0xFF00FF00, 0x00000000, 0xFF0000FF}, {0, 0});
    auto cursor = DecodeCursorFile(CursorFile(image, 2, 2, 0, 0));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->frames[0].argb, (std::vector<uint32_t>{0x80FF0000, 0xFF00FF00, 0x00000000, 0xFF0000FF}));
}

TEST(CursorFile, PngImage)
{
    QImage png(3, 2, QImage::Format_ARGB32);
    png.fill(0xFF123456);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png.save(&buffer, "PNG"));
    auto cursor = DecodeCursorFile(CursorFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), 3, 2, 9, 9));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->frames[0].width, 3);
    // Index 5 is the last of the 3 x 2 pixels, so the whole image must have been decoded.
    EXPECT_EQ(cursor->frames[0].argb[5], 0xFF123456u);
    // The file says 9, but the last column of an image 3 pixels wide is 2.
    EXPECT_EQ(cursor->hotX, 2) << "a hot spot outside the image is kept inside it";
}

TEST(CursorFile, DamagedFilesGiveNothing)
{
    const std::vector<uint8_t> good = CursorFile(Dib(1, {0x80, 0x40}, {0x40, 0x00}), 2, 2, 0, 0);
    // Changes one byte in a copy, so each case differs from the valid file in one place only.
    auto damaged = [&](std::size_t at, uint8_t value) {
        std::vector<uint8_t> file = good;
        file[at] = value;
        return file;
    };
    // The mask takes the last 8 bytes; without 6 of them the colours are complete but the mask is
    // not.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
    // The offsets add up field positions: 6 + 12 + 1 is the second byte of the entry's image
    // offset, which turns 22 into 0x7F16, or 32534, in a file of 86 bytes. From 22 on they lie in
    // the bitmap header, where byte 5 turns the width 2 into 32514.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"wrong type", damaged(2, 7)},
        {"no images", damaged(4, 0)},
        {"offset past the end", damaged(6 + 12 + 1, 0x7F)},
        {"image cut short", truncated},
        {"huge width", damaged(22 + 5, 0x7F)},
        {"unknown bit count", damaged(22 + 14, 3)},
    };
    for (const auto& [name, file] : cases)
        EXPECT_FALSE(DecodeCursorFile(file)) << name;
}

} // namespace
} // namespace qlx
