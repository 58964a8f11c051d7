#pragma once
// The two command lines of the player. The project's own command line (argument 0 names a project,
// the rest reach scripts as CmdLineParam$[n]) is split by the rules the player always used, also for
// the text a second copy hands over on activation. The host command line adds the player's own
// options in front of it; they end at the first argument that is not an option, or at "--".

#include "platform/files/PlayerSettings.h"
#include "system/Launcher.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

constexpr std::size_t kMaxCommandLineArguments = 16;
constexpr std::size_t kMaxCommandLineArgumentLength = 1024;

// Splits a raw command line (the text after the program name). Blanks and tabs separate arguments
// outside double quotes; a double quote toggles quoting and is dropped, two in a row give one literal
// double quote. At most 16 arguments; an argument that reaches 1024 characters is cut there and ends
// the parsing.
std::vector<std::string> ParseCommandLine(std::string_view raw);

// The raw text that ParseCommandLine splits back into the same arguments (empty arguments, which the
// raw form cannot carry, are left out).
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Applies the argument limits of ParseCommandLine to a list that came from the host already split.
std::vector<std::string> LimitCommandLine(std::vector<std::string> arguments);

// Argument 1 of a copy started by RunQXD in new-window mode: "ECPA|SA:" then "NEW_WINDOW" with an
// optional ",Page", or a page name alone.
struct SNewWindowArgument {
    bool newWindow = false;
    std::string startPage;
};
std::optional<SNewWindowArgument> ParseNewWindowArgument(std::string_view argument);

// The player's own options.
struct SPlayerOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullScreen = false;
    bool printVars = false;
    bool trace = false;
    bool inspect = false;            // the inspector window beside the player
    int scale = 0;                   // 0: the window is the page's size
    int64_t runForMs = 0;
    int64_t maxTimeMs = 600000;
    int64_t timeoutSeconds = 0;      // headless: real-time bound of the run; 0 for none
    std::string logFile;             // host path, "-" for standard output, empty for none
    std::string eventsFile;          // host path
    std::string screenshotFile;      // host path
    std::string audioFile;           // host path: the mix is recorded there
    std::string codePage;            // empty: the default (Windows-1252)
    std::string cdFolder;            // host folder shown as the CD drive
    std::vector<SSettingAssignment> settings; // --set, in command-line order
    std::string project;             // host path of the project or stand-alone file; empty for none
    std::vector<std::string> arguments; // the project's own arguments after the project, untouched
};

struct SOptionsResult {
    bool ok = false;
    std::string error;               // set when ok is false
    SPlayerOptions options;
};

// argv without the program name.
SOptionsResult ParsePlayerOptions(const std::vector<std::string>& argv);

// The text printed by --help.
std::string PlayerUsage();

} // namespace qlx
