// What a project asks about the screen, answered by a player in a real window from the display it
// runs on: its depth and the work area its panels leave, on a private X display of known facts.

#include "support/HeadlessRun.h"
#include "support/PrivateDisplay.h"

#include <QFile>
#include <QProcess>

namespace qlx::e2e {
namespace {

#ifdef QLX_BARE_PLAYER

class ScreenFactsTest : public HeadlessTest {};

TEST_F(ScreenFactsTest, DepthAndWorkAreaComeFromTheDisplay)
{
    // A 16-bit 800 x 600 screen whose desktop has a 24-pixel panel at the top and a 50-pixel one
    // at the bottom.
    xtest::CPrivateDisplay display;
    xtest::CPrivateDisplay::SOptions options;
    options.screen = {800, 600};
    options.depth = 16;
    std::string error;
    ASSERT_TRUE(display.Start(options, error)) << error;
    display.SetWorkArea({0, 24, 800, 550});

    // The start script writes the answers beside the project and ends the player.
    const std::string answers = Folder() + "/answers.txt";
    std::string windowsPath = "Z:" + answers;
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    CProjectBuilder project;
    SetScript(project.Page().startScript,
              "c = screencolors()\nw = workareawidth()\nh = workareaheight()\nsw = screenwidth()\nsh = screenheight()\n"
              "a$ = char(c) + ' ' + char(w) + ' ' + char(h) + ' ' + char(sw) + ' ' + char(sh)\n"
              "n = strtofile('" + windowsPath + "', a$, 0, 0)\nExit()");
    QProcess player;
    player.setProcessEnvironment(display.Environment());
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(QStringLiteral(QLX_BARE_PLAYER), {QString::fromStdString(WriteProject(project))});
    // Its exit status is not looked at: in a sanitizer build the desktop libraries a window loads
    // (D-Bus) report leaks of their own at exit.
    ASSERT_TRUE(player.waitForFinished(60000)) << player.readAll().toStdString();
    QFile file(QString::fromStdString(answers));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << player.readAll().toStdString();
    EXPECT_EQ(file.readAll().toStdString(), "16 800 526 800 600");
}

#endif

} // namespace
} // namespace qlx::e2e
