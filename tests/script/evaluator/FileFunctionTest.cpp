/*
 * Runs the script functions that count, read, write and rewrite lines of text files against a real
 * temporary folder. Scripts name files by drive paths, which the host file system maps below that
 * folder, while the tests prepare and check the same files with standard streams. Results of text
 * functions go through the variable r$, and failures are looked for in the host's message list
 * rather than in the evaluator's error state.
 */
#include "TestHost.h"

#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "script/Evaluator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace qlx {
namespace {

namespace fs = std::filesystem;

// A fresh folder that stands for drive C: of the scripts.
class FileFunctions : public ::testing::Test {
protected:
    FileFunctions()
        : root(MakeRoot()), files(root.string()), evaluator(&host, &macros)
    {
        // The evaluator reaches files through the host, so this pointer has to be set before a
        // test touches a file.
        host.files = &files;
        // There is no backslash at the end, yet '<SrcDir>notes.txt' must still resolve to
        // C:\Game\notes.txt.
        macros.SetSrcDir("C:\\Game");
        fs::create_directories(root / "Game");
    }
    ~FileFunctions() override { fs::remove_all(root); }

    // Static because it runs in the initialiser list before any member exists. mkdtemp() fills in
    // the X characters within the buffer it is given, so the pattern must be a writable string and
    // outlive the call.
    static fs::path MakeRoot()
    {
        std::string pattern = (fs::path(::testing::TempDir()) / "qlx-eval-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }
    // Binary mode keeps "\r\n" as two characters, so line breaks are compared exactly. A missing
    // file reads as empty text.
    std::string Read(const char* name) const
    {
        std::ifstream in(root / "Game" / name, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Replaces old content. The temporary stream closes at the end of the statement, so the text
    // is on disk before the evaluator looks.
    void Write(const char* name, std::string_view content) const
    {
        std::ofstream(root / "Game" / name, std::ios::binary) << content;
    }
    // Evaluate() returns a number, so a text result is assigned to r$ and fetched from there.
    std::string Text(const std::string& expression)
    {
        evaluator.Evaluate("r$ = " + expression);
        std::string text;
        evaluator.GetText("r$", text);
        return text;
    }

    // Declaration order is construction order: files needs a finished root, and evaluator is
    // handed the addresses of host and macros. Being last, evaluator is also destroyed first,
    // while both still exist.
    fs::path root;
    CHostFileSystem files;
    CPathMacros macros;
    test::CTestHost host;
    CEvaluator evaluator;
};

TEST_F(FileFunctions, WritesAppendsAndCountsLines)
{
    // The third argument of strtofile() appends and the fourth puts a line break before the
    // appended text. So 'two' starts a new line, while 'three' with 0 joins it as "twothree",
    // leaving two lines. When overwriting, the fourth argument has no effect.
    evaluator.SetText("f$", "C:\\Game\\notes.txt");
    EXPECT_EQ(evaluator.Evaluate("strtofile(f$, 'one', 0, 0)"), 1.0);
    EXPECT_EQ(Read("notes.txt"), "one");
    EXPECT_EQ(evaluator.Evaluate("strtofile('<SrcDir>notes.txt', 'two', true, TRUE)"), 1.0);
    EXPECT_EQ(Read("notes.txt"), "one\r\ntwo");
    EXPECT_EQ(evaluator.Evaluate("strtofile(f$, 'three', 1, 0)"), 1.0);
    EXPECT_EQ(Read("notes.txt"), "one\r\ntwothree");
    EXPECT_EQ(evaluator.Evaluate("nol(f$)"), 2.0);
    EXPECT_EQ(evaluator.Evaluate("strtofile(f$, 'new', false, 1)"), 1.0);
    EXPECT_EQ(Read("notes.txt"), "new");
    // Appending to a missing or empty file puts no line break first.
    EXPECT_EQ(evaluator.Evaluate("strtofile('C:\\Game\\fresh.txt', 'x', 1, 1)"), 1.0);
    EXPECT_EQ(Read("fresh.txt"), "x");
    EXPECT_EQ(evaluator.Evaluate("nol('C:\\Game\\missing.txt')"), 0.0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FileFunctions, ReadsLineRanges)
{
    Write("list.txt", "a\r\nb\r\nc\r\n");
    evaluator.SetText("f$", "C:\\Game\\list.txt");
    evaluator.SetNumber("first", 2);
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"strfromfile(f$, 1, -1)", "a\r\nb\r\nc"},   // no break after the last line
        {"strfromfile(f$, first, 1)", "b"},
        {"strfromfile(f$, 0, 2)", "a\r\nb"},          // a start below 1 counts as 1
        {"strfromfile(f$, 3, 5)", "c"},
        {"strfromfile(f$, 4, 1)", ""},
        {"strfromfile(f$, 1, 0)", ""},
        {"strfromfile('C:\\Game\\missing.txt', 1, -1)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.expression), c.expected) << c.expression;
    EXPECT_EQ(evaluator.Evaluate("nol(f$)"), 4.0);   // one more than the line breaks
}

TEST_F(FileFunctions, RewritesOneLine)
{
    Write("list.txt", "a\r\nb\r\nc");
    evaluator.SetText("f$", "C:\\Game\\list.txt");
    struct Case {
        const char* expression;
        const char* content;
    };
    const Case cases[] = {
        {"strtoline(f$, 'X', 2, 0)", "a\r\nX\r\nb\r\nc"},
        {"strtoline(f$, 'Y', 1, 1)", "Y\r\nX\r\nb\r\nc"},
        {"strtoline(f$, 'Z', 4, true)", "Y\r\nX\r\nb\r\nZ"},
        {"strtoline(f$, 'W', 9, 0)", "Y\r\nX\r\nb\r\nZ\r\nW"},   // beyond the end: added last
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluator.Evaluate(c.expression), 1.0) << c.expression;
        EXPECT_EQ(Read("list.txt"), c.content) << c.expression;
    }
    // The rewrite goes through a .tmp file next to the target, which must be gone afterwards.
    EXPECT_FALSE(fs::exists(root / "Game" / "list.txt.tmp"));
    EXPECT_EQ(evaluator.Evaluate("strtoline('C:\\Game\\made.txt', 'only', 1, 0)"), 1.0);
    EXPECT_EQ(Read("made.txt"), "only");
}

TEST_F(FileFunctions, FailuresShowTheirMessage)
{
    EXPECT_EQ(evaluator.Evaluate("strtofile('C:\\No\\x.txt', 'a', 0, 0)"), 0.0);
    EXPECT_EQ(evaluator.Evaluate("strtoline('C:\\No\\x.txt', 'a', 1, 0)"), 0.0);
    const std::vector<std::string> expected = {"Couldn't create the file!C:\\No\\x.txt",
                                               "Couldn't create temporary file!C:\\No\\x.txt.tmp"};
    EXPECT_EQ(host.messages, expected);
    // A failed write gives 0 and a host message, but it is no evaluation error.
    EXPECT_FALSE(evaluator.HasError());
}

// Devices and FIFOs are no text files: they read as missing at once, never without end and
// never waiting for a writer.
TEST_F(FileFunctions, DevicesAndFifosReadAsNoFile)
{
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. A
    // regression would therefore hang the test rather than fail an expectation.
    ASSERT_EQ(::mkfifo((root / "Game" / "pipe.txt").c_str(), 0600), 0);
    for (const char* path : {"Z:\\dev\\zero", "C:\\Game\\pipe.txt"}) {
        const std::string quoted = std::string("'") + path + "'";
        EXPECT_EQ(evaluator.Evaluate("nol(" + quoted + ")"), 0.0) << path;
        EXPECT_EQ(Text("strfromfile(" + quoted + ", 1, 1)"), "") << path;
    }
    EXPECT_FALSE(evaluator.HasError());
}

TEST_F(FileFunctions, NoFileSystemMeansNoFile)
{
    // Cleared after the evaluator was built, so the pointer must be looked up at each call.
    // Write() bypasses the host, so list.txt does exist, and its unchanged "a" shows that
    // strtofile() wrote nothing.
    host.files = nullptr;
    Write("list.txt", "a");
    EXPECT_EQ(evaluator.Evaluate("nol('C:\\Game\\list.txt')"), 0.0);
    EXPECT_EQ(Text("strfromfile('C:\\Game\\list.txt', 1, 1)"), "");
    EXPECT_EQ(evaluator.Evaluate("strtofile('C:\\Game\\list.txt', 'b', 0, 0)"), 0.0);
    EXPECT_EQ(Read("list.txt"), "a");
}

} // namespace
} // namespace qlx
