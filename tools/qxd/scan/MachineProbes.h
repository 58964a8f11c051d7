#pragma once
// What the scanner asks of this machine, each through the player's own look-up: how the launcher
// would run a program (and whether Wine is there for a Windows one), whether Flash objects find a
// Ruffle copy, whether program windows can be shown (an X11 display), and whether GStreamer plays
// a media file. Tests give their own answers through the interface.

#include "platform/files/PlayerSettings.h"
#include "system/SystemLauncher.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {
class CHostFileSystem;
}

namespace qlx::scan {

class IMachineProbes {
public:
    virtual ~IMachineProbes() = default;
    // How the launcher would run `program` (Windows form, path macros expanded), with relative
    // names taken against files' current directory.
    virtual SRunPlan PlanRun(const CHostFileSystem& files, std::string_view program) = 0;
    virtual bool HasRuffle() = 0;
    virtual bool HasX11Display() = 0;
    // Why GStreamer cannot play the file (a host path); none when it can.
    virtual std::optional<std::string> MediaProblem(const std::string& hostPath) = 0;
    // The library the player would load for a transition plug-in name (macros expanded): only its
    // own plug-in folders count, never the project's. None when there is none.
    virtual std::optional<std::string> FindTransitionPlugin(std::string_view name) = 0;
};

class CMachineProbes : public IMachineProbes {
public:
    // settings: the player's (system.wine, flash.bundled); playerPath: the host path of the player
    // whose Ruffle copy counts.
    CMachineProbes(CPlayerSettings settings, std::string playerPath);

    SRunPlan PlanRun(const CHostFileSystem& files, std::string_view program) override;
    bool HasRuffle() override;
    bool HasX11Display() override;
    std::optional<std::string> MediaProblem(const std::string& hostPath) override;
    std::optional<std::string> FindTransitionPlugin(std::string_view name) override;

private:
    CPlayerSettings m_settings;
    std::string m_playerPath;
    std::optional<bool> m_ruffle;
    std::optional<bool> m_x11;
    // A collection names the same clips from many projects: each file is opened once.
    std::map<std::string, std::optional<std::string>> m_media;
};

} // namespace qlx::scan
