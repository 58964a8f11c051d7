// The player's own options as a run sees them: the code page of texts, the folder shown as the CD
// drive, the script errors of the log.

#include "support/HeadlessRun.h"

#include <QDir>

namespace qlx::e2e {
namespace {

class OptionsTest : public HeadlessTest {};

TEST_F(OptionsTest, CodePageDecidesHowProjectTextsLeaveThePlayer)
{
    CProjectBuilder project;
    // The project stores the single byte E9, and the file is built once, so only the option can
    // change the result: U+00E9 leaves as C3 A9 in UTF-8, U+0439 as D0 B9.
    SetScript(project.Page().startScript, "letter$ = '\xE9'");
    const std::string path = WriteProject(project);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "\xC3\xA9"},                          // Windows-1252: e with acute accent
        {{"--codepage", "1251"}, "\xD0\xB9"},      // Windows-1251: short i
    };
    // The first case passes no options, which pins Windows-1252 as the default.
    for (const auto& [options, utf8] : cases)
        EXPECT_EQ(Run(path, "", options).Text("letter$"), utf8);
    EXPECT_EQ(Run(path, "", {"--codepage", "klingon"}).status, 1);
}

TEST_F(OptionsTest, CdFolderIsTheCdDrive)
{
    const std::string cd = Folder() + "/disc";
    QDir().mkpath(QString::fromStdString(cd));
    // The last line has no line ending, so a count of 3 shows that it is counted too.
    WriteFile("disc/tracks.txt", "one\r\ntwo\r\nthree");
    CProjectBuilder project;
    SetScript(project.Page().startScript, "lines = nol(<CD>\\tracks.txt)");
    EXPECT_EQ(Run(WriteProject(project), "", {"--cd", cd}).Number("lines"), "3");
    EXPECT_EQ(Run(WriteProject(project), "").Number("lines"), "0") << "no CD drive without the option";
}

TEST_F(OptionsTest, ScriptErrorsAreLogged)
{
    CProjectBuilder project;
    SetScript(project.Page().startScript, "RunScriptCode(\"Bogus()\", \"1\")");
    SRunResult r = Run(project, "");
    // An assertion rather than an expectation, because the next line indexes the first entry.
    ASSERT_EQ(r.Lines("script-error ").size(), 1u);
    EXPECT_NE(r.Lines("script-error ")[0].find("Unknown function bogus"), std::string::npos) << r.log.back();
    EXPECT_EQ(r.Lines("message-box ").size(), 1u);
}

TEST_F(OptionsTest, BadOptionsAndEventsEndTheRunWithAReason)
{
    CProjectBuilder project;
    const std::string path = WriteProject(project);
    SRunResult r = Run(path, "jump 1 2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1: unknown event jump"), std::string::npos) << r.err;
    r = Run(path, "", {"--scale", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--scale"), std::string::npos) << r.err;
    r = Run(path, "", {"--cd", Folder() + "/nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qlxplayer: --cd needs a folder: " + Folder() + "/nowhere does not exist\n");
    // An empty log means that a bad option is reported on the standard error alone, without a
    // message box.
    EXPECT_TRUE(r.log.empty());
}

TEST_F(OptionsTest, DamagedStandAloneFilesAreReportedAndNotPlayed)
{
    // Builds 2 + 70 + 10 bytes up to the end of the marker, then the size as four little-endian
    // bytes, 86 in all. A size of 0xFF (255) exceeds the whole file, while 0x40 (64) reaches back
    // only into the x filler.
    auto file = [](std::string_view marker, uint8_t size) {
        std::string bytes = "MZ" + std::string(70, 'x') + std::string(marker);
        bytes += char(size);
        bytes += std::string(3, '\0');
        return bytes;
    };
    const std::pair<std::string, const char*> cases[] = {
        {file("STANDALONE", 0xFF), "message-box qlxplayer | Corrupted stand-alone file (2) -> 1"},   // before the start
        {file("STANDALONE", 0x40), "message-box qlxplayer | Corrupted stand-alone file (2) -> 1"},   // no project magic
        {file("STANDALON_", 0x40), "message-box qlxplayer | "},   // no trailer: only a file that is no project
    };
    for (const auto& [bytes, line] : cases) {
        SRunResult r = Run(WriteFile("game.exe", bytes), "");
        EXPECT_EQ(r.status, 1);
        // Exactly one entry means the box was shown and no page was logged; it also guards the
        // index below.
        ASSERT_EQ(r.log.size(), 1u);
        // Searching backwards from position 0 makes this a prefix test, so the third case accepts
        // whatever reason follows the bar.
        EXPECT_EQ(r.log[0].rfind(line, 0), 0u) << r.log[0];
    }
}

} // namespace
} // namespace qlx::e2e
