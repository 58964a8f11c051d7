/*
 * Checks how Windows paths map onto host folders and back, and the file operations built on that
 * mapping. The fixture gives every test a new scratch folder as drive C:. ToHost resolves a path
 * name by name and keeps what it cannot find as written, so a path for a new file works too;
 * ToWindows goes the other way. The tests make files directly on the host, act through Windows
 * paths, and look at the host again for the outcome.
 */
#include "platform/files/HostFileSystem.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::CScratchFolder;

class HostFileSystem : public testing::Test {
protected:
    // Must come before files, which is built from its path; it is also destroyed after files.
    CScratchFolder drive;
    CHostFileSystem files{drive.Path()};
};

TEST_F(HostFileSystem, LookUpIgnoresLetterCaseNameByName)
{
    drive.MakeFile("Game/Data/Intro Page.BMP");
    struct Case {
        const char* windows;
        const char* host;   // relative to the drive's folder
    };
    const Case cases[] = {
        {"C:\\Game\\Data\\Intro Page.BMP", "Game/Data/Intro Page.BMP"},
        {"C:\\GAME\\data\\intro page.bmp", "Game/Data/Intro Page.BMP"},
        {"c:/game/DATA/INTRO PAGE.bmp", "Game/Data/Intro Page.BMP"},
        // A file to be made: the folders are found, the new name is kept as written.
        {"C:\\game\\data\\New File.txt", "Game/Data/New File.txt"},
        // Past the first missing folder everything is kept as written.
        {"C:\\game\\Missing\\data\\x.txt", "Game/Missing/data/x.txt"},
    };
    for (const Case& c : cases) {
        auto host = files.ToHost(c.windows);
        ASSERT_TRUE(host) << c.windows;
        EXPECT_EQ(*host, drive / c.host) << c.windows;
    }
}

TEST_F(HostFileSystem, ExactNameWinsOverOneThatDiffersInCase)
{
    // The three names can stand side by side only where the host tells letter case apart. In byte
    // order capitals come first, so README.TXT is ahead of the other two.
    drive.MakeFile("readme.txt", "lower");
    drive.MakeFile("README.TXT", "upper");
    drive.MakeFile("Readme.Txt", "mixed");
    EXPECT_EQ(*files.ToHost("C:\\README.TXT"), drive / "README.TXT");
    EXPECT_EQ(*files.ToHost("C:\\readme.txt"), drive / "readme.txt");
    // No exact match: the first in sorted order, every time.
    EXPECT_EQ(*files.ToHost("C:\\ReadMe.txt"), drive / "README.TXT");
}

