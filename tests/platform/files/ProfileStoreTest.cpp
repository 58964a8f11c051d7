/*
 * Checks a store of integers and texts kept in an INI file under section and key. Most tests write
 * through the fixture's store and then read through a second one on the same path, which can only
 * know what reached the file. Others check that stores open at the same time follow each other's
 * changes, that awkward names and texts survive, and that a failed write alters neither the file
 * nor the values in memory.
 */
#include "platform/files/ProfileStore.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qlx {
namespace {

using test::CScratchFolder;

// The order of the members matters: the path is built from the scratch folder and the store from
// the path, and the folder is destroyed last. The file and its parent folder do not exist when a
// test starts.
class ProfileStore : public testing::Test {
protected:
    CScratchFolder folder;
    std::string path = folder / "Talvique/Quillanex Player 4.9.8.ini";
    CProfileStore store{path};
};

TEST_F(ProfileStore, MissingValuesReadAsTheDefault)
{
    EXPECT_EQ(store.GetProfileInt("QLX", "X", -1), -1);
    EXPECT_EQ(store.GetProfileString("QLX", "Name", "none"), "none");
    // Reading creates nothing; the first write makes the folder and the file.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(store.WriteProfileInt("QLX", "X", 5));
    EXPECT_EQ(store.GetProfileInt("QLX", "Y", 7), 7);
    EXPECT_EQ(store.GetProfileInt("Other", "X", 7), 7);
}

TEST_F(ProfileStore, ValuesSurviveInAnotherStoreOnTheSameFile)
{
    ASSERT_TRUE(store.WriteProfileInt("QLX", "X", 120));
    // The smallest int is computed because 2147483648 does not fit an int, so it cannot be written
    // as a negated int literal.
    ASSERT_TRUE(store.WriteProfileInt("QLX", "Y", -2147483647 - 1));
    ASSERT_TRUE(store.WriteProfileString("Game", "Player", "Ann"));
    ASSERT_TRUE(store.WriteProfileInt("QLX", "X", 121));
    const CProfileStore again(path);
    EXPECT_EQ(again.GetProfileInt("QLX", "X", 0), 121);
    EXPECT_EQ(again.GetProfileInt("QLX", "Y", 0), -2147483647 - 1);
    EXPECT_EQ(again.GetProfileString("Game", "Player", ""), "Ann");
}

// Two running copies on one store: each sees what the other wrote, and neither write loses the
// other's values, though each keeps the store in memory between writes.
TEST_F(ProfileStore, TwoCopiesSeeAndKeepEachOthersWrites)
{
    CProfileStore other{path};
    // The two stores take turns, so each read follows a write made by the other, and a copy held
    // in memory is out of date every time.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(store.WriteProfileInt("QLX", "A" + std::to_string(i), i));
        EXPECT_EQ(other.GetProfileInt("QLX", "A" + std::to_string(i), -1), i);
        // The same size each time: only the file's identity tells the change.
        ASSERT_TRUE(other.WriteProfileInt("QLX", "Shared", i));
        EXPECT_EQ(store.GetProfileInt("QLX", "Shared", -1), i);
    }
    const CProfileStore fresh{path};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(fresh.GetProfileInt("QLX", "A" + std::to_string(i), -1), i);
    // A hand edit while both run is seen too.
    folder.MakeFile("Talvique/Quillanex Player 4.9.8.ini", "[QLX]\nShared=dword:00000063\n");
    // Hexadecimal 63 is 99. The edit also removed the A keys, so A1 must fall back to the default
    // instead of being served from memory.
    EXPECT_EQ(store.GetProfileInt("QLX", "Shared", -1), 99);
    EXPECT_EQ(store.GetProfileInt("QLX", "A1", -1), -1);
}

TEST_F(ProfileStore, NamesAndTextsOfAnyBytesRoundTrip)
{
    struct Case {
        std::string section;
        std::string key;
        std::string text;
    };
    // Section "a/b" with key "k" and section "a" with key "b/k" would be one entry if the names
    // were simply joined by a slash. Other rows use the file's own syntax as data: brackets,
    // equals signs, comment marks, quotes, percent codes and line breaks. Empty names are valid,
    // and the empty section is distinct from "General". High bytes must survive although they are
    // not valid UTF-8.
    const Case cases[] = {
        {"QLX", "a/b", "slash"},
        {"QLX", "a\\b", "backslash"},
        {"a/b", "k", "section with slash"},
        {"a", "b/k", "key with slash"},
        {"QLX", "x=y", "a=b=c"},
        {"[QLX]", "[k]", "[v]"},
        {"QLX", ";comment", "#not a comment"},
        {"QLX", "#hash", ";semi"},
        {"QLX", "100%", "%41%"},
        {"QLX", " padded ", "  padded text  "},
        {"QLX", "quote\"d", "say \"hi\" \\ bye"},
        {"QLX", "line\nbreak", "two\nlines\r\n\ttab"},
        {"QLX", "", "empty key"},
        {"", "empty section", ""},
        {"General", "k", "general"},
        {"\x80\x9F\xFF", "\xE9t\xE9", "\x81\x8D\x8F\x90\x9D \x80 \xFF"},
        {"QLX", "dword", "dword:0000002a"},
    };
    // All rows are written before any is read, so two names that fell together in the file would
    // show as a wrong text.
    for (const Case& c : cases)
        ASSERT_TRUE(store.WriteProfileString(c.section, c.key, c.text)) << c.key;
    const CProfileStore again(path);
    for (const Case& c : cases)
        EXPECT_EQ(again.GetProfileString(c.section, c.key, "missing"), c.text) << c.section << " / " << c.key;
    // A text that looks like a number is still a text.
    EXPECT_EQ(again.GetProfileInt("QLX", "dword", -9), -9);
}

