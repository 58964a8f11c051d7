#pragma once
// The launcher of the player: host programs run directly, Windows programs (.exe, .com) and batch
// files (.bat, .cmd) through Wine, documents and folders open with the desktop's handler, and a
// new copy of the player starts on another project. Every launch writes its `launch` log line;
// failures show the message boxes the player always showed, with the Windows error that matches
// what Linux reported.
//
// In headless runs programs of mode 1 really run (so that waiting and exit codes can be checked);
// documents, folders and new copies are only written to the log.

#include "platform/CodePage.h"
#include "system/Launcher.h"
#include "system/LaunchOptions.h"
#include "system/ProcessStart.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CHostFileSystem;
class CPlayerSettings;
class IDialogs;
class IProgramWindows;

struct SLauncherServices {
    std::function<void(std::string_view line)> log;
    IDialogs* dialogs = nullptr;                 // the failure boxes; none: failures are only logged
    const CHostFileSystem* files = nullptr;      // Windows paths to host paths
    const CPlayerSettings* settings = nullptr;   // system.wine
    std::function<std::string(std::string_view)> expandPathMacros;
    std::string ownExecutable;                   // host path of the player, for new copies
    CCodePage codePage;
    bool headless = false;
    // Called between the looks at a program the player waits for (every 100 ms) and while the
    // window of a new program is looked for: lets the window paint. False ends the wait (the
    // player closes). Empty: the wait blocks until the program ends.
    std::function<bool()> keepWaiting;
    // Called with true when such a wait begins and with false when it ends: the window's timers,
    // posted messages and input wait meanwhile (the close box excepted).
    std::function<void(bool waiting)> holdWhileWaiting;
    // Opens a host document or folder with the desktop's handler; false when there is none.
    std::function<bool(const std::string& hostPath)> openWithDesktop;
    IProgramWindows* programWindows = nullptr;   // none: show and raise modes are not applied
};

class CSystemLauncher : public ILauncher {
public:
    static constexpr uint32_t kStillActive = 259;

    explicit CSystemLauncher(SLauncherServices services);

    uint32_t LaunchTarget(std::string_view program, std::string_view parameters, int32_t mode) override;

    SRunPlan PlanRun(std::string_view program, std::string_view programParameters) const override;

    // The Wine command of this launcher's settings (see qlx::WineCommand).
    std::vector<std::string> WineCommand() const;

    // The command line a new copy gets: the project in double quotes and, when there is a
    // parameter, the new-window marker and the parameter in double quotes.
    static std::string NewCopyCommandLine(std::string_view project, std::string_view parameter);

private:
    uint32_t Run(const std::string& program, const std::string& parameters);
    uint32_t Open(const std::string& program, int32_t mode);
    uint32_t StartNewCopy(const std::string& project, std::string_view parameter);
    void ArrangeWindow(CChildProcess& process, const SRunPlan& plan, const std::set<pid_t>& runningBefore,
                       const SLaunchOptions& options);
    uint32_t WaitForExit(CChildProcess& process);
    void ShowShellError(int code, std::string_view program);
    void ShowSystemError(int error, std::string_view program);
    void KeepRunning(CChildProcess process);
    std::optional<std::string> HostPath(std::string_view program) const;

    SLauncherServices m_services;
    // Programs started without waiting; looked at on each launch so that ended ones are reaped.
    std::vector<CChildProcess> m_running;
};

} // namespace qlx