TEST_F(HostFileSystem, ShortNamesFindTheirLongNames)
{
    // Two is made before One on purpose: the numbers in short names follow the sorted order, not
    // the order of creation.
    drive.MakeFile("Project Files/Project Two.qxd");
    drive.MakeFile("Project Files/Project One.qxd");
    drive.MakeFile("Project Files/My Documents/letter.txt");
    drive.MakeFile("Projects/Readme.txt");
    struct Case {
        const char* windows;
        const char* host;
    };
    // A short name takes the first six characters without spaces, then a tilde and a number: "My
    // Documents" becomes MYDOCU~1. Only two files start with PROJEC, so PROJEC~3.QXD matches
    // nothing and stays as written.
    const Case cases[] = {
        {"C:\\PROJEC~1\\PROJEC~1.QXD", "Project Files/Project One.qxd"},
        {"C:\\Project Files\\projec~2.qxd", "Project Files/Project Two.qxd"},
        {"C:\\PROJEC~1\\MYDOCU~1\\LETTER.TXT", "Project Files/My Documents/letter.txt"},
        {"C:\\PROJEC~1\\PROJEC~3.QXD", "Project Files/PROJEC~3.QXD"},
        // "Projects" fits 8.3 and so is its own short name: PROJEC~2 is not it.
        {"C:\\PROJECTS\\README.TXT", "Projects/Readme.txt"},
        {"C:\\PROJEC~2\\README.TXT", "PROJEC~2/README.TXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(*files.ToHost(c.windows), drive / c.host) << c.windows;
}

TEST_F(HostFileSystem, DotDotNeverLeavesTheDrive)
{
    // The content tells this file from the host's own /etc/passwd, which a path that climbed out
    // of the drive would reach.
    drive.MakeFile("etc/passwd", "inside");
    // At the root of a drive a further ".." has no effect, so the surplus ones are dropped.
    EXPECT_EQ(*files.ToHost("C:\\..\\..\\..\\etc\\passwd"), drive / "etc/passwd");
    ASSERT_TRUE(files.SetCurrentDirectory("C:\\etc"));
    // Relative paths meet the same limit: from C:\etc the first ".." reaches the root and the
    // others stay there.
    EXPECT_EQ(*files.ToHost("..\\..\\..\\etc\\passwd"), drive / "etc/passwd");
    EXPECT_EQ(files.ReadFile("..\\..\\etc\\passwd"), std::vector<uint8_t>({'i', 'n', 's', 'i', 'd', 'e'}));
}

TEST_F(HostFileSystem, DrivesMapToTheirFolders)
{
    CScratchFolder cd;
    cd.MakeFile("Setup/Data.bin");
    EXPECT_EQ(files.CdDrive(), "");
    // A lower-case letter is accepted and reported as E:.
    ASSERT_TRUE(files.MapDrive('e', cd.Path(), EDriveKind::CdRom));
    // The folder games is not made in this test; mapping a drive to it succeeds all the same.
    ASSERT_TRUE(files.MapDrive('D', drive / "games"));
    EXPECT_FALSE(files.MapDrive('1', cd.Path()));
    EXPECT_EQ(files.CdDrive(), "E:");
    EXPECT_EQ(*files.ToHost("E:\\setup\\data.bin"), cd / "Setup/Data.bin");
    // Z: leads to the host's root without having been mapped here, while F: has no folder and
    // gives no path.
    EXPECT_EQ(*files.ToHost("Z:\\usr\\bin"), "/usr/bin");
    EXPECT_FALSE(files.ToHost("F:\\a.txt"));

    struct Case {
        std::string host;
        const char* windows;
    };
    // These paths are worked out from their text, and some of them do not exist. In the last one
    // x/.. is folded away first, leaving games/y.
    const Case cases[] = {
        {"/", "Z:\\"},
        {"/usr/bin/env", "Z:\\usr\\bin\\env"},
        {cd / "Setup/Data.bin", "E:\\Setup\\Data.bin"},
        {drive.Path(), "C:\\"},
        {drive / "WINDOWS/TEMP", "C:\\WINDOWS\\TEMP"},
        // D:'s folder lies inside C:'s; the deeper mapping wins.
        {drive / "games/x/../y", "D:\\y"},
    };
    for (const Case& c : cases) {
        auto windows = files.ToWindows(c.host);
        ASSERT_TRUE(windows) << c.host;
        EXPECT_EQ(*windows, c.windows) << c.host;
    }
    files.UnmapDrive('E');
    EXPECT_EQ(files.CdDrive(), "");
    // --cd takes the first free letter after C:.
    EXPECT_EQ(files.MapCdDrive(cd.Path()), 'E');
    EXPECT_EQ(files.CdDrive(), "E:");
    files.UnmapDrive('E');
    EXPECT_FALSE(files.ToHost("E:\\setup\\data.bin"));
}

TEST_F(HostFileSystem, HostNamesWithoutAWindowsSpellingGoByTheirShortName)
{
    drive.MakeFile("\xE6\x97\xA5\xE6\x9C\xAC.txt", "jp");   // two CJK letters
    drive.MakeFile("what?.txt", "q");
    // Neither letter exists in the Windows code page, so each becomes an underscore in the short
    // name. ToHost must find the file again from that name.
    const std::string jp = *files.ToWindows(drive / "\xE6\x97\xA5\xE6\x9C\xAC.txt");
    EXPECT_EQ(jp, "C:\\__~1.TXT");
    EXPECT_EQ(*files.ToHost(jp), drive / "\xE6\x97\xA5\xE6\x9C\xAC.txt");
    // Windows does not allow a question mark in file names, so the short name stands in for it
    // with an underscore.
    const std::string question = *files.ToWindows(drive / "what?.txt");
    EXPECT_EQ(question, "C:\\WHAT_~1.TXT");
    EXPECT_EQ(files.ReadFile(question), std::vector<uint8_t>({'q'}));
}

// A file system that keeps its folder listings (as a scan does) answers every look-up as one that
// asks the host each time: exact names first, then letter case ignored, then short names.
TEST_F(HostFileSystem, KeptFolderListingsAnswerAsTheHostDoes)
{
    drive.MakeFile("Game/Data/Intro Page.BMP");
    drive.MakeFile("readme.txt");
    drive.MakeFile("README.TXT");
    drive.MakeFile("Readme.Txt");
    drive.MakeFile("Project Files/Project One.qxd");
    drive.MakeFile("Project Files/Project Two.qxd");
    drive.MakeFile("Projects/Readme.txt");
    drive.MakeFile("what?.txt");
    // The copy has the same drives, but only it is given listings. The original goes on asking the
    // host and serves as the measure.
    CHostFileSystem kept = files;
    kept.KeepFolderListings(std::make_shared<CFolderListings>());
    const char* const paths[] = {
        "C:\\Game\\Data\\Intro Page.BMP", "C:\\GAME\\data\\intro page.bmp", "C:\\game\\data\\New File.txt",
        "C:\\game\\Missing\\data\\x.txt", "C:\\README.TXT", "C:\\readme.txt", "C:\\ReadMe.txt",
        "C:\\PROJEC~1\\PROJEC~2.QXD", "C:\\Project Files\\projec~1.qxd", "C:\\PROJEC~1\\PROJEC~3.QXD",
        "C:\\PROJEC~2\\README.TXT", "C:\\projects\\readme.txt", "C:\\WHAT_~1.TXT",
        // A file taken for a folder: no listing, and nothing below it.
        "C:\\readme.txt\\inside.txt", "C:\\Game", "C:\\",
    };
    // Twice: the second round answers from what the first listed.
    for (int round = 0; round < 2; ++round) {
        for (const char* path : paths) {
            SCOPED_TRACE(path);
            // Whole results are compared, so a path that one side resolves and the other refuses
            // fails as well.
            EXPECT_EQ(kept.ToHost(path), files.ToHost(path));
            EXPECT_EQ(kept.IsFile(path), files.IsFile(path));
            EXPECT_EQ(kept.IsFolder(path), files.IsFolder(path));
        }
        EXPECT_EQ(*kept.ToWindows(drive / "what?.txt"), "C:\\WHAT_~1.TXT");
    }
    // What was listed stays as it was: a file made since is new only to a look-up that asks the host.
    drive.MakeFile("Game/Data/Later.txt");
    EXPECT_TRUE(files.IsFile("C:\\game\\data\\later.txt"));
    EXPECT_FALSE(kept.IsFile("C:\\game\\data\\later.txt"));
}

TEST_F(HostFileSystem, RelativePathsFollowTheCurrentDirectory)
{
    drive.MakeFile("Game/data/a.txt", "A");
    EXPECT_EQ(files.CurrentDirectory(), "C:\\");
    // A change to a folder that does not exist is refused and leaves the current directory alone.
    EXPECT_FALSE(files.SetCurrentDirectory("C:\\NoSuchFolder"));
    EXPECT_EQ(files.CurrentDirectory(), "C:\\");
    ASSERT_TRUE(files.SetCurrentDirectory("c:\\game"));
    // The drive letter is put in upper case, but the folder keeps the caller's spelling although
    // the host calls it Game.
    EXPECT_EQ(files.CurrentDirectory(), "C:\\game");
    EXPECT_EQ(*files.FullPath("data\\a.txt"), "C:\\game\\data\\a.txt");
    EXPECT_TRUE(files.IsFile("DATA\\A.TXT"));
    EXPECT_TRUE(files.IsFolder("data"));
    EXPECT_FALSE(files.IsFile("data"));
    EXPECT_EQ(files.FileSize("data\\a.txt"), 1u);
}

TEST_F(HostFileSystem, SystemFoldersAreMadeOnFirstUse)
{
    // Building the file system alone makes no folders; the calls below do.
    EXPECT_FALSE(fs::exists(drive / "WINDOWS"));
    EXPECT_EQ(files.TempFolder(), "C:\\WINDOWS\\TEMP");
    EXPECT_EQ(files.EmbeddedFolder(), "C:\\WINDOWS\\TEMP\\QLXPlayer");
    EXPECT_EQ(files.WindowsFolder(), "C:\\WINDOWS");
    EXPECT_EQ(files.SystemFolder(), "C:\\WINDOWS\\SYSTEM32");
    EXPECT_TRUE(fs::is_directory(drive / "WINDOWS/SYSTEM32"));
    EXPECT_TRUE(fs::is_directory(drive / "WINDOWS/TEMP"));
    EXPECT_EQ(*files.ToHost(files.EmbeddedFolder()), drive / "WINDOWS/TEMP/QLXPlayer");

    // A C: folder that cannot be made leaves the temporary folder at "C:".
    drive.MakeFile("plain-file");
    // plain-file is a file, so no folder can be made beneath it.
    CHostFileSystem broken(drive / "plain-file/drive_c");
    EXPECT_EQ(broken.TempFolder(), "C:");
    EXPECT_EQ(broken.EmbeddedFolder(), "C:");
}

TEST_F(HostFileSystem, WritesReplaceTheWholeFileOrNothing)
{
    const std::string old(100, 'o');
    drive.MakeFile("save.dat", old);
    // The new content is shorter than the old, so leftover bytes would show. The upper-case path
    // must land in the existing save.dat and not make a second file.
    ASSERT_TRUE(files.WriteFile("C:\\SAVE.DAT", std::string(50, 'n')));
    EXPECT_EQ(test::ReadHostFile(drive / "save.dat"), std::string(50, 'n'));
    EXPECT_FALSE(fs::exists(drive / "SAVE.DAT"));

    drive.MakeFile("save.dat", old);
    {
        // The new content cannot be written in full: the old file stays as it was.
        test::CFileSizeLimit limit(4096);
        EXPECT_FALSE(files.WriteFile("C:\\save.dat", std::string(10000, 'n')));
    }
    EXPECT_EQ(test::ReadHostFile(drive / "save.dat"), old);
    // No temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(drive.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u);   // save.dat and WINDOWS
    // A folder cannot be replaced by a file.
    EXPECT_FALSE(files.WriteFile("C:\\WINDOWS", std::string("x")));
}

TEST_F(HostFileSystem, DeleteRenameCopyAndMakeFolder)
{
    drive.MakeFile("a.txt", "A");
    drive.MakeFile("b.txt", "B");
    drive.MakeFolder("dir");
    // Without the third argument an existing target is left alone and the rename fails; passing
    // true replaces it.
    EXPECT_FALSE(files.Rename("C:\\A.TXT", "C:\\b.txt"));
    EXPECT_TRUE(files.Rename("C:\\A.TXT", "C:\\B.TXT", true));
    EXPECT_EQ(test::ReadHostFile(drive / "b.txt"), "A");
    EXPECT_FALSE(fs::exists(drive / "a.txt"));
    // A change of letter case alone renames the file.
    EXPECT_TRUE(files.Rename("C:\\b.txt", "C:\\Final.TXT"));
    // The target name already finds the file itself, which must not count as a target in the way.
    EXPECT_TRUE(files.Rename("C:\\final.txt", "C:\\FINAL.TXT"));
    EXPECT_TRUE(fs::exists(drive / "FINAL.TXT"));
    EXPECT_FALSE(fs::exists(drive / "Final.TXT"));

    EXPECT_TRUE(files.CopyFile("C:\\final.txt", "C:\\dir\\copy.txt"));
    // The false forbids replacing the copy that the line before has made.
    EXPECT_FALSE(files.CopyFile("C:\\final.txt", "C:\\dir\\copy.txt", false));
    EXPECT_FALSE(files.CopyFile("C:\\missing.txt", "C:\\dir\\other.txt"));
    // Both names lead to the same host file, and a copy onto itself is refused.
    EXPECT_FALSE(files.CopyFile("C:\\final.txt", "C:\\FINAL.TXT"));
    EXPECT_EQ(test::ReadHostFile(drive / "dir/copy.txt"), "A");

    // DeleteFile takes files only and RemoveFolder only empty folders, so dir can go once copy.txt
    // is deleted.
    EXPECT_FALSE(files.DeleteFile("C:\\dir"));
    EXPECT_FALSE(files.RemoveFolder("C:\\dir"));   // not empty
    EXPECT_TRUE(files.DeleteFile("C:\\DIR\\COPY.TXT"));
    EXPECT_FALSE(files.DeleteFile("C:\\dir\\copy.txt"));
    EXPECT_TRUE(files.RemoveFolder("C:\\dir"));

    EXPECT_TRUE(files.MakeFolder("C:\\New"));
    // A name that differs only in letter case counts as taken.
    EXPECT_FALSE(files.MakeFolder("C:\\new"));
    // Only the last folder of a path is made; the parents a and b do not exist, so the call fails.
    EXPECT_FALSE(files.MakeFolder("C:\\a\\b\\c"));
    EXPECT_TRUE(fs::is_directory(drive / "New"));
}

TEST_F(HostFileSystem, ReadFileHonoursItsLimit)
{
    drive.MakeFile("ten.bin", "0123456789");
    // The limit is inclusive: 10 bytes pass a limit of 10. With 9 the result is empty rather than
    // a shortened file.
    EXPECT_EQ(files.ReadFile("C:\\ten.bin", 10)->size(), 10u);
    EXPECT_FALSE(files.ReadFile("C:\\ten.bin", 9));
    EXPECT_FALSE(files.ReadFile("C:\\missing.bin"));
    EXPECT_FALSE(files.ReadFile("C:\\WINDOWS"));
    // Only regular files are read: a device reads without end, a FIFO would wait for a writer.
    ASSERT_EQ(::mkfifo((drive / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(files.ReadFile("C:\\pipe"));
    EXPECT_FALSE(files.ReadFile("Z:\\dev\\zero"));
    EXPECT_FALSE(files.ReadFile("Z:\\dev\\null"));
    // The shared open function reports refusal as -1, so the caller has no descriptor to close.
    EXPECT_EQ(OpenRegularFileForReading(drive / "pipe"), -1);
}

TEST_F(HostFileSystem, FoldersListInUpperCaseOrder)
{
    drive.MakeFile("list/beta.txt", "12345");
    drive.MakeFile("list/Alpha.txt");
    drive.MakeFile("list/_under.txt");
    drive.MakeFolder("list/Gamma");
    auto entries = files.ListFolder("C:\\LIST");
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const SFolderEntry& entry : *entries)
        names.push_back(entry.name);
    // The underscore, 0x5F, comes after the capital letters and before the small ones. Comparing
    // in upper case therefore puts _under.txt last, where lower case would put it first.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.txt", "beta.txt", "Gamma", "_under.txt"}));
    EXPECT_EQ((*entries)[1].size, 5u);
    EXPECT_TRUE((*entries)[2].isFolder);
    // A file has no listing, which differs from a folder that is empty.
    EXPECT_FALSE(files.ListFolder("C:\\list\\beta.txt"));
}

TEST_F(HostFileSystem, PathsOfTheCodePageBecomeUtf8Names)
{
    // In Windows-1252 the byte E9 is an accented e and 80 the euro sign; on the host both are
    // stored as UTF-8.
    ASSERT_TRUE(files.WriteFile("C:\\caf\xE9 \x80.txt", std::string("euro")));
    EXPECT_EQ(test::ReadHostFile(drive / "caf\u00E9 \u20AC.txt"), "euro");
    // C9 is the capital of E9, so letter case is ignored for accented letters too.
    EXPECT_TRUE(files.Exists("C:\\CAF\xC9 \x80.TXT"));
    EXPECT_EQ(*files.ToWindows(drive / "caf\u00E9 \u20AC.txt"), "C:\\caf\xE9 \x80.txt");
}

}  // namespace
}  // namespace qlx
