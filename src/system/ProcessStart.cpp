/*
 * Starts host programs, tracks them until they end, and finds programs and processes on a Linux
 * system. StartHostProcess spawns a command in a session of its own and hands the process id to a
 * CChildProcess, which alone owns it and its descriptor. WaitForExit reaps the child and stores
 * the exit code; End kills first and then waits through it. The remaining functions look up
 * executables on PATH, split command lines and read /proc to find descendants or programs by image
 * name.
 */
#include "system/ProcessStart.h"

#include "platform/AsciiCase.h"
#include "platform/files/PlayerSettings.h"
#include "platform/headless/HeadlessDialogs.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qlx {

namespace {

// Gives a descriptor that can be polled for the end of the process, or -1 where the system call is
// unknown or fails; WaitForExit copes with both.
int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

uint32_t ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return uint32_t(WEXITSTATUS(status));
    // The shell's convention for a death by signal: SIGKILL, number 9, gives 137.
    if (WIFSIGNALED(status))
        return 128u + uint32_t(WTERMSIG(status));
    return 0;
}

std::string BaseName(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

} // namespace

CChildProcess::CChildProcess(pid_t pid) : m_pid(pid), m_pidFd(OpenPidFd(pid)) {}

CChildProcess::CChildProcess(CChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_pidFd(other.m_pidFd), m_exitCode(other.m_exitCode)
{
    // The source is emptied so that its destructor neither reaps the process nor closes the
    // descriptor now owned here.
    other.m_pid = -1;
    other.m_pidFd = -1;
}

CChildProcess& CChildProcess::operator=(CChildProcess&& other) noexcept
{
    if (this != &other) {
        // The process held so far must be let go before its fields are overwritten, or its
        // descriptor would leak.
        Release();
        m_pid = other.m_pid;
        m_pidFd = other.m_pidFd;
        m_exitCode = other.m_exitCode;
        other.m_pid = -1;
        other.m_pidFd = -1;
    }
    return *this;
}

CChildProcess::~CChildProcess()
{
    Release();
}

void CChildProcess::Release()
{
    if (m_pid > 0 && !m_exitCode) {
        // Reaped now if it has ended; one that still runs stays a child until the player ends.
        int status = 0;
        ::waitpid(m_pid, &status, WNOHANG);
    }
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pid = -1;
    m_pidFd = -1;
}

std::optional<uint32_t> CChildProcess::WaitForExit(int timeoutMs)
{
    // A child can be reaped only once, so a known exit code is answered from the field. An object
    // without a process gives no value.
    if (m_exitCode || m_pid <= 0)
        return m_exitCode;
    int status = 0;
    if (timeoutMs < 0) {
        pid_t got;
        // A signal handler may interrupt the wait without the child having ended, so the call is
        // repeated.
        while ((got = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        m_exitCode = got == m_pid ? ExitCodeOf(status) : 0;
        return m_exitCode;
    }
    if (timeoutMs > 0) {
        if (m_pidFd >= 0) {
            // The descriptor turns readable when the process ends. The result of poll isn't
            // needed, as waitpid below decides whether it has ended.
            pollfd entry{m_pidFd, POLLIN, 0};
            ::poll(&entry, 1, timeoutMs);
        } else {
            // Without a process descriptor the end is looked for every few milliseconds.
            for (int waited = 0; waited < timeoutMs && ::waitpid(m_pid, &status, WNOHANG) == 0; waited += 5)
                ::usleep(5000);
        }
    }
    // A timeout of 0 comes straight here and only looks. No value in the answer means that the
    // process still runs.
    const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
    if (got == m_pid)
        m_exitCode = ExitCodeOf(status);
    else if (got < 0 && errno == ECHILD)
        m_exitCode = 0;   // reaped already: its code is lost
    return m_exitCode;
}

void CChildProcess::End(bool wholeGroup)
{
    // Once the child is reaped the system may give its id to another process, which must not be
    // killed.
    if (m_pid <= 0 || m_exitCode)
        return;
    // The group goes first: its leader's id still names it while the leader is unreaped.
    if (wholeGroup)
        ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    // SIGKILL can't be caught, so this wait without a time limit is for the child's end, and it
    // leaves no zombie behind.
    WaitForExit(-1);
}

SProcessStart StartHostProcess(const SProcessCommand& command)
{
    SProcessStart result;
    std::vector<char*> argv;
    std::vector<std::string> texts;
    texts.push_back(command.program);
    texts.insert(texts.end(), command.arguments.begin(), command.arguments.end());
    // Pointers are taken only when texts is complete: a growing vector moves its strings and would
    // leave earlier pointers dangling. texts also has to live until the spawn call returns.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!command.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.workingFolder.c_str());
    // A new program inherits the signal mask and ignored signals of its parent. The child
    // therefore starts with nothing blocked and with default handling of SIGPIPE and SIGCHLD.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The new session also makes the child leader of its own process group, which is what lets End
    // kill the group by the negative id.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself instead of setting errno; on failure the result
    // holds that number and no process.
    const int error = posix_spawnp(&pid, command.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        result.error = error;
    else
        result.process.emplace(pid);
    return result;
}

std::string LaunchLogLine(int mode, std::string_view program, std::string_view parameters)
{
    return "launch " + std::to_string(mode) + " " + EscapeForLog(program) + " | " + EscapeForLog(parameters);
}

bool IsExecutableFile(const std::string& hostPath)
{
    struct stat info {};
    // Folders usually carry the execute permission too, so the test for a regular file is needed.
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(hostPath.c_str(), X_OK) == 0;
}

std::optional<std::string> FindProgramOnPath(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    // A name with a slash is a path already and is tested as it stands, without a search.
    if (name.find('/') != std::string_view::npos)
        return IsExecutableFile(std::string(name)) ? std::optional<std::string>(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        // An empty part of PATH, as in "/bin::/usr/bin", stands for the current folder.
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + std::string(name);
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

std::vector<std::string> WineCommand(const CPlayerSettings* settings)
{
    if (settings) {
        // A configured command is final: if it is blank or its program isn't found, the answer is
        // empty and "wine" on PATH isn't tried. Words after the first stay as leading arguments.
        if (std::optional<std::string> configured = settings->Text("system", "wine")) {
            std::vector<std::string> words = SplitCommandArguments(*configured);
            if (!words.empty()) {
                if (std::optional<std::string> found = FindProgramOnPath(words.front()))
                    words.front() = *found;
                else
                    words.clear();
            }
            return words;
        }
    }
    if (std::optional<std::string> found = FindProgramOnPath("wine"))
        return {*found};
    return {};
}

std::vector<std::string> SplitCommandArguments(std::string_view raw)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A doubled quote is tested first and adds one literal quote, inside or outside a quoted
        // part. Single quotes only switch quoting, so -t "a b" c gives -t, a b and c.
        if (c == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
            current += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (!current.empty())
                arguments.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // argument is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        arguments.push_back(std::move(current));
    return arguments;
}

std::set<pid_t> DescendantProcesses(pid_t root)
{
    // Parent of every process: the fourth field of /proc/N/stat, after the name in parentheses
    // (which may itself hold blanks and parentheses).
    std::map<pid_t, std::vector<pid_t>> children;
    std::error_code error;
    // With the error argument a /proc that can't be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t close = text.rfind(')');
        // A process may end between the listing and the read; its text is then empty and it is
        // left out.
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent)
            children[parent].push_back(pid_t(std::atoi(name.c_str())));
    }
    std::set<pid_t> found;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        // The table is gathered while processes come and go, so a child is followed only the first
        // time it is met, which guarantees an end. The root isn't put in the result by itself.
        for (const pid_t child : children[pid])
            if (found.insert(child).second)
                pending.push_back(child);
    }
    return found;
}

std::set<pid_t> ProcessesWithImage(std::string_view imageName)
{
    std::set<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The first argument names what runs: Wine puts the Windows program's path there.
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string first;
        // Arguments in cmdline are separated by zero bytes, so this reads just the first. Kernel
        // threads have none and are skipped; "C:\Games\Tool.EXE" matches the image name
        // "tool.exe".
        std::getline(cmdline, first, '\0');
        if (!first.empty() && EqualsIgnoringAsciiCase(BaseName(first), imageName))
            found.insert(pid_t(std::atoi(name.c_str())));
    }
    return found;
}

} // namespace qlx
