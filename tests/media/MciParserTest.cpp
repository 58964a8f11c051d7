// The text side of MCI: splitting command strings, time values in every format, and the numeric
// reading MCICommand stores.

#include "media/MciParser.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

// The verb is lowered and the device loses its quotes but keeps its case. The remaining words keep
// theirs too, with a lowered copy at the same index in wordsLower. A tab splits words just as
// spaces do.
TEST(MciParser, SplitsVerbDeviceAndWordsWithQuotedPaths)
{
    SMciParse p = ParseMciCommand("  OPEN \"C:\\My Clips\\a b.wav\"  type WaveAudio\talias Snd ");
    ASSERT_EQ(p.error, kMciOk);
    EXPECT_EQ(p.command.verb, "open");
    EXPECT_EQ(p.command.device, "C:\\My Clips\\a b.wav");
    EXPECT_EQ(p.command.words, (std::vector<std::string>{"type", "WaveAudio", "alias", "Snd"}));
    EXPECT_EQ(p.command.wordsLower[1], "waveaudio");

    EXPECT_EQ(ParseMciCommand("").error, kMciErrMissingCommandString);
    EXPECT_EQ(ParseMciCommand("play").error, kMciErrMissingDeviceName);
    // This string is one word with no device, so the overflow error also shows that length is
    // checked before the missing name.
    EXPECT_EQ(ParseMciCommand(std::string(kMaxMciCommandLength + 1, 'a')).error, kMciErrParamOverflow);
    // An unclosed quote runs to the end.
    EXPECT_EQ(ParseMciCommand("open \"x y").command.device, "x y");
}

TEST(MciParser, NumbersAreUnsigned32BitDecimals)
{
    EXPECT_EQ(ParseMciNumber("4294967295"), 4294967295u);
    // One above the largest 32-bit value must fail instead of wrapping to 0.
    EXPECT_EQ(ParseMciNumber("4294967296"), std::nullopt);
    EXPECT_EQ(ParseMciNumber("12a"), std::nullopt);
    EXPECT_EQ(ParseMciNumber(""), std::nullopt);
    EXPECT_EQ(ParseMciSignedNumber("-12"), -12);
}

TEST(MciParser, TimesInEachFormat)
{
    // With these rates 500 ms is 22050 / 2 = 11025 samples, and 2000 ms is 2 * 44100 = 88200
    // bytes.
    SMciTimeBase base;
    base.framesPerSecond = 25;
    base.samplesPerSecond = 22050;
    base.bytesPerSecond = 44100;
    struct SCase {
        EMciTimeFormat format;
        int64_t ms;
        const char* text;
    };
    // Each row is run both ways, so its time must convert without a remainder. 65000 ms is 1
    // minute, 5 seconds and 0 frames; Tmsf puts track 1 in front.
    const SCase cases[] = {
        {EMciTimeFormat::Milliseconds, 65432, "65432"},
        {EMciTimeFormat::Frames, 1000, "25"},
        {EMciTimeFormat::Samples, 500, "11025"},
        {EMciTimeFormat::Bytes, 2000, "88200"},
        {EMciTimeFormat::Hms, 3723000, "01:02:03"},
        {EMciTimeFormat::Msf, 65000, "01:05:00"},
        {EMciTimeFormat::Tmsf, 65000, "01:01:05:00"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(FormatMciTime(c.ms, c.format, base), c.text) << MciTimeFormatName(c.format);
        EXPECT_EQ(ParseMciTime(c.text, c.format, base), c.ms) << MciTimeFormatName(c.format);
    }
    EXPECT_EQ(ParseMciTime("x", EMciTimeFormat::Milliseconds, base), std::nullopt);
    EXPECT_EQ(ParseMciTime("1:2:3:4", EMciTimeFormat::Hms, base), std::nullopt);
    EXPECT_EQ(ParseMciTime("10", EMciTimeFormat::Frames, SMciTimeBase{}), std::nullopt) << "no frame rate";
}

TEST(MciParser, ReplyReading)
{
    struct SCase {
        const char* reply;
        double value;
    };
    // With a colon the first two fields count as minutes and seconds and a third is ignored:
    // "12:34:56" gives 12 * 60 + 34 = 754. Otherwise reading stops at the first character that is
    // no digit, and too large a number is held at 2147483647.
    const SCase cases[] = {
        {"playing", -2}, {"stopped", -1}, {"paused", 0}, {"", 0}, {"1234", 1234}, {"  -7x", -7},
        {"1:05", 65}, {"12:34:56", 754}, {"0:7", 7}, {"10:", 600}, {":30", 0}, {"99999999999", 2147483647},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ReadMciReply(c.reply), c.value) << '"' << c.reply << '"';
}

} // namespace
} // namespace qlx
