/*
 * Turns the failure of a launch into the text shown for it. One path has two steps:
 * ShellErrorForErrno maps an errno to a shell code, and ShellErrorMessage looks that code up in
 * kShellMessages. SystemErrorMessage is the other path, straight from an errno to a sentence
 * without the table. The two errno switches group their values alike except for EAGAIN, so a newly
 * handled errno needs a place in both.
 */
#include "system/ShellErrors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace qlx {

namespace {

struct SShellMessage {
    int code;
    const char* text;   // a text ending in "\n" is followed by the program
};

// The size is part of the type: an added row needs a larger number, and a number too large would
// leave rows with a null text at the end.
constexpr std::array<SShellMessage, 17> kShellMessages{{
    {0, "The operating system is out of memory or resources."},
    {2, "The specified file was not found.\n"},
    {3, "The specified path was not found.\n"},
    {5, "The operating system denied access to the specified file.\n"},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred.\n"},
    {27, "The filename association is incomplete or invalid."},
    {28, "The DDE transaction could not be completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
    {31, "There is no application associated with the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
    {1155, "There is no application associated with the given file name extension."},
    {1156, "The DDE transaction failed."},
    {1157, "One of the library files necessary to run the application can't be found."},
    {1223, "The function prompted the user for additional information, but the user canceled the request."},
}};

} // namespace

std::optional<std::string> ShellErrorMessage(int code, std::string_view program)
{
    for (const SShellMessage& message : kShellMessages) {
        if (message.code != code)
            continue;
        std::string text = message.text;
        // Code 2 with program "a.exe" gives the sentence, a line break and "a.exe"; code 31 has no
        // final break, so its text leaves the program out.
        if (text.ends_with('\n'))
            text += program;
        return text;
    }
    return std::nullopt;
}

int ShellErrorForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return kShellFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return kShellPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kShellAccessDenied;
    case ENOMEM:
        return kShellOutOfMemory;
    case ENOEXEC:
        return kShellBadFormat;
    case ETXTBSY:
        return kShellSharingViolation;
    // EAGAIN and other errors not listed become code 0, which is a failure with a text of its own,
    // not success.
    default:
        return kShellOutOfResources;
    }
}

std::string SystemErrorMessage(int error, std::string_view program)
{
    switch (error) {
    case ENOENT:
        return "The system cannot find the file specified.";
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return "The system cannot find the path specified.";
    case EACCES:
    case EPERM:
    case EROFS:
        return "Access is denied.";
    case ENOMEM:
    case EAGAIN:
        return "Not enough storage is available to process this command.";
    case ENOEXEC:
        return std::string(program) + " is not a valid Win32 application.";
    case ETXTBSY:
        return "The process cannot access the file because it is being used by another process.";
    default:
        // strerror may reuse its buffer; the returned string holds a copy.
        return std::strerror(error);
    }
}

} // namespace qlx
