/*
 * Feeds byte streams built in memory to the readers of compressed blocks, pictures, JPEG data and
 * metafile records, and compares the results. Well-formed input often comes from CRecordWriter,
 * which tests writer and reader against each other; damaged or unusual input is put together value
 * by value with CArchiveWriter. The tests tell two outcomes of bad data apart: a message after
 * which reading goes on, and a message that stops the reader. A trailing int 77, Position() or
 * AtEnd() shows whether a reader took exactly its own bytes, since one byte too many or too few
 * would shift everything after it.
 */
#include "model/ArchiveBlocks.h"
#include "model/ArchiveReader.h"
#include "model/Project.h"
#include "support/JpegHeader.h"
#include "writer/ArchiveWriter.h"
#include "writer/ProjectBuilder.h"
#include "writer/ProjectWriter.h"

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// The bytes change from one to the next (0, 7, 14, 22, ...) and wrap at 256, so shifted or swapped
// pixels show up in a comparison, which a uniform fill would hide. Widening w first keeps the
// product in size_t.
std::vector<uint8_t> Gradient(int w, int h)
{
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7 + i / 3);
    return rgb;
}

} // namespace

TEST(CompressedBlock, StoredSizes)
{
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
    const struct {
        const char* name;
        bool packed;
        std::vector<uint8_t> data;
    } cases[] = {{"empty", true, {}}, {"stored", false, payload}, {"packed", true, payload}};
    for (const auto& c : cases) {
        CArchiveWriter writer;
        CWriteOptions options;
        options.packBlocks = c.packed;
        CRecordWriter(writer, options).CompressedBlock(c.data);
        // Read back after the block: any other value means the reader did not end where the block
        // ends.
        writer.WriteInt(77);
        // An empty block is its size alone, 4 bytes, with no second length behind it. The stored
        // one has two ints before its data: 8 + 5 + 4 = 17 bytes with the trailing int. The packed
        // length depends on zlib, so only the round trip is checked for it.
        if (c.data.empty()) {
            EXPECT_EQ(writer.Bytes().size(), 4u + 4u) << c.name;
        } else if (!c.packed) {
            EXPECT_EQ(writer.Bytes().size(), 8u + c.data.size() + 4u) << c.name;
        }
        CArchiveReader reader(writer.Bytes());
        EXPECT_EQ(ReadCompressedBlock(reader, "failed"), c.data) << c.name;
        EXPECT_EQ(reader.ReadInt(), 77) << c.name;
        EXPECT_TRUE(reader.Context().messages.empty()) << c.name;
    }
}

TEST(CompressedBlock, DataThatDoesNotExpandToItsSizeIsReportedAndReadingGoesOn)
{
    const std::vector<uint8_t> payload(100, 'x');
    const std::vector<uint8_t> packed = DeflateBytes(payload);
    const struct {
        const char* name;
        int32_t size;
        std::vector<uint8_t> data;
    } cases[] = {
        {"expands to less", 200, packed},
        {"expands to more", 50, packed},
        {"not zlib", 100, std::vector<uint8_t>(20, 0xAB)},
        {"claims far more than it can hold", 0x7FFFFFFF, packed},
        {"negative size", -3, packed},
    };
    // The first int is the claimed expanded size, the second the number of bytes that follow. Only
    // the first is wrong in the zlib cases, so the reader can still step over the data by the
    // second and find the 77, even with a size of -3.
    for (const auto& c : cases) {
        CArchiveWriter writer;
        writer.WriteInt(c.size);
        writer.WriteInt(int32_t(c.data.size()));
        writer.WriteBytes(c.data);
        writer.WriteInt(77);
        CArchiveReader reader(writer.Bytes());
        ReadCompressedBlock(reader, "block failed");
        ASSERT_EQ(reader.Context().messages.size(), 1u) << c.name;
        EXPECT_EQ(reader.Context().messages[0], "block failed") << c.name;
        EXPECT_EQ(reader.ReadInt(), 77) << c.name;
        EXPECT_FALSE(reader.Failed()) << c.name;
    }
}

