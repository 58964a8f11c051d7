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

#endif

} // namespace
} // namespace qlx::e2e
