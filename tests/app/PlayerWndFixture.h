#pragma once
// The player window on the headless back end, driven directly by a test: the services the
// application object would hand it, over a private folder (the C: drive and the settings file),
// and the window made from a project built in code.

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

class CPlayerWndFixture : public ::testing::Test {
protected:
    CPlayerWndFixture()
        : files((dir.path() + "/c").toStdString()), profile((dir.path() + "/profile.ini").toStdString()),
          launcher(LauncherServices())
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

    // The services of every window made here; a test adds its own before it starts the window.
    SPlayerServices Services()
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

    // Loads the project and initialises the window, as the application object does.
    CPlayerWnd& Start(const CProjectBuilder& project, SPlayerServices services)
    {
        player.reset();   // one window per loop: the old one lets go of the loop when it goes
        player = std::make_unique<CPlayerWnd>(std::move(services));
        EXPECT_TRUE(player->LoadProjectBytes(project.Build()));
        player->OnInitDialog();
        return *player;
    }

    QTemporaryDir dir;
    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    CHeadlessDialogs dialogs{&loop};
    CHostFileSystem files;
    CProfileStore profile;
    CPathMacros macros;
    CSystemLauncher launcher;
    std::vector<std::string> log;
    std::unique_ptr<CPlayerWnd> player;
};

} // namespace qlx::test