TEST(PagePicture, StoredForms)
{
    const std::vector<uint8_t> rgb = Gradient(10, 10);
    // One pass per stored form. Comparing the storage as well as the pixels matters, because a
    // picture read correctly but remembered under another form would be written back differently.
    for (EPictureStorage storage : {EPictureStorage::Plain, EPictureStorage::Raw, EPictureStorage::Zlib}) {
        CPicture picture{10, 10, rgb, storage, {}};
        CArchiveWriter writer;
        CWriteOptions options;
        ASSERT_TRUE(CRecordWriter(writer, options).PagePicture(picture));
        writer.WriteInt(77);
        CArchiveReader reader(writer.Bytes());
        CPicture read;
        ASSERT_TRUE(ReadPagePicture(reader, read));
        EXPECT_EQ(read.rgb, rgb);
        EXPECT_EQ(read.storage, storage);
        EXPECT_EQ(reader.ReadInt(), 77);
    }
}

TEST(PagePicture, ZlibFormWithTheMarkerBeforeTheSize)
{
    const std::vector<uint8_t> rgb(300, 0x40);
    const std::vector<uint8_t> packed = DeflateBytes(rgb);
    CArchiveWriter writer;
    writer.WriteInt(600000);
    writer.WriteInt(10);
    writer.WriteInt(10);
    // The marker stands where a stream size is otherwise expected, and the real size follows it.
    // 4000000000 does not fit a signed 32-bit int, so it goes through WriteSize. The data expands
    // to 10 * 10 * 3 = 300 bytes.
    writer.WriteSize(4000000000u);
    writer.WriteSize(uint32_t(packed.size()));
    writer.WriteBytes(packed);
    CArchiveReader reader(writer.Bytes());
    CPicture picture;
    ASSERT_TRUE(ReadPagePicture(reader, picture));
    EXPECT_EQ(picture.width, 10);
    EXPECT_EQ(picture.height, 10);
    EXPECT_EQ(picture.rgb, rgb);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(PictureLimits, MessagesAndWhatTheyConsume)
{
    // The limit is 75000000 bytes, for a plain picture's pixels and for a stream's size. 5000 x
    // 5001 needs 75015000 and is refused; a stream of 75000001 is one byte over. The last case
    // keeps within both limits but has only 4 bytes of zlib data for 75000000 bytes of pixels, so
    // it fails to expand without stopping the reader.
    const struct {
        const char* name;
        std::vector<int64_t> ints;   // written as 32-bit values
        const char* message;
        bool stops;
        size_t consumed;
    } cases[] = {
        {"plain 5000 x 5001", {5000, 5001}, "ERROR 0: This file cannot be loaded!", true, 8},
        {"plain with a negative height", {20, -3}, "ERROR 0: This file cannot be loaded!", true, 8},
        {"page stream 75000001", {600000, 4, 4, 75000001}, "This file is corrupted", true, 16},
        {"zlib stream 75000001", {600000, 4, 4, 4000000000, 75000001}, "This file is corrupted", true, 20},
        {"zlib far larger than its stream", {600000, 5000, 5000, 4000000000, 4, 0}, "Uncompress failed", false, 24},
    };
    for (const auto& c : cases) {
        CArchiveWriter writer;
        // The cast keeps the bit pattern, so -3 is stored as 0xFFFFFFFD and reads back as -3,
        // while 4000000000 goes in unchanged.
        for (int64_t v : c.ints)
            writer.WriteSize(uint32_t(v));
        writer.WriteInt(0);
        CArchiveReader reader(writer.Bytes());
        CPicture picture;
        EXPECT_EQ(ReadPagePicture(reader, picture), !c.stops) << c.name;
        EXPECT_EQ(reader.Failed(), c.stops) << c.name;
        ASSERT_EQ(reader.Context().messages.size(), 1u) << c.name;
        EXPECT_EQ(reader.Context().messages[0], c.message) << c.name;
        // The position is compared only where reading goes on. There it is 24: five ints and the 4
        // bytes of stream, which leaves the int written after the loop unread.
        if (!c.stops) {
            EXPECT_EQ(reader.Position(), c.consumed) << c.name;
        }
    }
}

TEST(PictureLimits, TheLargestPlainPictureIsAccepted)
{
    CArchiveWriter writer;
    writer.WriteInt(5000);
    writer.WriteInt(5000);
    // Growing the buffer in place supplies the pixels behind the two ints: 5000 * 5000 * 3 =
    // 75000000 bytes, exactly the limit, which must still pass.
    writer.Bytes().resize(8 + size_t(5000) * 5000 * 3, 0x11);
    CArchiveReader reader(writer.Bytes());
    CPicture picture;
    ASSERT_TRUE(ReadObjectImage(reader, picture));
    EXPECT_EQ(picture.rgb.size(), size_t(75000000));
    EXPECT_TRUE(reader.Context().messages.empty());
}

TEST(ObjectImage, MethodFormsAndSizes)
{
    const std::vector<uint8_t> rgb = Gradient(3, 2);
    // Method 2 with width 3 and height 2: marker, width, height, method, 18 bytes.
    CArchiveWriter raw;
    ASSERT_TRUE(CRecordWriter(raw, {}).ObjectImage({3, 2, rgb, EPictureStorage::Raw, {}}));
    // Rows are not padded: 3 pixels take 9 bytes, two rows 18. Padding each row to a multiple of
    // four would give 24.
    EXPECT_EQ(raw.Bytes().size(), 4u + 4u + 4u + 4u + 18u);

    for (EPictureStorage storage : {EPictureStorage::Plain, EPictureStorage::Raw, EPictureStorage::Zlib}) {
        CArchiveWriter writer;
        ASSERT_TRUE(CRecordWriter(writer, {}).ObjectImage({3, 2, rgb, storage, {}}));
        CArchiveReader reader(writer.Bytes());
        CPicture picture;
        ASSERT_TRUE(ReadObjectImage(reader, picture));
        EXPECT_EQ(picture.rgb, rgb);
        EXPECT_EQ(picture.storage, storage);
        EXPECT_TRUE(reader.AtEnd());
    }
}

// ReadImageBody starts at the method number, with width and height handed in by the caller. For a
// method it does not know it can't tell how much data follows, so it takes only those 4 bytes,
// leaves 12345 unread and returns false.
TEST(ImageBody, UnknownMethodStopsAfterItsFourBytes)
{
    CArchiveWriter writer;
    writer.WriteInt(3);
    writer.WriteInt(12345);
    CArchiveReader reader(writer.Bytes());
    CPicture picture;
    EXPECT_FALSE(ReadImageBody(reader, 2, 2, picture));
    EXPECT_EQ(reader.Position(), 4u);
    ASSERT_EQ(reader.Context().messages.size(), 1u);
    EXPECT_EQ(reader.Context().messages[0], "Error 1001: Corrupted file");
}

TEST(ImageBody, JpegReplacesTheStoredSize)
{
    CPicture source = SolidPicture(16, 8, 0x3366CC, EPictureStorage::Jpeg);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(source, 95, jpeg));
    CArchiveWriter writer;
    writer.WriteInt(1);
    writer.WriteSize(uint32_t(jpeg.size()));
    writer.WriteBytes(jpeg);
    CArchiveReader reader(writer.Bytes());
    CPicture picture;
    // The caller passes 1 x 1, but the frame in the JPEG header decides, so the result is 16 x 8
    // and the pixel buffer fits that size.
    ASSERT_TRUE(ReadImageBody(reader, 1, 1, picture));
    EXPECT_EQ(picture.width, 16);
    EXPECT_EQ(picture.height, 8);
    ASSERT_EQ(picture.rgb.size(), 16u * 8u * 3u);
    // The colour's low byte is red: 0x3366CC gives 0xCC, 0x66, 0x33 in the buffer. JPEG is lossy,
    // hence the tolerance of 4.
    EXPECT_NEAR(picture.rgb[0], 0xCC, 4);
    EXPECT_NEAR(picture.rgb[1], 0x66, 4);
    EXPECT_NEAR(picture.rgb[2], 0x33, 4);
    EXPECT_EQ(picture.storage, EPictureStorage::Jpeg);
    EXPECT_TRUE(picture.storedJpeg.empty());   // only kept when asked
}

