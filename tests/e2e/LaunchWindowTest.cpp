// Programs a project starts, in a real window under a window manager: the options of a run reach
// the new program's first window, found by its process.

#include "support/RealWindowTest.h"

#include <QProcess>

#include <csignal>

namespace qlx::e2e {
namespace {

#ifdef QLX_BARE_PLAYER

class LaunchWindowTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        // The program started runs in a session of its own: it ends here, not with the player.
        if (m_launched)
            if (const std::optional<std::string> pid = Property(m_launched, "_NET_WM_PID"))
                ::kill(pid_t(std::stol(pid->substr(pid->rfind(' ') + 1))), SIGTERM);
        RealWindowTest::TearDown();
    }

    std::optional<std::string> Property(uint32_t window, const char* name)
    {
        QProcess xprop;
        xprop.setProcessEnvironment(display.Environment());
        xprop.start("xprop", {"-id", QString::number(window), name});
        if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
            return std::nullopt;
        return xprop.readAllStandardOutput().trimmed().toStdString();
    }

    // The outer project runs the plain player on a second project with the options in front.
    uint32_t LaunchSecond(const std::string& options)
    {
        CProjectBuilder second;
        second.settings.title = "Second";
        second.settings.pageWidth = 200;
        second.settings.pageHeight = 120;
        second.settings.caption = true;
        second.settings.resizable = true;
        second.settings.maximizeButton = true;
        const std::string secondPath = WriteProject(second, "second.qxd");
        CProjectBuilder first;
        first.settings.title = "Launcher";
        first.settings.pageWidth = 200;
        first.settings.pageHeight = 120;
        first.settings.caption = true;
        SetScript(first.Page().startScript,
                  "Run(\"Z:" + std::string(QLX_BARE_PLAYER) + "\", \"" + options + " Z:" + secondPath + "\")");
        if (!Play(first))
            return 0;
        m_launched = display.WaitForWindow("Second");
        return m_launched;
    }

    uint32_t m_launched = 0;
};

TEST_F(LaunchWindowTest, TopmostKeepsTheNewProgramsWindowAbove)
{
    const uint32_t window = LaunchSecond("TOPMOST(20000)");
    ASSERT_NE(window, 0u) << PlayerOutput();
    EXPECT_TRUE(display.WaitUntil([&] {
        return Property(window, "_NET_WM_STATE").value_or("").find("_NET_WM_STATE_ABOVE") != std::string::npos;
    })) << Property(window, "_NET_WM_STATE").value_or("no state");
}

TEST_F(LaunchWindowTest, MaximizeFillsTheScreen)
{
    const uint32_t window = LaunchSecond("MAXIMIZE");
    ASSERT_NE(window, 0u) << PlayerOutput();
    EXPECT_TRUE(display.WaitUntil([&] {
        const std::optional<SRect> frame = display.FrameRect(window);
        return frame && frame->Width() >= 1000 && frame->Height() >= 700;
    })) << Property(window, "_NET_WM_STATE").value_or("no state");
}

TEST_F(LaunchWindowTest, WaitingForAProgramThatNeverEndsKeepsPaintingAndTheCloseBox)
{
    CProjectBuilder project;
    project.settings.title = "Waiting";
    project.settings.pageWidth = 200;
    project.settings.pageHeight = 120;
    project.settings.caption = true;
    project.Page().backgroundColour = 0x0000FF;   // red
    // A program that never ends by itself, and tells who it is so that the test can end it.
    const std::string program = WriteFile("forever", "#!/bin/sh\necho $$ > \"" + Folder() + "/forever.pid\"\nexec sleep 600\n");
    QFile::setPermissions(QString::fromStdString(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    SetScript(project.Page().startScript, "Run(\"Z:" + program + "\", \"WAIT\")\nafter = 1");
    const uint32_t window = Play(project);
    ASSERT_NE(window, 0u) << PlayerOutput();
    // The start script is still waiting, and the page is on the screen all the same.
    EXPECT_TRUE(display.WaitUntil([&] {
        const QImage shot = display.Grab(window);
        return !shot.isNull() && shot.pixel(100, 60) == qRgb(255, 0, 0);
    }));
    // The close box, clicked again while the window is still there (a click may come before the
    // window takes it on a busy machine).
    EXPECT_TRUE(display.WaitUntil([&] {
        if (display.FindWindow("Waiting") == 0)
            return true;
        display.RequestClose(window);
        return false;
    })) << PlayerOutput();
    QFile pidFile(QString::fromStdString(Folder() + "/forever.pid"));
    ASSERT_TRUE(display.WaitUntil([&] { return pidFile.size() > 0; }));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLong());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the program goes on after the player closed";
    ::kill(pid, SIGTERM);
}

#endif

} // namespace
} // namespace qlx::e2e
