/*
 * Checks Windows path handling done on plain text: resolving a path against a current directory,
 * splitting off folder and file name, and forming 8.3 short names. Short names build on each
 * other: a name is tested for fitting as it is, a numbered one is made if it does not, and a whole
 * folder is numbered so that no two names clash. The code page matters because short names come
 * out in its bytes while the long names here are given in Unicode.
 */
#include "platform/CodePage.h"
#include "platform/files/Paths.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(WindowsPath, ResolvesAgainstTheCurrentDirectory)
{
    struct Case {
        const char* text;
        const char* current;
        const char* expected;   // nullptr: refused
    };
    // A drive without a root uses the current directory just when the drives match: with
    // "D:\\Game" current, "D:a.txt" lands in that folder but "E:a.txt" lands at the root of E. A
    // name of dots alone, such as "...", is empty once its trailing dots are cut, so it
    // disappears. Drive letters become upper-case while names keep their case. Network paths,
    // wildcards, control characters and a second colon are refused, and so is a relative path
    // whose current directory has no drive.
    const Case cases[] = {
        {"C:\\Game\\a.txt", "D:\\", "C:\\Game\\a.txt"},
        {"c:/game/sub\\a.txt", "D:\\", "C:\\game\\sub\\a.txt"},
        {"data\\a.txt", "C:\\Game", "C:\\Game\\data\\a.txt"},
        {".\\a.txt", "C:\\Game", "C:\\Game\\a.txt"},
        {"..\\a.txt", "C:\\Game\\Sub", "C:\\Game\\a.txt"},
        {"\\a.txt", "D:\\Game\\Sub", "D:\\a.txt"},
        {"D:a.txt", "D:\\Game", "D:\\Game\\a.txt"},
        {"E:a.txt", "D:\\Game", "E:\\a.txt"},
        {"C:", "D:\\Game", "C:\\"},
        {"", "C:\\Game", "C:\\Game"},
        // ".." stops at the drive's root.
        {"C:\\..\\..\\Windows", "D:\\", "C:\\Windows"},
        {"..\\..\\..\\..\\x", "C:\\a\\b", "C:\\x"},
        {"C:\\a\\..\\..\\b\\..\\c", "D:\\", "C:\\c"},
        {"C:\\a\\\\b\\", "D:\\", "C:\\a\\b"},
        // Trailing dots and blanks of a name are not part of it.
        {"C:\\a.txt.", "D:\\", "C:\\a.txt"},
        {"C:\\dir \\a.txt  ", "D:\\", "C:\\dir\\a.txt"},
        {"C:\\a\\...\\b", "D:\\", "C:\\a\\b"},
        {"C:\\caf\xE9.txt", "D:\\", "C:\\caf\xE9.txt"},
        {"\\\\server\\share\\a", "C:\\", nullptr},
        {"//server/share", "C:\\", nullptr},
        {"C:\\a*.txt", "C:\\", nullptr},
        {"C:\\a?b", "C:\\", nullptr},
        {"C:\\a:b", "C:\\", nullptr},
        {"C:\\a\tb", "C:\\", nullptr},
        {"a.txt", "Game", nullptr},
    };
    for (const Case& c : cases) {
        auto path = ResolveWindowsPath(c.text, c.current);
        if (!c.expected) {
            EXPECT_FALSE(path) << c.text;
            continue;
        }
        // Must stop the test here, since the next line dereferences the result.
        ASSERT_TRUE(path) << c.text;
        EXPECT_EQ(path->Text(), c.expected) << c.text;
    }
}

TEST(WindowsPath, FolderAndFileName)
{
    EXPECT_EQ(FolderOfPath("C:\\Game\\a.txt"), "C:\\Game");
    EXPECT_EQ(FileNameOfPath("C:\\Game\\a.txt"), "a.txt");
    EXPECT_EQ(FolderOfPath("a.txt"), "");
    EXPECT_EQ(FileNameOfPath("a.txt"), "a.txt");
    // The cut is at the last backslash, which is itself dropped, so the folder of a root is the
    // bare drive.
    EXPECT_EQ(FolderOfPath("C:\\"), "C:");
}

TEST(ShortNames, AreFormedTheWayWindowsFormsThem)
{
    struct Case {
        const char* longName;
        int number;
        const char* expected;
    };
    // The part before the dot never exceeds eight characters, number included: "PROJEC~2" keeps
    // six letters, "PROJE~10" only five. Blanks and inner dots are dropped, characters such as "+"
    // and "[" become underscores, and the last dot starts an extension cut to three characters. A
    // leading dot starts no extension. Accented letters become upper-case bytes of the code page,
    // and characters it lacks become underscores. The expected text "CAF\xC9" "CR~1.JPE" is split
    // because the C after it would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"Project File.qxd", 1, "PROJEC~1.QXD"},
        {"Project File.qxd", 2, "PROJEC~2.QXD"},
        {"Project File.qxd", 10, "PROJE~10.QXD"},
        {"longfilename", 1, "LONGFI~1"},
        {"my.long.name.text", 1, "MYLONG~1.TEX"},
        {"a b.html", 1, "AB~1.HTM"},
        {"x+y=z;[1].txt", 1, "X_Y_Z_~1.TXT"},
        {".hidden", 1, "HIDDEN~1"},
        {"caf\u00E9 cr\u00E8me.jpeg", 1, "CAF\xC9" "CR~1.JPE"},
        {"\u65E5\u672C\u8A9E.txt", 1, "___~1.TXT"},
    };
    const CCodePage codePage;
    for (const Case& c : cases)
        EXPECT_EQ(MakeShortName(c.longName, c.number, codePage), c.expected) << c.longName;
}

TEST(ShortNames, OnlyNamesThatDoNotFitGetOne)
{
    const CCodePage codePage;
    struct Case {
        const char* name;
        bool fits;
    };
    // Case does not matter for fitting. "12345678.123" is the longest form that fits; an empty
    // base, an empty extension after a dot, or a second dot does not.
    const Case cases[] = {
        {"README.TXT", true}, {"readme.txt", true}, {"A", true}, {"12345678.123", true}, {"ok$(1).x", true},
        {"123456789.txt", false}, {"a.html", false}, {"a b.txt", false}, {"a.b.c", false},
        {".profile", false}, {"a+b.txt", false}, {"x.", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitsShortName(c.name, codePage), c.fits) << c.name;
}

TEST(ShortNames, NumberedInFolderOrderSkippingTakenNames)
{
    const CCodePage codePage;
    // Given in an order unlike the folder's (upper-case) order; "PROJEC~2.QXD" exists as a real
    // name, so the numbering steps over it.
    const std::vector<std::string> names = {
        "Project two.qxd", "project one.qxd", "PROJEC~2.QXD", "Project three.qxd", "Project one.txt",
        "short.txt",
    };
    // Results stand in the order of the input, although numbers are given in sorted order. Among
    // the QXD names "one" comes first and takes 1, "three" finds 2 taken and gets 3, and "two"
    // gets 4. "Project one.txt" starts again at 1 because its extension already makes the full
    // name different.
    const std::vector<std::string> expected = {
        "PROJEC~4.QXD", "PROJEC~1.QXD", "PROJEC~2.QXD", "PROJEC~3.QXD", "PROJEC~1.TXT", "SHORT.TXT",
    };
    EXPECT_EQ(ShortNamesOfFolder(names, codePage), expected);
}

}  // namespace
}  // namespace qlx
