// The shell's result codes and the messages a failed launch shows for them, written out here once
// more and on their own: a message moved to a neighbouring code would still make a sound table.

#include "system/ShellErrors.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(ShellErrors, EveryCodeHasItsPinnedMessage)
{
    struct SPinned {
        int code;
        const char* message;   // "\n" at the end: the program follows on its own line
    };
    const SPinned pinned[] = {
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
    };
    for (const SPinned& p : pinned) {
        std::string expected = p.message;
        if (expected.ends_with('\n'))
            expected += "C:\\Game\\tool.exe";
        EXPECT_EQ(ShellErrorMessage(p.code, "C:\\Game\\tool.exe"), expected) << p.code;
    }
    // Every other code is success: nothing is shown.
    for (int code : {-1, 1, 4, 6, 12, 25, 33, 42, 1154, 1158, 1222, 1224})
        EXPECT_EQ(ShellErrorMessage(code, "p"), std::nullopt) << code;
}

} // namespace
} // namespace qlx
