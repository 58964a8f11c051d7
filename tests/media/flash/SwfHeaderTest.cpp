// The movie header: the frame, version and frame count of plain and compressed movies, signed
// fields up to 31 bits, and every way a file can fail to give a header.

#include "media/flash/SwfHeader.h"

#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

using test::CSwfWriter;

TEST(SwfHeaderTest, ReadsPlainAndCompressedMovies)
{
    CSwfWriter movie;
    movie.version = 9;
    movie.xMin = 0;
    movie.xMax = 550 * 20;
    movie.yMin = 0;
    movie.yMax = 400 * 20 + 19;   // 400.95 pixels: the pixel count is cut toward zero
    // The rate is fixed point with 8 fraction bits, so 24 frames a second is 24 << 8 = 6144. The
    // header keeps this raw form.
    movie.frameRate = 24 << 8;
    movie.frameCount = 37;
    movie.Background(0x336699).GetUrl("FSCommand:qlx", "x = 1").ShowFrame();
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const std::vector<uint8_t> file = movie.Build(compressed);
        const std::optional<SSwfHeader> header = ReadSwfHeader(file);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->compressed, compressed);
        EXPECT_EQ(header->version, 9);
        // The length field states the size of the unpacked movie, so the compressed file must
        // report the plain build's size and not its own.
        EXPECT_EQ(header->fileLength, movie.Build(false).size());
        EXPECT_EQ(header->WidthPixels(), 550);
        EXPECT_EQ(header->HeightPixels(), 400);
        EXPECT_EQ(header->frameRate, 24 << 8);
        EXPECT_EQ(header->frameCount, 37);
    }
}

TEST(SwfHeaderTest, FieldsAreSignedAndUpTo31Bits)
{
    CSwfWriter movie;
    movie.fieldBits = 31;
    // A signed 31-bit field runs from -(2^30) to 2^30 - 1. The two ends lie 2^31 - 1 twips apart,
    // just inside 32 bits, which gives 107374182 whole pixels.
    movie.xMin = -(1 << 30);
    movie.xMax = (1 << 30) - 1;
    movie.yMin = -20;
    movie.yMax = 0;
    const std::optional<SSwfHeader> header = ReadSwfHeader(movie.Build());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->xMin, -(1 << 30));
    EXPECT_EQ(header->xMax, (1 << 30) - 1);
    EXPECT_EQ(header->yMin, -20);
    EXPECT_EQ(header->WidthPixels(), int32_t(((int64_t(1) << 31) - 1) / 20));
    EXPECT_EQ(header->HeightPixels(), 1);
}

TEST(SwfHeaderTest, ZeroWidthFieldsGiveAnEmptyFrame)
{
    // The top five bits of the ninth byte give the field width. Zero means that the four fields
    // take no bits, so the frame ends within that byte and nothing follows it.
    const std::vector<uint8_t> file = {'F', 'W', 'S', 5, 9, 0, 0, 0, 0x00};
    const std::optional<SSwfHeader> header = ReadSwfHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->WidthPixels(), 0);
    EXPECT_EQ(header->frameCount, 0) << "the file ends before frame rate and count";
}

// Overwrites the announced length in bytes 4 to 7, low byte first: 12 becomes 0C 00 00 00. The
// file comes in by value, so the caller's copy stays intact.
std::vector<uint8_t> WithLength(std::vector<uint8_t> file, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        file[size_t(4 + i)] = uint8_t(length >> (8 * i));
    return file;
}

TEST(SwfHeaderTest, DamagedFilesGiveNoHeader)
{
    CSwfWriter movie;
    movie.Background(0xFFFFFF).ShowFrame();
    const std::vector<uint8_t> plain = movie.Build(false);
    const std::vector<uint8_t> packed = movie.Build(true);
    std::vector<uint8_t> truncatedStream(packed.begin(), packed.end() - 6);
    // The 8 fixed bytes are never compressed, so they stay valid and only the body after them is
    // bad.
    std::vector<uint8_t> garbageBody(packed.begin(), packed.begin() + 8);
    garbageBody.insert(garbageBody.end(), {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    // 0xF8 starts with five set bits, so the fields are 31 bits wide. The frame needs 5 + 4 * 31 =
    // 129 bits, or 17 bytes, and only 3 are there.
    std::vector<uint8_t> wideButShort = {'F', 'W', 'S', 6, 30, 0, 0, 0, 0xF8, 0xFF, 0xFF};
    std::vector<uint8_t> lzma = plain;
    // Only the signature differs from a readable plain movie, so the refusal must come from that
    // byte.
    lzma[0] = 'Z';

    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"shorter than the fixed header", {'F', 'W', 'S', 6, 0, 0, 0}},
        {"another signature", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
        {"an LZMA movie", lzma},
        {"31-bit fields cut off", wideButShort},
        {"a body that does not inflate", garbageBody},
        {"a compressed stream cut off", truncatedStream},
        {"more inflated bytes than announced", WithLength(packed, 12)},
        {"a negative announced length", WithLength(packed, 0x80000000u)},
        {"a huge announced length", WithLength(packed, 0xFFFFFFFFu)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadSwfHeader(c.file)) << c.name;
    // A plain movie's length is not needed to read its header.
    EXPECT_TRUE(ReadSwfHeader(WithLength(plain, 0xFFFFFFFFu)));
}

} // namespace
} // namespace qlx