TEST(ImageBody, BrokenJpegLeavesNoPictureAndReadingGoesOn)
{
    CArchiveWriter writer;
    writer.WriteInt(1);
    writer.WriteSize(12);
    writer.WriteBytes(std::vector<uint8_t>(12, 0x5A));
    writer.WriteInt(77);
    CArchiveReader reader(writer.Bytes());
    CPicture picture;
    // True here means that the reader can go on, not that there is a picture; callers have to ask
    // Empty() for that. The size in front of the stream lets the reader pass the bad data.
    EXPECT_TRUE(ReadImageBody(reader, 4, 4, picture));
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(reader.ReadInt(), 77);
    ASSERT_EQ(reader.Context().messages.size(), 1u);
    EXPECT_EQ(reader.Context().messages[0], "Uncompress failed");
}

TEST(Jpeg, AHeaderClaimingAFrameItsStreamCannotFillIsRefused)
{
    // 4000 x 4000 is within the picture limit, but not from a stream of a few hundred bytes.
    CPicture source = SolidPicture(8, 8, 0x808080);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(source, 90, jpeg));
    // 4000 * 4000 * 3 = 48000000 bytes is under 75000000, so the size limit alone would let this
    // through; the refusal has to weigh the frame against the length of the stream. The 2000 x
    // 2000 stream below keeps that check from becoming too strict, since uniform frames compress
    // very well.
    ASSERT_TRUE(test::SetJpegFrameSize(jpeg, 4000, 4000));
    CPicture picture;
    EXPECT_FALSE(DecodeJpeg(jpeg, picture));
    EXPECT_TRUE(picture.rgb.empty());
    // A real stream of a uniform frame that size decodes.
    std::vector<uint8_t> large;
    ASSERT_TRUE(EncodeJpeg(SolidPicture(2000, 2000, 0x808080), 75, large));
    EXPECT_TRUE(DecodeJpeg(large, picture));
    EXPECT_EQ(picture.width, 2000);
}

