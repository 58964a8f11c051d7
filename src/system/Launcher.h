#pragma once
// Launching programs, documents and new player copies: the click actions 1 to 5, Run and the
// new-window form of RunQXD go through this one interface (CSystemLauncher carries it out).

#include "system/ProcessStart.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

// The marker in front of the parameter a new player copy gets ("ECPA|SA:NEW_WINDOW,Intro").
constexpr std::string_view kNewWindowPrefix = "ECPA|SA:";

// How a program of mode 1 is run: the host command, and the image name its process has.
struct SRunPlan {
    enum EKind { HostProgram, WindowsProgram, Document, Missing, NoWine } kind = Missing;
    SProcessCommand command;
    std::string imageName;
    std::string hostPath;    // the program's host path (Document: the document)
    int error = 0;           // Missing: the errno that tells why
};

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // mode 1 run, 2 explore, 3 and 4 open, 5 a new player copy on the project `program` with the
    // new-window parameter (NEW_WINDOW or NEW_WINDOW,page). Returns the program's exit code when it
    // was waited for, otherwise 0.
    virtual uint32_t LaunchTarget(std::string_view program, std::string_view parameters, int32_t mode) = 0;
    // What running `program` (Windows form, macros expanded) with these program parameters
    // would start: for those who start programs themselves and keep them (the programs shown in
    // external program windows).
    virtual SRunPlan PlanRun(std::string_view program, std::string_view programParameters) const = 0;
};

} // namespace qlx
