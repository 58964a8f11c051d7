/*
 * Checks how CCodePage converts between bytes, QString and UTF-8, for the default Windows-1252 and
 * for pages picked by FromName. Single-byte pages have to bring back each byte from 1 to 255
 * unchanged. FromName gives a result that tests false for an unknown name, so the tests check it
 * before they use it.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(CodePage, Windows1252HighControlRangeMapsAsWindowsDoes)
{
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    // 0x80-0x9F holds the typographic characters, and the five bytes left undefined keep their
    // value as C1 controls.
    const Case cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
        {0x88, 0x02C6}, {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x96, 0x2013},
        {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    const CCodePage codePage;
    for (const Case& c : cases) {
        const std::string byte(1, char(c.byte));
        const QString text = codePage.ToUnicode(byte);
        ASSERT_EQ(text.size(), 1) << int(c.byte);
        EXPECT_EQ(text[0].unicode(), c.unicode) << std::hex << int(c.byte);
        EXPECT_EQ(codePage.FromUnicode(QString(QChar(c.unicode))), byte) << std::hex << int(c.byte);
    }
    // The space and the q end the hex escapes before them; a letter from a to f there would be
    // taken as another digit.
    EXPECT_EQ(codePage.ToUtf8("\x80 \x93quoted\x94"), "\u20AC \u201Cquoted\u201D");
}

TEST(CodePage, EveryByteSurvivesTheTripThroughUnicode)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    for (const char* name : {"1250", "1251", "1252", "1253", "1257"}) {
        auto codePage = CCodePage::FromName(name);
        ASSERT_TRUE(codePage) << name;
        EXPECT_TRUE(codePage->IsSingleByte());
        // This holds only if each byte has a character of its own, even where the page leaves it
        // undefined. Two bytes sharing a character could not both come back.
        EXPECT_EQ(codePage->FromUtf8(codePage->ToUtf8(all)), all) << name;
    }
}

TEST(CodePage, OtherCodePagesConvertTheirOwnLetters)
{
    auto cyrillic = CCodePage::FromName("windows-1251");
    auto central = CCodePage::FromName("CP1250");
    ASSERT_TRUE(cyrillic && central);
    EXPECT_EQ(cyrillic->ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(central->ToUtf8("\x8A\x9A\xA3\xB3"), "\u0160\u0161\u0141\u0142");
    // The same byte is a different letter in each.
    EXPECT_NE(cyrillic->ToUtf8("\xC0"), central->ToUtf8("\xC0"));
}

TEST(CodePage, CharactersWithoutAByteBecomeQuestionMarks)
{
    const CCodePage codePage;
    // The last character before b is a surrogate pair, two QChars, yet it has to become a single
    // question mark: five units in, four bytes out.
    const QString text = QString::fromUtf8("a\u041F\U0001F600b");
    EXPECT_FALSE(codePage.CanEncode(text));
    EXPECT_EQ(codePage.FromUnicode(text), "a??b");
    EXPECT_TRUE(codePage.CanEncode(QString::fromUtf8("\u20AC\u00E9")));
}

TEST(CodePage, NamesAreRecognised)
{
    struct Case {
        const char* name;
        int number;   // -1: not recognised
    };
    // Case and the prefixes cp, win and windows- make no difference. A recognised page may have
    // number 0, as shift_jis does, so 0 is no sign of failure.
    const Case cases[] = {
        {"1252", 1252}, {"cp1252", 1252}, {"Windows-1251", 1251}, {"win1250", 1250},
        {"utf-8", 65001}, {"UTF8", 65001}, {"65001", 65001}, {"shift_jis", 0},
        {"", -1}, {"klingon", -1}, {"12x52", -1}, {"99999", -1},
    };
    for (const Case& c : cases) {
        auto codePage = CCodePage::FromName(c.name);
        if (c.number < 0) {
            EXPECT_FALSE(codePage) << c.name;
        } else {
            ASSERT_TRUE(codePage) << c.name;
            EXPECT_EQ(codePage->Number(), c.number) << c.name;
        }
    }
}

TEST(CodePage, MultiByteCodePagesGoThroughTheUnicodeLibrary)
{
    auto japanese = CCodePage::FromName("shift_jis");
    ASSERT_TRUE(japanese);
    EXPECT_FALSE(japanese->IsSingleByte());
    // The last byte, 0x7B, would be an opening brace in ASCII, so these bytes can only be
    // converted in pairs.
    EXPECT_EQ(japanese->ToUtf8("\x93\xfa\x96\x7b"), "\u65E5\u672C");
    EXPECT_EQ(japanese->FromUtf8("\u65E5\u672C"), "\x93\xfa\x96\x7b");
}

}  // namespace
}  // namespace qlx
