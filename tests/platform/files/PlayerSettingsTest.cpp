/*
 * Checks a settings file of sections and key lines: loading it with warnings, typed reads,
 * overrides for one run, and writes that edit the file in place. Load remembers the path, and
 * Write later changes both that file and the values in memory. Text, Bool and Integer look at an
 * override before the file's value. Each test that touches files works in its own scratch folder,
 * while the last one changes the process environment and puts it back.
 */
#include "platform/files/PlayerSettings.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace qlx {
namespace {

using test::CScratchFolder;
using test::ReadHostFile;

TEST(PlayerSettings, ReadsSectionsKeysAndQuotedValuesAndWarnsAboutTheRest)
{
    CScratchFolder folder;
    // Mixes LF and CRLF endings, padded names and values, and three bad lines: 2, 7 and 12,
    // counted from one. Comments are skipped silently, and a bad line does not stop the lines
    // after it from being read.
    folder.MakeFile("s.conf", "# a comment\n"
                              "orphan = 1\n"
                              "[System]\n"
                              "  Wine =  /opt/wine/bin/wine  \r\n"
                              "windows_version = \"  5.1 \"\n"
                              "; another comment\n"
                              "not a line\n"
                              "[ window.abc ]\n"
                              "scale=2\n"
                              "scale=3\n"
                              "empty=\n"
                              "[broken\n");
    std::vector<std::string> warnings;
    const CPlayerSettings settings = CPlayerSettings::Load(folder / "s.conf", &warnings);

    // Section and key names are matched without regard to case, and the blanks and the carriage
    // return around the value are gone.
    EXPECT_EQ(settings.Text("system", "WINE"), "/opt/wine/bin/wine");
    // Quotes keep the blanks inside them, which would otherwise be trimmed like those of the line
    // above.
    EXPECT_EQ(settings.Text("SYSTEM", "windows_version"), "  5.1 ");
    EXPECT_EQ(settings.Text("window.abc", "scale"), "3");   // the last line of a key counts
    // A key with nothing after the equals sign is present with an empty text, unlike a missing
    // key, which gives nullopt.
    EXPECT_EQ(settings.Text("window.abc", "empty"), "");
    // The key stood before the section line, so it must not be counted in the section that
    // follows.
    EXPECT_EQ(settings.Text("system", "orphan"), std::nullopt);
    EXPECT_EQ(settings.Text("system", "directx", "9.0c"), "9.0c");
    // Has to stop the test on a wrong count, because the vector is indexed below.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], folder / "s.conf" + ": 2: a key before the first [SECTION]; skipped");
    EXPECT_NE(warnings[1].find(": 7: not a [SECTION]"), std::string::npos);
    EXPECT_NE(warnings[2].find(": 12: not a [SECTION]"), std::string::npos);
}

TEST(PlayerSettings, AMissingFileIsEmptyAndAFolderInItsPlaceIsReported)
{
    CScratchFolder folder;
    std::vector<std::string> warnings;
    CPlayerSettings missing = CPlayerSettings::Load(folder / "none.conf", &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(missing.Text("system", "wine"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.conf"));   // reading never creates it

    folder.MakeFolder("dir.conf");
    CPlayerSettings notAFile = CPlayerSettings::Load(folder / "dir.conf", &warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot be read"), std::string::npos);
    // Settings whose file exists but could not be read refuse to write, so whatever stands at that
    // path is not replaced.
    EXPECT_FALSE(notAFile.Write("system", "wine", "x"));

    // A FIFO without a writer is refused at once instead of being waited on.
    ASSERT_EQ(::mkfifo((folder / "fifo.conf").c_str(), 0600), 0);
    CPlayerSettings fifo = CPlayerSettings::Load(folder / "fifo.conf", &warnings);
    // Load appends to the caller's vector, so the warning about the folder is still at index 0.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("cannot be read"), std::string::npos);
    EXPECT_FALSE(fifo.Write("system", "wine", "x"));
}

TEST(PlayerSettings, TypedValuesFallBackToTheDefaultWhenTheTextIsNotOfTheType)
{
    struct SCase {
        const char* text;
        std::optional<bool> boolean;    // none: the default
        std::optional<int64_t> integer;
    };
    // "1" and "0" are valid as both types, while "2" is an integer but no boolean.
    // 9223372036854775808 is one more than the largest int64_t and is treated as no number instead
    // of being clamped. Trailing letters, a hex prefix or a doubled sign also make the whole text
    // invalid; there is no partial result such as 12 from "12abc".
    const SCase cases[] = {
        {"1", true, 1},         {"0", false, 0},          {"TRUE", true, {}},  {"off", false, {}},
        {" yes ", true, {}},    {"No", false, {}},        {"-42", {}, -42},    {"+7", {}, 7},
        {"12abc", {}, {}},      {"", {}, {}},             {"2", {}, 2},        {"9223372036854775808", {}, {}},
        {"0x10", {}, {}},       {"--1", {}, {}},
    };
    for (const SCase& c : cases) {
        CPlayerSettings settings;
        settings.Override({"s", "k", c.text});
        // Both defaults are tried because one alone could pass by chance: for "off", a default of
        // false would hide a failure to parse. The 99 below serves the same end, as no row holds
        // that number.
        EXPECT_EQ(settings.Bool("s", "k", true), c.boolean.value_or(true)) << c.text;
        EXPECT_EQ(settings.Bool("s", "k", false), c.boolean.value_or(false)) << c.text;
        EXPECT_EQ(settings.Integer("s", "k", 99), c.integer.value_or(99)) << c.text;
    }
    CPlayerSettings none;
    EXPECT_TRUE(none.Bool("s", "k", true));
    EXPECT_EQ(none.Integer("s", "k", -1), -1);
}

TEST(PlayerSettings, AssignmentsSplitAtTheLastDotBeforeTheEqualsSign)
{
    struct SCase {
        const char* text;
        bool ok;
        const char* section;
        const char* key;
        const char* value;
    };
    // The first equals sign ends the name, so "a=b c" stays whole as a value. The last dot before
    // it splits the name, which lets a section contain dots: "window.a.b.scale" gives "window.a.b"
    // and "scale". An empty value is accepted, but an empty section or key is not, nor is a
    // section with a bracket or line break, which could not stand in a section line.
    const SCase cases[] = {
        {"system.wine=/usr/bin/wine", true, "system", "wine", "/usr/bin/wine"},
        {"window.a.b.scale=2", true, "window.a.b", "scale", "2"},
        {"system.wine=a=b c", true, "system", "wine", "a=b c"},
        {"system.wine=", true, "system", "wine", ""},
        {"system.version=5.1", true, "system", "version", "5.1"},   // dots after '=' are the value's
        {"wine=x", false, "", "", ""},
        {"system.wine", false, "", "", ""},
        {".wine=x", false, "", "", ""},
        {"system.=x", false, "", "", ""},
        {"sys]tem.wine=x", false, "", "", ""},
        {"sys\ntem.wine=x", false, "", "", ""},
    };
    for (const SCase& c : cases) {
        const std::optional<SSettingAssignment> a = CPlayerSettings::ParseAssignment(c.text);
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        if (!a)
            continue;
        EXPECT_EQ(a->section, c.section);
        EXPECT_EQ(a->key, c.key);
        EXPECT_EQ(a->value, c.value);
    }
}

TEST(PlayerSettings, OverridesWinForTheRunAndNeverReachTheFile)
{
    CScratchFolder folder;
    folder.MakeFile("s.conf", "[system]\nwine = wine64\n");
    CPlayerSettings settings = CPlayerSettings::Load(folder / "s.conf");
    // The override is spelled in another case than the file and still covers its key.
    settings.Override({"SYSTEM", "Wine", "/opt/wine"});
    EXPECT_EQ(settings.Text("system", "wine"), "/opt/wine");

    ASSERT_TRUE(settings.Write("system", "wine", "wine-stable"));
    // The write succeeded, yet reads keep giving the override; the new value shows in the file
    // alone.
    EXPECT_EQ(settings.Text("system", "wine"), "/opt/wine");
    EXPECT_EQ(ReadHostFile(folder / "s.conf"), "[system]\nwine = wine-stable\n");
}

TEST(PlayerSettings, WritesKeepTheRestOfTheFileAndReadBackTheSame)
{
    CScratchFolder folder;
    // The blanks after "wine64", the comments and the empty line are there to prove that lines a
    // write does not concern stay byte for byte as they were.
    const std::string original = "# my settings\n"
                                 "[system]\n"
                                 "wine = wine64   \n"
                                 "\n"
                                 "; window choices\n"
                                 "[window.abc]\n"
                                 "scale = 2\n";
    folder.MakeFile("s.conf", original);
    CPlayerSettings settings = CPlayerSettings::Load(folder / "s.conf");

    // The replaced line takes the spelling of the writer, so "scale" becomes "SCALE" in the file.
    ASSERT_TRUE(settings.Write("window.abc", "SCALE", "3"));            // replaced in place
    ASSERT_TRUE(settings.Write("System", "directx", "9.0c"));           // after the section's last key
    ASSERT_TRUE(settings.Write("window.def", "fullscreen", "1"));       // a new section at the end
    // Leading and trailing blanks would be trimmed on reading, so the value is written inside an
    // added pair of quotes. The inner quotes are not escaped; reading removes just the outermost
    // pair, and the original text comes back.
    ASSERT_TRUE(settings.Write("system", "windows_version", " \"odd\" "));
    EXPECT_EQ(ReadHostFile(folder / "s.conf"), "# my settings\n"
                                               "[system]\n"
                                               "wine = wine64   \n"
                                               "directx = 9.0c\n"
                                               "windows_version = \" \"odd\" \"\n"
                                               "\n"
                                               "; window choices\n"
                                               "[window.abc]\n"
                                               "SCALE = 3\n"
                                               "\n"
                                               "[window.def]\n"
                                               "fullscreen = 1\n");

    const CPlayerSettings reread = CPlayerSettings::Load(folder / "s.conf");
    // The object that did the writing and a fresh load must agree, or memory and file have drifted
    // apart. The cast gives both pointers the same type, which the braced list needs for
    // deduction.
    for (const CPlayerSettings* s : {const_cast<const CPlayerSettings*>(&settings), &reread}) {
        EXPECT_EQ(s->Integer("window.abc", "scale", 0), 3);
        EXPECT_TRUE(s->Bool("window.def", "fullscreen", false));
        EXPECT_EQ(s->Text("system", "windows_version"), " \"odd\" ");
        EXPECT_EQ(s->Text("system", "wine"), "wine64");
    }
}

TEST(PlayerSettings, TheFirstWriteCreatesTheFolderAndBadWritesLeaveTheFileAlone)
{
    CScratchFolder folder;
    // None of these folders exists yet; loading leaves it so, and the first write has to make
    // them.
    CPlayerSettings settings = CPlayerSettings::Load(folder / "config/qlxplayer/qlxplayer.conf");
    ASSERT_TRUE(settings.Write("system", "wine", "wine"));
    EXPECT_EQ(ReadHostFile(folder / "config/qlxplayer/qlxplayer.conf"), "[system]\nwine = wine\n");

    // A line break in the value would start a new line of the file and be read back as something
    // else.
    EXPECT_FALSE(settings.Write("system", "wine", "two\nlines"));
    // A key with a dot could not be addressed by an assignment, which splits at the last dot.
    EXPECT_FALSE(settings.Write("system", "a.b", "x"));
    EXPECT_FALSE(settings.Write("sys[tem", "wine", "x"));
    EXPECT_FALSE(settings.Write("", "wine", "x"));
    EXPECT_FALSE(CPlayerSettings().Write("system", "wine", "x"));   // settings without a file
    EXPECT_EQ(ReadHostFile(folder / "config/qlxplayer/qlxplayer.conf"), "[system]\nwine = wine\n");
    // Refused writes must leave the value in memory unchanged as well as the file.
    EXPECT_EQ(settings.Text("system", "wine"), "wine");

    // With a plain file in the folder's place the folder cannot be created, so the write fails,
    // and the value must not appear in memory either.
    folder.MakeFile("blocked", "a file where the folder should be");
    CPlayerSettings blocked = CPlayerSettings::Load(folder / "blocked/qlxplayer.conf");
    EXPECT_FALSE(blocked.Write("system", "wine", "x"));
    EXPECT_EQ(blocked.Text("system", "wine"), std::nullopt);
}

TEST(PlayerSettings, TheDefaultFileIsUnderTheXdgConfigHome)
{
    // The values are copied into strings because the pointers from getenv may become invalid once
    // setenv is called.
    const std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // Kept apart from the saved text, since a variable that is set but empty is not the same as
    // one that is unset.
    const bool hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(CPlayerSettings::DefaultPath(), "/x/config/qlxplayer/qlxplayer.conf");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);   // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(CPlayerSettings::DefaultPath(), "/home/u/.config/qlxplayer/qlxplayer.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CPlayerSettings::DefaultPath(), "/home/u/.config/qlxplayer/qlxplayer.conf");

    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (hadXdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
} // namespace qlx
