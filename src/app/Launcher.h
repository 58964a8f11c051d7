#pragma once
// Launching programs, documents and new player copies: the click actions 1 to 5, Run and the
// new-window form of RunQXD go through this one interface. The launcher of the system services
// replaces the default one below; until then only mode 5 (a new player copy with a project) starts
// anything, and every request is written to the run log.

#include "platform/CodePage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qlx {

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // mode 1 run, 2 explore, 3 and 4 open, 5 a new player copy on the project `program` with the
    // new-window parameter (NEW_WINDOW or NEW_WINDOW,page). Returns the program's exit code when it
    // was waited for, otherwise 0.
    virtual uint32_t LaunchTarget(std::string_view program, std::string_view parameters, int32_t mode) = 0;
};

class CDefaultLauncher : public ILauncher {
public:
    using TLog = std::function<void(std::string_view line)>;
    // startNewCopies false (headless): mode 5 is only logged. ownExecutable is the host path of the
    // player binary that a new copy runs; codePage turns the project's bytes into its arguments.
    CDefaultLauncher(TLog log, bool startNewCopies, std::string ownExecutable, CCodePage codePage = CCodePage());

    uint32_t LaunchTarget(std::string_view program, std::string_view parameters, int32_t mode) override;

    // The command line a new copy gets: the project in double quotes and, when there is a
    // parameter, the new-window marker and the parameter in double quotes.
    static std::string NewCopyCommandLine(std::string_view project, std::string_view parameter);

private:
    TLog m_log;
    bool m_startNewCopies;
    std::string m_ownExecutable;
    CCodePage m_codePage;
};

} // namespace qlx