TEST_F(ProfileStore, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(store.WriteProfileInt("MyGame", "HighScore", 10));
    ASSERT_TRUE(store.WriteProfileInt("MYGAME", "highscore", 20));
    EXPECT_EQ(store.GetProfileInt("mygame", "HIGHSCORE", 0), 20);
    const std::string file = test::ReadHostFile(path);
    // The second write changed the value but not the names, which stay as first written.
    EXPECT_NE(file.find("[MyGame]"), std::string::npos);
    EXPECT_NE(file.find("HighScore="), std::string::npos);
    EXPECT_EQ(file.find("MYGAME"), std::string::npos);
}

TEST_F(ProfileStore, AValueOfTheOtherTypeReadsAsTheDefault)
{
    ASSERT_TRUE(store.WriteProfileInt("QLX", "n", 42));
    ASSERT_TRUE(store.WriteProfileString("QLX", "s", "42"));
    // The types are not converted into each other: the text "42" is no integer, and the integer 42
    // is no text.
    EXPECT_EQ(store.GetProfileString("QLX", "n", "default"), "default");
    EXPECT_EQ(store.GetProfileInt("QLX", "s", -1), -1);
    // Writing changes the type.
    ASSERT_TRUE(store.WriteProfileString("QLX", "n", "text now"));
    EXPECT_EQ(store.GetProfileInt("QLX", "n", -1), -1);
    EXPECT_EQ(store.GetProfileString("QLX", "n", ""), "text now");
}

TEST_F(ProfileStore, AFailedWriteLeavesTheStoreAsItWas)
{
    ASSERT_TRUE(store.WriteProfileString("QLX", "keep", "old value"));
    const std::string before = test::ReadHostFile(path);
    {
        // The limit leaves room for the old content plus 100 bytes, far less than the 10000
        // characters being added, so the write fails for lack of space.
        test::CFileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(store.WriteProfileString("QLX", "big", std::string(10000, 'x')));
    }
    EXPECT_EQ(test::ReadHostFile(path), before);
    // The value must not linger in memory after the failure, or this store would report something
    // the file does not hold.
    EXPECT_EQ(store.GetProfileString("QLX", "big", "absent"), "absent");
    EXPECT_EQ(store.GetProfileString("QLX", "keep", ""), "old value");
}

TEST_F(ProfileStore, AStoreThatCannotBeReadIsNotOverwritten)
{
    std::filesystem::create_directories(path);   // a folder where the file should be
    EXPECT_FALSE(store.WriteProfileInt("QLX", "X", 1));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(ProfileStore, HandEditedFilesAreRead)
{
    // The number form is hexadecimal, so "10" reads as 16 and "ffffffff" as -1 in 32 bits. "[QLX]"
    // and "[qlx]" are one section, so both X and Y are found in it. A text may stand without
    // quotes, and the bad line and the key before the first section are passed over.
    folder.MakeFile("hand.ini", "; comment\r\nstray=1\r\n[QLX]\r\n  X = dword:ffffffff \r\nName=plain text\r\n"
                                "bad line\r\n[qlx]\r\nY=dword:10\r\n");
    const CProfileStore hand(folder / "hand.ini");
    EXPECT_EQ(hand.GetProfileInt("QLX", "X", 0), -1);
    EXPECT_EQ(hand.GetProfileInt("QLX", "Y", 0), 16);
    EXPECT_EQ(hand.GetProfileString("QLX", "Name", ""), "plain text");
    EXPECT_EQ(hand.GetProfileInt("QLX", "stray", 0), 0);
}

TEST(ProfileStoreDefault, LivesUnderTheCompanyKeyAndProfileName)
{
    // Just the end is compared, because the folder in front depends on the user's environment.
    EXPECT_TRUE(CProfileStore::DefaultPath().ends_with("/Talvique/Quillanex Player 4.9.8.ini"));
}

}  // namespace
}  // namespace qlx
