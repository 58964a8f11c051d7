/*
 * Turns a script's launch request into a started process, an opened document or a message box.
 * LaunchTarget expands path macros, writes the log line, drops ended children from m_running and
 * then goes by mode: 1 runs, 5 starts another copy of the player, 2 to 4 open with the desktop. A
 * run asks PlanRun what to start, starts it, arranges its window if the options ask for that, and
 * waits if they say so. A child that is not waited for to its end moves into m_running, which
 * later launches sweep.
 */
#include "system/SystemLauncher.h"

#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/Paths.h"
#include "platform/files/PlayerSettings.h"
#include "system/ProgramWindows.h"
#include "system/ShellErrors.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <unistd.h>

namespace qlx {

namespace {

// How long the window of a program raised or shown in a mode of its own is looked for when the
// options give no time-out: Linux has no "idle for input", so the first window is what counts.
constexpr int kDefaultWindowWaitMs = 5000;
// Replaces the five seconds when the image is a command interpreter and the options give no
// time-out, so a batch file that shows no window holds the player only briefly.
constexpr int kInterpreterWindowWaitMs = 250;
constexpr int kWaitSliceMs = 100;

// Only the file name counts, and it is lowered so that callers can compare with plain lower-case
// text: "Setup.old.EXE" gives "exe". A name without a dot, or one ending in a dot, gives an empty
// string.
std::string ExtensionOf(std::string_view path)
{
    const std::string name = FileNameOfPath(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAsciiCopy(std::string_view(name).substr(dot + 1));
}

// The path Wine's drive Z: (the host root) gives a host file.
std::string WineWindowsPath(const std::string& hostPath)
{
    // Needs an absolute host path: "/opt/games/run.bat" becomes "Z:\opt\games\run.bat".
    std::string path = "Z:" + hostPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Why a host path cannot be started: its folder is missing (path not found) or it is.
int MissingError(const std::string& hostPath)
{
    // A path without a folder part has an empty parent, and then only the file can be missing. The
    // error-code form of is_directory makes an unreadable folder count as absent instead of
    // throwing.
    const std::filesystem::path folder = std::filesystem::path(hostPath).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return ENOTDIR;
    return ENOENT;
}

} // namespace

// The pointers in the services are borrowed, so what they point to must outlive the launcher.
CSystemLauncher::CSystemLauncher(SLauncherServices services) : m_services(std::move(services)) {}

// The quotes keep blanks inside one argument when StartNewCopy splits the line again. An empty
// project or parameter leaves its part out.
std::string CSystemLauncher::NewCopyCommandLine(std::string_view project, std::string_view parameter)
{
    std::string line;
    if (!project.empty())
        line = "\"" + std::string(project) + "\"";
    if (!parameter.empty())
        line += " \"" + std::string(kNewWindowPrefix) + std::string(parameter) + "\"";
    return line;
}

std::vector<std::string> CSystemLauncher::WineCommand() const
{
    // The qualified name is needed: unqualified, the call would find this member instead of the
    // free function.
    return qlx::WineCommand(m_services.settings);
}

// An empty result means there is no host path; PlanRun and Open treat that like a file that does
// not exist.
std::optional<std::string> CSystemLauncher::HostPath(std::string_view program) const
{
    if (!m_services.files)
        return std::string(program);
    return m_services.files->ToHost(program);
}

// Decides by the extension first and then by what is on disk, and starts nothing itself. The
// command's program is set only for the two kinds that Run starts, and the error only for Missing.
SRunPlan CSystemLauncher::PlanRun(std::string_view program, std::string_view programParameters) const
{
    SRunPlan plan;
    const std::string extension = ExtensionOf(program);
    const bool windowsProgram = extension == "exe" || extension == "com";
    const bool batch = extension == "bat" || extension == "cmd";
    // Bare means no separator and no drive colon: "notepad.exe" is bare, "C:notepad.exe" and
    // "bin/tool" are not.
    const bool bareName = program.find_first_of("\\/:") == std::string_view::npos;
    std::vector<std::string> arguments;
    // Each argument is converted after the split, so the splitter sees the script's own bytes and
    // the started program gets UTF-8.
    for (const std::string& argument : SplitCommandArguments(programParameters))
        arguments.push_back(m_services.codePage.ToUtf8(argument));

    const std::optional<std::string> host = HostPath(program);
    std::error_code error;
    const bool exists = host && std::filesystem::exists(*host, error);
    plan.hostPath = host.value_or(std::string());
    // A program that exists starts in its own folder; one left to Wine or found on the search path
    // keeps the command's default folder.
    if (exists)
        plan.command.workingFolder = std::filesystem::path(*host).parent_path().string();

    if (windowsProgram || batch) {
        std::vector<std::string> wine = WineCommand();
        // This test comes before the one for a missing file, so without Wine even an .exe that
        // does not exist is reported as NoWine.
        if (wine.empty()) {
            plan.kind = SRunPlan::NoWine;
            return plan;
        }
        // A bare name is left to Wine, which finds its own programs (notepad.exe) on its path.
        if (!exists && !bareName) {
            plan.kind = SRunPlan::Missing;
            plan.error = host ? MissingError(*host) : ENOENT;
            return plan;
        }
        const std::string target = exists ? *host : m_services.codePage.ToUtf8(program);
        plan.kind = SRunPlan::WindowsProgram;
        plan.command.program = wine.front();
        // The Wine command may have several words: the first is the program to start, the others
        // go before the target.
        plan.command.arguments.assign(wine.begin() + 1, wine.end());
        if (batch) {
            // The interpreter gets the batch file as a Windows path, while an .exe below is passed
            // by its host path. With the Wine command "wine", the file /opt/run.bat and the
            // argument x, this runs: wine cmd /C Z:\opt\run.bat x.
            plan.command.arguments.insert(plan.command.arguments.end(), {"cmd", "/C", exists ? WineWindowsPath(target) : target});
            // The process to look for is the interpreter, not the batch file; this name also
            // selects the shorter window wait in Run.
            plan.imageName = "cmd.exe";
        } else {
            plan.command.arguments.push_back(target);
            plan.imageName = m_services.codePage.ToUtf8(FileNameOfPath(program));
        }
        plan.command.arguments.insert(plan.command.arguments.end(), arguments.begin(), arguments.end());
        return plan;
    }

    // A file that exists under its mapped path wins over one of the same name on the search path.
    if (!exists && bareName) {
        // As the shell did, a bare name is looked for on the search path.
        if (std::optional<std::string> found = FindProgramOnPath(m_services.codePage.ToUtf8(program))) {
            plan.kind = SRunPlan::HostProgram;
            plan.hostPath = *found;
            plan.command.program = *found;
            plan.command.arguments = arguments;
            plan.imageName = std::filesystem::path(*found).filename().string();
            return plan;
        }
    }
    if (!exists) {
        plan.kind = SRunPlan::Missing;
        plan.error = host ? MissingError(*host) : ENOENT;
        return plan;
    }
    // Folders and files that cannot be executed are not started; Run hands them to the desktop.
    if (std::filesystem::is_directory(*host, error) || !IsExecutableFile(*host)) {
        plan.kind = SRunPlan::Document;
        return plan;
    }
    plan.kind = SRunPlan::HostProgram;
    plan.command.program = *host;
    plan.command.arguments = arguments;
    plan.imageName = std::filesystem::path(*host).filename().string();
    return plan;
}

// Only a run in mode 1 that is waited for can return anything but 0. Failures return 0 too, so 0
// does not prove that something started. A mode outside 1 to 5 leaves before the log line is
// written.
uint32_t CSystemLauncher::LaunchTarget(std::string_view program, std::string_view parameters, int32_t mode)
{
    if (mode < 1 || mode > 5)
        return 0;
    auto expand = [this](std::string_view text) {
        return m_services.expandPathMacros ? m_services.expandPathMacros(text) : std::string(text);
    };
    const std::string expandedProgram = expand(program);
    const std::string expandedParameters = expand(parameters);
    // In mode 5 the parameter is logged and passed on without macro expansion, so the log shows
    // the text the new copy gets.
    if (m_services.log)
        m_services.log(LaunchLogLine(mode, expandedProgram, mode == 5 ? parameters : std::string_view(expandedParameters)));
    // A wait of 0 ms only asks, so programs that still run do not delay the launch.
    std::erase_if(m_running, [](CChildProcess& process) { return process.WaitForExit(0).has_value(); });
    switch (mode) {
    case 1:
        return Run(expandedProgram, expandedParameters);
    case 5:
        return StartNewCopy(expandedProgram, parameters);
    default:
        return Open(expandedProgram, mode);
    }
}

namespace {

// The window's messages wait while the player waits for a program, however the wait ends.
class CWaitHold {
public:
    explicit CWaitHold(const std::function<void(bool)>& hold) : m_hold(hold)
    {
        if (m_hold)
            m_hold(true);
    }
    ~CWaitHold()
    {
        if (m_hold)
            m_hold(false);
    }
    // A copy would call the hold function with false a second time, perhaps while the wait still
    // goes on.
    CWaitHold(const CWaitHold&) = delete;
    CWaitHold& operator=(const CWaitHold&) = delete;

private:
    // A reference, so the function must outlive this object; Run passes a member of the launcher.
    const std::function<void(bool)>& m_hold;
};

} // namespace

uint32_t CSystemLauncher::Run(const std::string& program, const std::string& parameters)
{
    SLaunchOptions options = ParseLaunchOptions(parameters);
    const SRunPlan plan = PlanRun(program, options.programParameters);
    switch (plan.kind) {
    case SRunPlan::NoWine:
        ShowShellError(kShellNoAssociation, program);
        return 0;
    case SRunPlan::Missing:
        ShowSystemError(plan.error, program);
        return 0;
    case SRunPlan::Document:
        // A document that is run opens with its program, as the shell's "open" did.
        if (!m_services.headless && m_services.openWithDesktop && !m_services.openWithDesktop(plan.hostPath))
            ShowShellError(kShellNoAssociation, program);
        return 0;
    case SRunPlan::HostProgram:
    case SRunPlan::WindowsProgram:
        break;
    }
    const std::string imageBase = LowerAsciiCopy(plan.imageName);
    // A negative time-out means the options gave none; one that was given is kept, even for an
    // interpreter.
    if ((imageBase == "cmd.exe" || imageBase == "command.com") && options.timeoutMs < 0)
        options.timeoutMs = kInterpreterWindowWaitMs;
    // Must be taken before the start. Taken later, it could contain the process Wine made for this
    // program, and ArrangeWindow would pass over its window.
    const std::set<pid_t> runningBefore = ProcessesWithImage(plan.imageName);
    SProcessStart started = StartHostProcess(plan.command);
    if (!started.process) {
        ShowSystemError(started.error, program);
        return 0;
    }
    CChildProcess& process = *started.process;
    // Made after the start has succeeded, so a failed start holds nothing back. It lasts until Run
    // returns and so covers both the window search and the wait for the exit.
    const CWaitHold hold(m_services.holdWhileWaiting);
    if (options.raise != ERaiseMode::None || options.show != EShowMode::Normal)
        ArrangeWindow(process, plan, runningBefore, options);
    if (!options.wait) {
        KeepRunning(std::move(process));
        return 0;
    }
    return WaitForExit(process);
}

// Looks again and again until a window is arranged, the time is up, the program ends or the player
// closes. The caller is not told which. The deadline is tested after the look, so a time-out of 0
// still gives one look.
void CSystemLauncher::ArrangeWindow(CChildProcess& process, const SRunPlan& plan, const std::set<pid_t>& runningBefore,
                                    const SLaunchOptions& options)
{
    if (!m_services.programWindows || m_services.headless)
        return;
    const int limitMs = options.timeoutMs >= 0 ? options.timeoutMs : kDefaultWindowWaitMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (true) {
        // The new process is the one started, or one of the image's that did not run before
        // (Wine may hand the program to a process of its own); never one that ran already.
        std::set<pid_t> candidates{process.Pid()};
        // Read anew in each round, because a process of Wine's may appear only after some time.
        for (const pid_t pid : ProcessesWithImage(plan.imageName))
            if (!runningBefore.contains(pid))
                candidates.insert(pid);
        if (m_services.programWindows->ArrangeFirstWindow(candidates, options.show, options.raise))
            return;
        // The 50 ms wait is also the pause between two looks.
        if (std::chrono::steady_clock::now() >= deadline || process.WaitForExit(50))
            return;
        if (m_services.keepWaiting && !m_services.keepWaiting())
            return;
    }
}

// Without keepWaiting this blocks until the program ends, and an end without a known code counts
// as 0.
uint32_t CSystemLauncher::WaitForExit(CChildProcess& process)
{
    if (!m_services.keepWaiting)
        return process.WaitForExit(-1).value_or(0);
    while (true) {
        if (std::optional<uint32_t> code = process.WaitForExit(kWaitSliceMs))
            return *code;
        if (!m_services.keepWaiting()) {
            // The player closes: the program goes on without it.
            KeepRunning(std::move(process));
            // A program that itself exits with 259 gives the same result as one still running.
            return kStillActive;
        }
    }
}

void CSystemLauncher::KeepRunning(CChildProcess process)
{
    m_running.push_back(std::move(process));
}

// A missing target is reported before the headless test, so that box is asked for in headless runs
// too. Only mode 2 is told apart: for /opt/a/b.txt it opens /opt/a.
uint32_t CSystemLauncher::Open(const std::string& program, int32_t mode)
{
    const std::optional<std::string> host = HostPath(program);
    std::error_code error;
    if (!host || !std::filesystem::exists(*host, error)) {
        ShowShellError(host && MissingError(*host) == ENOTDIR ? kShellPathNotFound : kShellFileNotFound, program);
        return 0;
    }
    if (m_services.headless)
        return 0;
    // Exploring a file shows the folder that holds it.
    std::string target = *host;
    if (mode == 2 && !std::filesystem::is_directory(target, error))
        target = std::filesystem::path(target).parent_path().string();
    if (!m_services.openWithDesktop || !m_services.openWithDesktop(target))
        ShowShellError(kShellNoAssociation, program);
    return 0;
}

// Does nothing without a known path of the player. The arguments come from splitting
// NewCopyCommandLine's text, so that function alone decides their form.
uint32_t CSystemLauncher::StartNewCopy(const std::string& project, std::string_view parameter)
{
    if (m_services.headless || m_services.ownExecutable.empty())
        return 0;
    SProcessCommand command;
    command.program = m_services.ownExecutable;
    for (const std::string& argument : SplitCommandArguments(NewCopyCommandLine(project, parameter)))
        command.arguments.push_back(m_services.codePage.ToUtf8(argument));
    SProcessStart started = StartHostProcess(command);
    if (!started.process) {
        ShowShellError(ShellErrorForErrno(started.error), m_services.ownExecutable);
        return 0;
    }
    KeepRunning(std::move(*started.process));
    return 0;
}

// Takes a shell error code; a code without a message shows no box.
void CSystemLauncher::ShowShellError(int code, std::string_view program)
{
    std::optional<std::string> text = ShellErrorMessage(code, program);
    if (!text || !m_services.dialogs)
        return;
    SMessageBox box;
    box.caption = "Error";
    box.text = *text;
    box.icon = EMessageBoxIcon::Stop;
    m_services.dialogs->MessageBox(box);
}

// Takes an errno value, unlike ShowShellError, and shows the information icon instead of the stop
// icon.
void CSystemLauncher::ShowSystemError(int error, std::string_view program)
{
    if (!m_services.dialogs)
        return;
    SMessageBox box;
    box.caption = "Error";
    box.text = SystemErrorMessage(error, program);
    box.icon = EMessageBoxIcon::Information;
    m_services.dialogs->MessageBox(box);
}

} // namespace qlx
