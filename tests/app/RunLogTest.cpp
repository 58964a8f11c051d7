/*
 * Writes lines through a run log, reads the file back and compares it with what should be there.
 * The cases cover script errors that repeat together with their message box, which are folded into
 * one count, and lines that must pass unchanged.
 */
#include "app/RunLog.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlx {
namespace {

std::vector<std::string> WriteAndRead(const std::vector<std::string>& lines)
{
    const test::CScratchFolder folder;
    const std::string path = folder / "log.txt";
    {
        // The inner block closes the log before the file is read. A count still pending at that
        // point is written then, which the "counted up to the end" case relies on.
        CRunLog log;
        EXPECT_TRUE(log.Open(path));
        for (const std::string& line : lines)
            log.Write(line);
    }
    std::vector<std::string> out;
    const std::string text = test::ReadHostFile(path);
    // Takes a line only up to its newline, so an unfinished last line would be missing from the
    // result.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// A script error that comes again at once with the same box after it is written once and then
// counted; anything else goes to the log as it came.
TEST(RunLog, ImmediateRepeatsOfAScriptErrorAreCounted)
{
    using V = std::vector<std::string>;
    const std::string error = "script-error Recursion in Script reached 50 levels.";
    const std::string box = "message-box qlx | Recursion in Script reached 50 levels. -> 1";
    struct SCase {
        const char* name;
        V in;
        V out;
    };
    // In the first case the pair comes three times: the first is written and the other two become
    // "repeated 2", placed before the next different line. In the third the error returns without
    // its box, so it is written out as it came.
    const SCase cases[] = {
        {"repeats", {error, box, error, box, error, box, "page Two"},
         {error, box, "repeated 2 | Recursion in Script reached 50 levels.", "page Two"}},
        {"counted up to the end", {error, box, error, box}, {error, box, "repeated 1 | Recursion in Script reached 50 levels."}},
        {"a repeat broken off", {error, box, error, "page Two"}, {error, box, error, "page Two"}},
        {"other errors", {error, box, "script-error other", box}, {error, box, "script-error other", box}},
        {"other lines repeat", {"page One", "page One", box, box}, {"page One", "page One", box, box}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(WriteAndRead(c.in), c.out) << c.name;
}

} // namespace
} // namespace qlx
