// Projects that try to hang the player or flood its log: the run ends in bounded time with a
// status and a log that says why.

#include "support/HeadlessRun.h"

#include <sys/stat.h>

namespace qlx::e2e {
namespace {

class HostileProjectsTest : public HeadlessTest {};

// A loop that never waits never moves the virtual clock, so only --timeout ends it: status 2,
// the timeout line, and the outputs as the run stood.
TEST_F(HostileProjectsTest, TimeoutEndsALoopThatNeverWaits)
{
    CProjectBuilder project;
    SetScript(project.Page().startScript, "started=1\nFor i=1 To 2000000000\nn=n+1\nNext i\nended=1");
    const SRunResult r = Run(project, "", {"--timeout", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.Lines("timeout "), std::vector<std::string>{"timeout 1"});
    EXPECT_EQ(r.Number("started"), "1");
    EXPECT_EQ(r.Number("ended"), "<unset>");
}

// The same script error over and over is logged once and then counted.
TEST_F(HostileProjectsTest, RepeatedScriptErrorsAreCountedNotLogged)
{
    CProjectBuilder project;
    SetScript(project.Page().startScript, "For i=1 To 500\nRunScriptCode(\"Bogus()\", \"1\")\nNext i");
    const SRunResult r = Run(project, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.Lines("script-error ").size(), 1u);
    EXPECT_EQ(r.Lines("message-box ").size(), 1u);
    const std::vector<std::string> repeated = r.Lines("repeated ");
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[0].rfind("repeated 499 | ", 0), 0u) << repeated[0];
}

// A FIFO named as the project is refused at once rather than waited on.
TEST_F(HostileProjectsTest, AFifoAsTheProjectIsRefused)
{
    const std::string fifo = Folder() + "/game.qxd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const SRunResult r = Run(fifo, "");
    EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace qlx::e2e
