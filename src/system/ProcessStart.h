#pragma once
// Starting host programs, as every part of the player that launches one does it (programs and
// documents that projects start, the programs shown in external program windows): the program
// runs from an argument list, never through a shell, so no text of a project is ever read as
// shell syntax. Also the `launch` line of the run log, and the facts of running processes that
// /proc gives (image names, to tell a new process from the copies that ran before).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace qlx {

class CPlayerSettings;

struct SProcessCommand {
    std::string program;                 // host path, or a name looked up on the PATH (UTF-8)
    std::vector<std::string> arguments;  // after the program name
    std::string workingFolder;           // host path; empty: the player's own
};

// A started program. Move-only; letting go of one that still runs leaves it running. Owners that
// start programs without waiting keep them and look at them now and then, so that ended ones are
// reaped.
class CChildProcess {
public:
    CChildProcess() = default;
    explicit CChildProcess(pid_t pid);
    CChildProcess(CChildProcess&& other) noexcept;
    CChildProcess& operator=(CChildProcess&& other) noexcept;
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    ~CChildProcess();

    pid_t Pid() const { return m_pid; }
    // The exit code once the program has ended (128 + the signal for one a signal ended), none
    // while it runs. Waits at most timeoutMs for the end (0: only looks; -1: until it ends).
    std::optional<uint32_t> WaitForExit(int timeoutMs);
    // Ends the program at once (SIGKILL), and with it the other processes of its process group
    // when asked (a program started here leads a group of its own), and reaps it.
    void End(bool wholeGroup);

private:
    void Release();
    pid_t m_pid = -1;
    int m_pidFd = -1;
    std::optional<uint32_t> m_exitCode;
};

struct SProcessStart {
    std::optional<CChildProcess> process;
    int error = 0;   // errno of the failed start
};

// Starts the program in a session of its own, with standard input from /dev/null.
SProcessStart StartHostProcess(const SProcessCommand& command);

// "launch MODE PROGRAM | PARAMETERS" with the log's escapes.
std::string LaunchLogLine(int mode, std::string_view program, std::string_view parameters);

// Whether the host path is a regular file this process may run.
bool IsExecutableFile(const std::string& hostPath);

// The host path of an executable file named `name` on the PATH; a name holding "/" is taken as it
// is when it is an executable file.
std::optional<std::string> FindProgramOnPath(std::string_view name);

// The command that runs Windows programs: the words of the setting system.wine (its first word
// found on the PATH), else "wine" on the PATH; empty when there is none (also when the setting is
// empty).
std::vector<std::string> WineCommand(const CPlayerSettings* settings);

// Splits a command line the way the player always split one: blanks and tabs separate arguments
// outside double quotes; a double quote toggles quoting and is dropped, two in a row give one
// literal double quote. Empty arguments are dropped.
std::vector<std::string> SplitCommandArguments(std::string_view raw);

// The processes that `root` started, and those they started, as /proc has them now.
std::set<pid_t> DescendantProcesses(pid_t root);

// Running processes whose image name (the file name of the program they run, its Windows form
// for Windows programs under Wine) equals `imageName`, ignoring ASCII letter case.
std::set<pid_t> ProcessesWithImage(std::string_view imageName);

} // namespace qlx
