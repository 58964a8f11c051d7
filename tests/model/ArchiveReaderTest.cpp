/*
 * Tests the primitive reads of CArchiveReader and the conversion between Windows-1252 and UTF-8.
 * Hand-written bytes fix the stored format itself, which a round trip through CArchiveWriter alone
 * would not do. Reading past the end puts the reader into a failed state that lasts: later reads
 * give zero and add no message, so the first message is kept.
 */
#include "model/ArchiveReader.h"
#include "model/Project.h"
#include "writer/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qlx;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// consumed counts the prefix as well as the characters, so a wrong prefix length is caught even if
// the text matches.
struct StringCase {
    const char* name;
    std::vector<uint8_t> stored;
    std::string expected;
    size_t consumed;
};

} // namespace

TEST(ArchiveReader, StringPrefixes)
{
    // A length byte of 0xFF announces a 16-bit length, here 0x012C = 300. If that is 0xFFFF, a
    // 32-bit length follows, here 0x00011170 = 70000. A 16-bit value of 0xFFFE instead marks wide
    // characters, and the length starts over after it: the wide case has 3 characters in 6 bytes
    // behind a 4-byte prefix, 10 in all.
    std::vector<uint8_t> long300 = Bytes({0xFF, 0x2C, 0x01});
    long300.resize(3 + 300, 'a');
    std::vector<uint8_t> long70000 = Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00});
    long70000.resize(7 + 70000, 'b');
    const StringCase cases[] = {
        {"empty", Bytes({0x00}), "", 1},
        {"short", Bytes({0x03, 'a', 'b', 'c'}), "abc", 4},
        {"300 characters", long300, std::string(300, 'a'), 303},
        {"70000 characters", long70000, std::string(70000, 'b'), 70007},
        {"32-bit length 0", Bytes({0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'x'}), "", 7},
        {"wide", Bytes({0xFF, 0xFE, 0xFF, 0x03, 'H', 0, 0xE9, 0, 0xAC, 0x20}), "H\xE9\x80", 10},
        {"wide outside the code page", Bytes({0xFF, 0xFE, 0xFF, 0x01, 0x3A, 0x04}), "?", 6},
    };
    for (const StringCase& c : cases) {
        CArchiveReader reader(c.stored);
        EXPECT_EQ(reader.ReadString(), c.expected) << c.name;
        EXPECT_FALSE(reader.Failed()) << c.name;
        EXPECT_EQ(reader.Position(), c.consumed) << c.name;
    }
}

TEST(ArchiveReader, ReadsPastTheEndFailOnceAndStaySticky)
{
    const struct {
        const char* name;
        std::vector<uint8_t> stored;
        void (*read)(CArchiveReader&);
    } cases[] = {
        {"int", Bytes({1, 2, 3}), [](CArchiveReader& r) { r.ReadInt(); }},
        {"real", Bytes({1, 2, 3, 4, 5, 6, 7}), [](CArchiveReader& r) { r.ReadReal(); }},
        {"byte", {}, [](CArchiveReader& r) { r.ReadByte(); }},
        {"string characters", Bytes({5, 'a', 'b'}), [](CArchiveReader& r) { r.ReadString(); }},
        {"string length", Bytes({0xFF, 0x01}), [](CArchiveReader& r) { r.ReadString(); }},
        {"huge string length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), [](CArchiveReader& r) { r.ReadString(); }},
        {"two wide markers", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0}), [](CArchiveReader& r) { r.ReadString(); }},
    };
    // A length too large for the data and a second wide marker end in the same message as a plain
    // short read, so callers have one failure to handle.
    for (const auto& c : cases) {
        CArchiveReader reader(c.stored);
        c.read(reader);
        EXPECT_TRUE(reader.Failed()) << c.name;
        ASSERT_EQ(reader.Context().messages.size(), 1u) << c.name;
        EXPECT_EQ(reader.Context().messages[0], kMsgEndOfData) << c.name;
        // Later reads yield nothing and add no message.
        EXPECT_EQ(reader.ReadInt(), 0) << c.name;
        EXPECT_EQ(reader.Context().messages.size(), 1u) << c.name;
    }
}

TEST(ArchiveReader, BytesPastTheEndStopAtTheEndThenTheNextReadFails)
{
    const std::vector<uint8_t> data = Bytes({1, 2, 3});
    CArchiveReader reader(data);
    uint8_t out[5] = {9, 9, 9, 9, 9};
    // Unlike the other reads, a short ReadBytes is not a failure: it returns the count it got, 3
    // of 5, and clears the rest, so the 9 in out[3] becomes 0.
    EXPECT_EQ(reader.ReadBytes(out, 5), 3u);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0);
    EXPECT_TRUE(reader.AtEnd());
    reader.ReadByte();
    EXPECT_TRUE(reader.Failed());
}

TEST(ArchiveReader, PrimitivesAreLittleEndian)
{
    CArchiveWriter writer;
    writer.WriteInt(-2);
    writer.WriteReal(2.5);
    writer.WriteRect({1, -2, 3, 4});
    writer.WriteByte(0x07);
    CArchiveReader reader(writer.Bytes());
    EXPECT_EQ(reader.ReadInt(), -2);
    EXPECT_EQ(reader.ReadReal(), 2.5);
    EXPECT_EQ(reader.ReadRect(), (CRect{1, -2, 3, 4}));
    EXPECT_TRUE(reader.ReadByteFlag());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(writer.Bytes()[0], 0xFE);
    EXPECT_EQ(writer.Bytes()[3], 0xFF);
}

TEST(ArchiveReader, CountsThatTheDataCannotHoldFailAtOnce)
{
    const std::vector<uint8_t> data(100, 0);
    CArchiveReader reader(data);
    // A count is checked against the bytes left before anything is read: 12 * 8 = 96 fits in 100,
    // 13 * 8 = 104 does not. A negative count passes, so loops over it must cope with that.
    EXPECT_TRUE(reader.CheckCount(12, 8));
    EXPECT_TRUE(reader.CheckCount(-5, 8));
    EXPECT_FALSE(reader.CheckCount(13, 8));
    EXPECT_TRUE(reader.Failed());
    // A new reader is needed because the first has already failed. This product is about 2 to the
    // 51st and would overflow 32-bit arithmetic.
    CArchiveReader huge(data);
    EXPECT_FALSE(huge.CheckCount(INT64_C(0x7FFFFFFF), 1u << 20));
}

TEST(CodePage, Windows1252RoundTripsEveryByteThroughUtf8)
{
    std::string all;
    // Five byte values, such as 0x81, have no character in Windows-1252; they too must survive the
    // way to UTF-8 and back.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::string back;
    ASSERT_TRUE(Utf8ToWindows1252(Windows1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC");
    std::string out;
    EXPECT_FALSE(Utf8ToWindows1252("\xD0\x96", out));   // Cyrillic has no byte
    EXPECT_FALSE(Utf8ToWindows1252("\xE2\x82", out));   // cut sequence
}
