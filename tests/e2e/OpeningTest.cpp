// What the plain player does with the file it is given: a file it cannot play is a message that
// names it by its host path and says why, in a box and on the standard error, with status 1; with
// no file at all it asks for one.

#include "support/HeadlessRun.h"

#include <QDir>

namespace qlx::e2e {
namespace {

class OpeningTest : public HeadlessTest {};

TEST_F(OpeningTest, AFileThatDoesNotPlayIsNamedWithTheReason)
{
    CProjectBuilder project;
    project.Page().name = "Start";
    project.AddObject(kKindText, "Greeting", {0, 0, 80, 20}).text = "Hello";
    const std::vector<uint8_t> whole = project.Build();
    const std::string cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    QDir().mkpath(QString::fromStdString(Folder() + "/folder.qxd"));
    const std::string folder = Folder();
    const std::pair<std::string, std::string> cases[] = {
        {folder + "/missing.qxd", "Cannot open " + folder + "/missing.qxd: no such file"},
        {folder + "/folder.qxd", folder + "/folder.qxd is a folder"},
        {WriteFile("empty.qxd", ""), folder + "/empty.qxd is not a project file"},
        {WriteFile("notes.txt", "Quillanex notes\n"), folder + "/notes.txt is not a project file"},
        {WriteFile("cut.qxd", cut),
         folder + "/cut.qxd is damaged (truncated at byte " + std::to_string(cut.size()) + ")"},
        {WriteFile("zero.qxd", "\x09Quillanex"),
         folder + "/zero.qxd is damaged (This file is corrupted or it was created for new version of QLX player)"},
    };
    for (const auto& [path, message] : cases) {
        SRunResult r = Run(path, "");
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.err, "qlxplayer: " + message + "\n");
        EXPECT_EQ(r.log, std::vector<std::string>{"message-box qlxplayer | " + message + " -> 1"});
    }
}

TEST_F(OpeningTest, WithoutAProjectThePlayerAsksForOne)
{
    CProjectBuilder project;
    project.Page().name = "Chosen";
    const std::string path = WriteProject(project);

    SRunResult chosen = Run("", "choose " + path + "\n");
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.Lines("dialog open -> "), std::vector<std::string>{"dialog open -> " + path});
    EXPECT_EQ(chosen.Lines("page "), std::vector<std::string>{"page Chosen"});
    EXPECT_EQ(chosen.Text("CmdLineParam$[0]"), "1");

    SRunResult cancelled = Run("", "");
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.log, std::vector<std::string>{"dialog open -> cancel"});
    EXPECT_NE(cancelled.err.find("no project to play"), std::string::npos) << cancelled.err;
}

} // namespace
} // namespace qlx::e2e
