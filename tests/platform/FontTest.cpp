/*
 * Checks how a Windows-style font record becomes a Qt font: which installed family a face name
 * finds, how the height is read and which style fields carry over. CFont does that work in its
 * constructor, so the tests build a record, make a font and read its metrics and QFont. Further
 * tests cover fonts installed from files for the length of a run, and the region type with its set
 * operations.
 */
#include "platform/Font.h"
#include "platform/Region.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Sets only face and height; the other fields keep the defaults of SLogFont, and a test changes
// those it needs.
SLogFont Record(const char* face, int height)
{
    SLogFont r;
    r.faceName = face;
    r.height = height;
    return r;
}

TEST(Font, FacesOfTheOriginalDesktopFindTheirMetricTwins)
{
    struct SCase {
        const char* face;
        const char* family;
    };
    const SCase cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CFont(Record(c.face, -12)).ResolvedFamily(), QString::fromLatin1(c.family)) << c.face;
    // An unknown face falls back by its family bits.
    SLogFont roman = Record("No Such Face", -12);
    // The face name matches nothing here, so the roman family bits decide and lead to the serif
    // font.
    roman.pitchAndFamily = kFfRoman;
    EXPECT_EQ(CFont(roman).ResolvedFamily(), QStringLiteral("Liberation Serif"));
}

TEST(Font, NegativeHeightIsTheCharacterHeightPositiveTheCellHeight)
{
    for (int h : {8, 12, 20, 37}) {
        const CFont character(Record("Arial", -h));
        EXPECT_EQ(character.qt().pixelSize(), h);
        EXPECT_GT(character.metrics().height, h);
        // Internal leading is the part of the cell above the character height, so it equals the
        // cell height less h.
        EXPECT_EQ(character.metrics().internalLeading, character.metrics().height - h);

        const CFont cell(Record("Arial", h));
        EXPECT_LE(cell.metrics().height, h);
        // Not every cell height exists at a whole pixel size, so the cell may fall short of h by
        // up to 2 pixels, but may not exceed it.
        EXPECT_GE(cell.metrics().height, h - 2);
        EXPECT_LT(cell.qt().pixelSize(), h);
        EXPECT_EQ(cell.metrics().ascent + cell.metrics().descent, cell.metrics().height);
    }
}

// Heights far beyond any screen, either sign and the most negative 32-bit one included, are
// clamped before the look-up, which then ends at once.
TEST(Font, HeightsBeyondAnyScreenAreClamped)
{
    // The last value is the lowest 32-bit integer, written as a subtraction because its digits
    // alone do not fit an int. Its sign cannot be flipped without overflow, so it has to be
    // clamped first.
    for (int h : {20000, 2147483647, -20000, -2147483647 - 1}) {
        const CFont font(Record("Arial", h));
        EXPECT_GE(font.qt().pixelSize(), 1) << h;
        EXPECT_LE(font.qt().pixelSize(), 8192) << h;
        // A negative height is the pixel size itself and lands on the limit. For a positive one
        // the cell must fit, so the size is only bounded.
        if (h < 0) {
            EXPECT_EQ(font.qt().pixelSize(), 8192) << h;
        }
    }
}

TEST(Font, StyleFieldsCarryOver)
{
    SLogFont r = Record("Arial", -14);
    r.weight = kFwBold;
    r.italic = 1;
    r.underline = 1;
    r.strikeOut = 1;
    r.escapement = 900;
    const CFont f(r);
    EXPECT_EQ(f.qt().weight(), QFont::Bold);
    EXPECT_TRUE(f.qt().italic());
    EXPECT_TRUE(f.qt().underline());
    EXPECT_TRUE(f.qt().strikeOut());
    // Escapement counts tenths of a degree, so 900 is 90.
    EXPECT_DOUBLE_EQ(f.angle(), 90.0);
    EXPECT_EQ(CFont(Record("Arial", -14)).qt().weight(), QFont::Normal);

    SLogFont narrow = Record("Arial", -20);
    narrow.width = 4;
    const CFont wide(Record("Arial", -20));
    EXPECT_LT(CFont(narrow).metrics().averageCharWidth, wide.metrics().averageCharWidth);
}

TEST(FontTable, InstalledFilesJoinForTheRunAndLeaveAgain)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The test depends on a font of the host and is skipped where that is not installed.
    if (!QFile::exists(QString::fromLatin1(path)))
        GTEST_SKIP() << "font file missing: " << path;
    CFontTable table;
    EXPECT_TRUE(table.Install(path));
    ASSERT_EQ(table.Families().size(), 1u);
    EXPECT_EQ(table.Families()[0], QStringLiteral("DejaVu Sans Mono"));
    EXPECT_FALSE(table.Install("/nonexistent/font.ttf"));
    // A path that does not exist and a source file that is no font are both refused, so RemoveAll
    // counts just the one font.
    EXPECT_FALSE(table.Install(__FILE__));
    EXPECT_EQ(table.RemoveAll(), 1);
    EXPECT_TRUE(table.Families().empty());
}

TEST(Region, PolygonRegionsAndCombinations)
{
    // A triangle: the outline's right and bottom pixels stay outside, as in the original.
    const CRegion triangle = CRegion::FromPolygon({{0, 0}, {10, 0}, {0, 10}});
    // The slanted side runs where x + y = 10, so (4,4) is inside and (9,9) beyond it.
    EXPECT_TRUE(triangle.Contains({0, 0}));
    EXPECT_TRUE(triangle.Contains({4, 4}));
    EXPECT_FALSE(triangle.Contains({9, 9}));
    EXPECT_FALSE(triangle.Contains({10, 0}));
    // Two points enclose no area.
    EXPECT_TRUE(CRegion::FromPolygon({{0, 0}, {1, 1}}).IsEmpty());

    const CRegion a(SRect{0, 0, 10, 10});
    const CRegion b(SRect{5, 5, 15, 15});
    EXPECT_EQ(a.United(b).BoundingRect(), (SRect{0, 0, 15, 15}));
    EXPECT_EQ(a.Intersected(b).Rects(), (std::vector<SRect>{{5, 5, 10, 10}}));
    EXPECT_FALSE(a.Subtracted(b).Contains({7, 7}));
    EXPECT_TRUE(a.Subtracted(b).Contains({2, 7}));
    // Xored keeps what lies in exactly one of the squares: (12,12) is only in b, while (7,7) is in
    // both.
    EXPECT_TRUE(a.Xored(b).Contains({12, 12}));
    EXPECT_FALSE(a.Xored(b).Contains({7, 7}));
    EXPECT_EQ(a.Translated(3, 4).BoundingRect(), (SRect{3, 4, 13, 14}));
    EXPECT_TRUE(CRegion(SRect{5, 5, 2, 2}).Contains({3, 3}));   // reversed edges are normalised
    EXPECT_TRUE(a.Intersects({9, 9, 20, 20}));
    // The squares only touch at x = 10, which a no longer covers; {9,9,20,20} above shares the
    // pixel (9,9) with it.
    EXPECT_FALSE(a.Intersects({10, 0, 20, 20}));
}

} // namespace
