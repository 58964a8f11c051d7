#pragma once
// The application object: from the process's command line to the end of the run. It reads the
// player's options, finds the project (appended to this player, appended to a stand-alone file
// given as argument 0, or in a project file given as argument 0), keeps a one-instance project to
// one running copy (handing the command line to the copy that runs), builds the platform back end
// (a real window, or headless), and runs the player window until it closes.

#include "app/CommandLine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

struct SLauncherServices;
class CPlayerSettings;
struct SFlashInstallerServices;
struct SPlayerServices;

struct SAppIo {
    std::function<void(std::string_view text)> out;   // standard output
    std::function<void(std::string_view text)> err;   // standard error
    // Host path of the running player binary (the file whose trailer is read first).
    std::string ownExecutable;
};

class CPlayerApp {
public:
    static constexpr std::string_view kCompanyKey = "Talvique";
    static constexpr std::string_view kProfileName = "Quillanex Player 4.9.8";

    explicit CPlayerApp(SAppIo io);

    // argv without the program name. A Qt application object must exist: a widgets one, also for
    // --headless on the offscreen platform (web views are widgets), made after PrepareWebEngine.
    // Returns the exit status.
    int Run(const std::vector<std::string>& argv);

    // The facts the application object holds, in Windows form (valid once Run has started).
    int32_t ProjectVersion() const { return m_projectVersion; }
    const std::string& CdDrive() const { return m_cdDrive; }
    const std::string& TempFolder() const { return m_tempFolder; }
    const std::string& EmbeddedFolder() const { return m_embeddedFolder; }
    const std::string& WindowsFolder() const { return m_windowsFolder; }
    const std::string& SystemFolder() const { return m_systemFolder; }

    // A host path in the Windows form the player uses inside; a path already in that form stays.
    static bool IsWindowsForm(std::string_view path);

    // The folders Flash objects look for Ruffle in, in order: beside the player and where the
    // player is installed (unless the setting flash.bundled is off), then the component folder.
    static std::vector<std::string> RuffleFolders(const CPlayerSettings& settings, const std::string& executable);
    // Where a downloaded Ruffle is installed: $XDG_DATA_HOME/qlxplayer/components/ruffle.
    static std::string ComponentFolder();

private:
    struct SRun;
    struct SBackEnd;
    // The start-up steps of Run, in their order. Each one that can end the run returns the exit
    // status when it does, and nothing when the run goes on.
    std::optional<int> ReadOptions(SRun& run, const std::vector<std::string>& argv);
    std::optional<int> ChooseCodePage(SRun& run);
    void ReadSettings(SRun& run);
    std::optional<int> ReadEvents(SRun& run);
    std::optional<int> OpenLog(SRun& run);
    void SetUpFiles(SRun& run);
    void MakeBackEnd(SRun& run);
    void SplitProjectCommandLine(SRun& run);
    std::optional<int> FindProject(SRun& run);
    // The open dialog of a player started without a project.
    std::optional<int> AskForProject(SRun& run);
    std::optional<int> TakeSingleInstance(SRun& run);
    void SetUpPathMacros(SRun& run);
    SLauncherServices LauncherServices(SRun& run);
    void MakeServices(SRun& run, SPlayerServices& services);
    SFlashInstallerServices MakeFlashInstaller(SRun& run);
    int Play(SRun& run);

    int Fail(const std::string& message, int status = 1);
    // A failure before the window exists: a box of the player's own, as the player always showed
    // them, and the same text on the standard error.
    int ShowFailure(SRun& run, const std::string& message);

    SAppIo m_io;
    int32_t m_projectVersion = 30;
    std::string m_cdDrive;
    std::string m_tempFolder;
    std::string m_embeddedFolder;
    std::string m_windowsFolder;
    std::string m_systemFolder;
};

} // namespace qlx
