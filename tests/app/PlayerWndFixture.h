#pragma once
// The player window driven directly by a test: the services the application object would hand it,
// over a private folder, and the window made from a project built in code.

#include "app/PlayerWnd.h"

#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "platform/files/ProfileStore.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "system/SystemLauncher.h"
#include "writer/ProjectBuilder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::test {

// What the application object hands a player window besides its message loop and window: a
// private folder (the C: drive and the settings file), headless dialogs, the launcher, and the run
// log kept in memory.
class CPlayerServiceSet {
public:
    // The dialogs pump `dialogLoop` while a box is open; null for none.
    explicit CPlayerServiceSet(CHeadlessMessageLoop* dialogLoop)
        : dialogs(dialogLoop), files((dir.path() + "/c").toStdString()),
          profile((dir.path() + "/profile.ini").toStdString()), launcher(LauncherServices())
    {
        dialogs.SetLogSink([this](std::string_view line) { log.emplace_back(line); });
    }

    SLauncherServices LauncherServices()
    {
        SLauncherServices services;
        services.log = [this](std::string_view line) { log.emplace_back(line); };
        services.dialogs = &dialogs;
        services.files = &files;
        services.headless = true;
        return services;
    }

    // The services of a window on the given loop and window; a test adds its own before it starts
    // the window.
    SPlayerServices Services(IMessageLoop& loop, IHostWindow& window)
    {
        SPlayerServices services;
        services.loop = &loop;
        services.window = &window;
        services.dialogs = &dialogs;
        services.files = &files;
        services.profile = &profile;
        services.macros = &macros;
        services.launcher = &launcher;
        services.log = [this](std::string_view line) { log.emplace_back(line); };
        services.programPath = "Z:\\games\\game.exe";
        return services;
    }

    QTemporaryDir dir;
    CHeadlessDialogs dialogs;
    CHostFileSystem files;
    CProfileStore profile;
    CPathMacros macros;
    CSystemLauncher launcher;
    std::vector<std::string> log;
};

// The player window on the headless back end, driven directly by a test.
class CPlayerWndFixture : public ::testing::Test, public CPlayerServiceSet {
protected:
    CPlayerWndFixture() : CPlayerServiceSet(&loop) {}

    SPlayerServices Services() { return CPlayerServiceSet::Services(loop, window); }

    // Loads the project and initialises the window, as the application object does.
    CPlayerWnd& Start(const CProjectBuilder& project, SPlayerServices services)
    {
        player.reset();   // one window per loop: the old one lets go of the loop when it goes
        player = std::make_unique<CPlayerWnd>(std::move(services));
        EXPECT_TRUE(player->LoadProjectBytes(project.Build()));
        player->OnInitDialog();
        return *player;
    }

    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    std::unique_ptr<CPlayerWnd> player;
};

} // namespace qlx::test
