#pragma once
// Tests of the player in a real window: each test gets its own X display with a window manager
// (support/PrivateDisplay.h) and its own user folders (as HeadlessTest gives them), plays a
// project there in a separate player process and looks at the display as a user's eyes would.
// Needs QLX_BARE_PLAYER, the path of the plain player.

#include "support/HeadlessRun.h"
#include "support/PrivateDisplay.h"

#include <QProcess>
#include <QStringList>

#include <memory>

namespace qlx::e2e {

// The pixel a window shows for a colour of a project (0x00BBGGRR).
inline QRgb ShownRgb(uint32_t colour)
{
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

class RealWindowTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        std::string error;
        xtest::CPrivateDisplay::SOptions options;
        options.windowManager = true;
        ASSERT_TRUE(display.Start(options, error)) << error;
    }

    void TearDown() override
    {
        StopPlayer();
        display.Stop();
        HeadlessTest::TearDown();
    }

    // Plays the project in a window on the display (the options go before the project) and gives
    // back its client window, found by the project's title; 0 when none appeared.
    uint32_t Play(const CProjectBuilder& project, const QStringList& options = {})
    {
        StopPlayer();
        const std::string path = WriteProject(project, "window-" + std::to_string(++m_plays) + ".qxd");
        m_player = std::make_unique<QProcess>();
        m_player->setProcessEnvironment(display.Environment());
        m_player->setProcessChannelMode(QProcess::MergedChannels);
        m_player->start(QStringLiteral(QLX_BARE_PLAYER), QStringList(options) << QString::fromStdString(path));
        if (!m_player->waitForStarted(30000))
            return 0;
        return display.WaitForWindow(project.settings.title);
    }

    // What the player printed so far (for failure messages).
    std::string PlayerOutput()
    {
        if (!m_player)
            return m_output;
        m_output += m_player->readAll().toStdString();
        if (m_player->state() == QProcess::NotRunning)
            return m_output + "[the player ended with status " + std::to_string(m_player->exitCode()) + "]";
        return m_output;
    }

    // Waits for the player to end by itself (its close box, its exit path); false when it still
    // runs after the bound.
    bool WaitForPlayerEnd(int timeoutMs = 20000)
    {
        return !m_player || m_player->state() == QProcess::NotRunning || m_player->waitForFinished(timeoutMs);
    }

    void StopPlayer()
    {
        if (!m_player)
            return;
        if (m_player->state() != QProcess::NotRunning) {
            m_player->terminate();
            if (!m_player->waitForFinished(10000)) {
                m_player->kill();
                m_player->waitForFinished(10000);
            }
        }
        m_player.reset();
    }

    xtest::CPrivateDisplay display;

private:
    std::unique_ptr<QProcess> m_player;
    std::string m_output;
    int m_plays = 0;
};

} // namespace qlx::e2e