TEST(Jpeg, AHeaderClaimingAHugeFrameIsRefusedBeforeDecoding)
{
    CPicture source = SolidPicture(8, 8, 0xFFFFFF);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(source, 90, jpeg));
    // 65000 still fits the 16-bit fields of a JPEG header, but the frame would take 65000 * 65000
    // * 3 = 12675000000 bytes, more than 32 bits can count.
    ASSERT_TRUE(test::SetJpegFrameSize(jpeg, 65000, 65000));
    CPicture picture;
    EXPECT_FALSE(DecodeJpeg(jpeg, picture));
    EXPECT_TRUE(picture.rgb.empty());
}

TEST(MetafileRecord, KeepsHeaderAndBits)
{
    CArchiveWriter writer;
    // The fields are little-endian, and the bounds are signed: F6 FF is 0xFFF6, which is -10, and
    // A0 05 is 0x05A0, which is 1440. Bytes not set stay zero.
    std::vector<uint8_t> header(24);
    header[0] = 0xD7; header[1] = 0xCD; header[2] = 0xC6; header[3] = 0x9A;
    header[6] = 0xF6; header[7] = 0xFF;   // left -10
    header[10] = 100;                     // right 100
    header[14] = 0xA0; header[15] = 0x05; // 1440 units per inch
    writer.WriteBytes(header);
    writer.WriteInt(3);
    writer.WriteBytes(std::vector<uint8_t>{1, 2, 3});
    writer.WriteBytes(header);
    writer.WriteInt(0);
    CArchiveReader reader(writer.Bytes());
    std::optional<CMetafilePicture> first = ReadMetafileRecord(reader);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Key(), 0x9AC6CDD7u);
    EXPECT_EQ(first->BoundsLeft(), -10);
    EXPECT_EQ(first->BoundsRight(), 100);
    EXPECT_EQ(first->UnitsPerInch(), 1440);
    EXPECT_EQ(first->bits, (std::vector<uint8_t>{1, 2, 3}));
    // A record with a length of 0 yields no picture, yet its header and length are consumed, as
    // AtEnd() shows next.
    EXPECT_FALSE(ReadMetafileRecord(reader).has_value());
    EXPECT_TRUE(reader.AtEnd());
}

