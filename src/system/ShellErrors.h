#pragma once
// The messages the player shows when a launch fails, and how the errors Linux reports map onto
// the Windows errors those messages were written for.

#include <optional>
#include <string>
#include <string_view>

namespace qlx {

// Result codes of the shell that have a message of their own.
enum EShellError : int {
    kShellOutOfResources = 0,
    kShellFileNotFound = 2,
    kShellPathNotFound = 3,
    kShellAccessDenied = 5,
    kShellOutOfMemory = 8,
    kShellBadFormat = 11,
    kShellSharingViolation = 26,
    kShellNoAssociation = 31,
};

// The message of a shell result code ("\n" and the program added where the message names it);
// none for codes without one (success).
std::optional<std::string> ShellErrorMessage(int code, std::string_view program);

// The shell result code for what a failed start or open reported on Linux.
int ShellErrorForErrno(int error);

// The system's own text for a failed program start (the "Error" box of a run), in the words
// Windows used for the matching error.
std::string SystemErrorMessage(int error, std::string_view program);

} // namespace qlx
