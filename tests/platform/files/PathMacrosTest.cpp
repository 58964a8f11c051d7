/*
 * Checks the expansion of tokens in angle brackets, such as SrcDir or Temp, into folders and
 * drives held by a CPathMacros. The helper below fills one fixed set of folders, so a table row
 * varies just the text, the CD drive and the chosen file. The later tests cover state that changes
 * between calls: the chosen file and the executable path, from which the source folder and drive
 * are derived.
 */
#include "platform/files/PathMacros.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

// The folders are given without a trailing backslash, so a backslash seen after a folder in a
// result comes from the text or from the expansion itself.
CPathMacros Macros(const std::string& cd)
{
    CPathMacros macros;
    macros.SetExecutablePath("D:\\Games\\Quest\\quest.exe");
    macros.SetCdDrive(cd);
    macros.SetTempFolder("C:\\WINDOWS\\TEMP");
    macros.SetEmbeddedFolder("C:\\WINDOWS\\TEMP\\QLXPlayer");
    macros.SetWindowsFolder("C:\\WINDOWS");
    macros.SetSystemFolder("C:\\WINDOWS\\SYSTEM32");
    return macros;
}

TEST(PathMacros, ExpandAsTheTableSays)
{
    struct Case {
        const char* text;
        const char* cd;
        const char* file;
        const char* expected;
    };
    // A separator is added when the text has none after the token. In the row with two Temp tokens
    // and "\\a" between them, the first is followed by a backslash, so neither gets one and the
    // second runs into "b" as "TEMPb". Token names are case-sensitive. File replaces the whole
    // text, not just the token, so "before" and "after" vanish. An empty CD drive expands to
    // nothing and adds no separator.
    const Case cases[] = {
        {"<SrcDir>data\\a.bmp", "E:", "", "D:\\Games\\Quest\\data\\a.bmp"},
        {"<SrcDir>\\data\\a.bmp", "E:", "", "D:\\Games\\Quest\\data\\a.bmp"},
        {"<SrcDir>", "E:", "", "D:\\Games\\Quest\\"},
        {"<SrcDrive>\\setup.exe", "E:", "", "D:\\setup.exe"},
        {"<SrcDrive>setup.exe", "E:", "", "D:\\setup.exe"},
        // The separator is chosen once, from the first occurrence.
        {"<Temp><Temp>", "E:", "", "C:\\WINDOWS\\TEMP\\C:\\WINDOWS\\TEMP\\"},
        {"<Temp>\\a<Temp>b", "E:", "", "C:\\WINDOWS\\TEMP\\aC:\\WINDOWS\\TEMPb"},
        {"<temp>\\a.txt", "E:", "", "<temp>\\a.txt"},
        {"<SRCDIR>a", "E:", "", "<SRCDIR>a"},
        {"   <SrcDir>a.txt", "E:", "", "   D:\\Games\\Quest\\a.txt"},
        // Blanks after a token still count as "not a backslash"; the trimmed copy decides.
        {"  <Windows>  ", "E:", "", "  C:\\WINDOWS\\  "},
        {"<Windows>\\  ", "E:", "", "C:\\WINDOWS\\  "},
        {"before <File> after", "E:", "C:\\My\\chosen.txt", "C:\\My\\chosen.txt"},
        {"<SrcDir><File>", "E:", "C:\\chosen.txt", "C:\\chosen.txt"},
        {"<File>", "E:", "", ""},
        {"<CD>\\movie.avi", "", "", "\\movie.avi"},
        {"<CD>\\movie.avi", "E:", "", "E:\\movie.avi"},
        {"<CD>movie.avi", "E:", "", "E:\\movie.avi"},
        {"<Embedded>\\cursor.cur", "E:", "", "C:\\WINDOWS\\TEMP\\QLXPlayer\\cursor.cur"},
        {"<System>\\x.dll;<Windows>\\y.ini", "E:", "", "C:\\WINDOWS\\SYSTEM32\\x.dll;C:\\WINDOWS\\y.ini"},
        {"no tokens here  ", "E:", "", "no tokens here  "},
        {"<SrcDir", "E:", "", "<SrcDir"},
    };
    for (const Case& c : cases) {
        CPathMacros macros = Macros(c.cd);
        macros.SetLastChosenFile(c.file);
        EXPECT_EQ(ExpandPathMacros(macros, c.text), c.expected) << c.text;
    }
}

TEST(PathMacros, TheChosenFileIsReadAtEveryExpansion)
{
    CPathMacros macros = Macros("");
    macros.SetLastChosenFile("C:\\one.txt");
    EXPECT_EQ(macros.ExpandPathMacros("<File>"), "C:\\one.txt");
    macros.SetLastChosenFile("C:\\two.txt");
    // The "x" is dropped because the chosen file takes the place of the complete text.
    EXPECT_EQ(macros.ExpandPathMacros("x<File>"), "C:\\two.txt");
}

TEST(PathMacros, ExecutablePathGivesFolderAndDrive)
{
    CPathMacros macros;
    macros.SetExecutablePath("Z:\\home\\u\\game\\player");
    EXPECT_EQ(macros.SrcDir(), "Z:\\home\\u\\game");
    EXPECT_EQ(macros.SrcDrive(), "Z:");
    // A bare file name has no folder or drive, and the values derived from the earlier path must
    // not linger.
    macros.SetExecutablePath("player");
    EXPECT_EQ(macros.SrcDir(), "");
    EXPECT_EQ(macros.SrcDrive(), "");
}

}  // namespace
}  // namespace qlx