// Only a JPEG stream that decodes takes its frame from the load's budget, and a load that checks
// pictures without decoding them cannot tell which do: where that decides whether a later buffer
// fits, it stops undecided instead of guessing; everywhere else it decides as the full load does.
TEST(PictureLimits, CheckedJpegFramesAreAnUnsurePartOfTheBudget)
{
    constexpr int64_t kFrame = 16 * 16 * 3, kRaw = 8 * 8 * 3;
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodeJpeg(SolidPicture(16, 16, 0x336699), 90, good));
    // The same stream with a second frame header where its end marker stood: its header reads,
    // its decode fails.
    std::vector<uint8_t> broken(good.begin(), good.end() - 2);
    for (uint8_t b : {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00})
        broken.push_back(b);
    CPicture scratch;
    ASSERT_FALSE(DecodeJpeg(broken, scratch));
    ASSERT_EQ(JpegFrameBytes(broken), kFrame);
    ASSERT_EQ(JpegFrameBytes(good), kFrame);

    // A JPEG object image, then a raw one.
    auto outcome = [&](const std::vector<uint8_t>& jpeg, int64_t budget, bool build) {
        CArchiveWriter writer;
        writer.WriteInt(1);
        writer.WriteSize(uint32_t(jpeg.size()));
        writer.WriteBytes(jpeg);
        writer.WriteInt(2);
        writer.WriteBytes(std::vector<uint8_t>(size_t(kRaw), 0x40));
        CLoadOptions options;
        options.buildPictures = build;
        CReadContext context;
        context.options = &options;
        context.expansionLeft = budget;
        CArchiveReader reader(writer.Bytes(), context);
        CPicture first, second;
        ReadImageBody(reader, 16, 16, first) && ReadImageBody(reader, 8, 8, second);
        return context.undecided ? std::string("undecided") : context.failed ? context.failure : std::string("reads");
    };
    const std::string kOutOfMemory(kMsgOutOfMemory);
    // The frame takes 768 bytes and the raw image 192. With 959, a decoded JPEG leaves 191, one
    // too few, while a broken one takes nothing and the raw image fits. With 767 the frame itself
    // does not fit and takes nothing, so both streams read. With 191 the raw image fails whatever
    // the JPEG does.
    const struct {
        const char* name;
        int64_t budget;
        std::string good, broken, checked;
    } cases[] = {
        {"room for both", kFrame + kRaw, "reads", "reads", "reads"},
        {"room for the raw one only once the JPEG takes none", kFrame + kRaw - 1, kOutOfMemory, "reads", "undecided"},
        {"the frame beyond the budget, the raw one within it", kFrame - 1, "reads", "reads", "reads"},
        {"room for neither", kRaw - 1, kOutOfMemory, kOutOfMemory, kOutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(good, c.budget, true), c.good);
        EXPECT_EQ(outcome(broken, c.budget, true), c.broken);
        // Without decoding, both streams look alike, as both headers give 768 bytes, so they share
        // one expected result.
        EXPECT_EQ(outcome(good, c.budget, false), c.checked);
        EXPECT_EQ(outcome(broken, c.budget, false), c.checked);
    }
}
