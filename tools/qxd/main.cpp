// qxd: builds projects from descriptions, dumps them back, summarises them and takes them out of
// stand-alone files. Each subcommand lives in its own file and is listed in the table below.

#include "Qxd.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One row of the dispatch table: main calls run with the arguments that follow the subcommand's
// name and returns its result as the exit status. Both help outputs print usage after "qxd ", so
// it starts with the name again.
struct Subcommand {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
    const char* usage;
};

// The general help lists the rows in this order. A new row is enough for both dispatch and help,
// since main and PrintHelp loop over the table.
const Subcommand kSubcommands[] = {
    {"build", qlx::qxd::CmdBuild, "build PROJECT.yaml -o OUT.qxd [--version N] [--packed]"},
    {"dump", qlx::qxd::CmdDump, "dump IN.qxd -o DIR [--scripts-as-text] (a stand-alone file works too)"},
    {"info", qlx::qxd::CmdInfo, "info [--json] FILE          (a project or a stand-alone file)"},
    {"extract", qlx::qxd::CmdExtract, "extract GAME.exe -o OUT.qxd (the project of a stand-alone file)"},
    {"pack", qlx::qxd::CmdPack, "pack IN.qxd -o GAME [--one-instance] [--guid G] [--player FILE]"},
    {"scan", qlx::qxd::CmdScan, "scan FOLDER [--json FILE] [--html DIR] [--player FILE] (what plays, what is missing)"},
    {"check", qlx::qxd::CmdCheck, "check DESCRIPTION | check --script FILE (the player's parser on scripts)"},
};

void PrintHelp(std::ostream& out)
{
    out << "usage: qxd SUBCOMMAND ARGUMENTS\n\n";
    for (const Subcommand& s : kSubcommands)
        out << "  qxd " << s.usage << "\n";
    out << "\nbuild writes a project from its description (docs/project-format.md); dump writes the\n"
           "description back with the pictures as PNG files; info --json prints one JSON object.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // The argc test must come first, because without arguments there is no argv[1] string to
    // compare.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintHelp(std::cout);
        return argc < 2 ? 2 : 0;
    }
    // For "qxd dump IN.qxd -o DIR" this gives {"IN.qxd", "-o", "DIR"}.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Subcommand& s : kSubcommands) {
        if (std::strcmp(argv[1], s.name) != 0)
            continue;
        // A help flag wins at any position, even as an option's value: "build a.yaml -o -h" prints
        // the usage line and builds nothing.
        for (const std::string& arg : args) {
            if (arg == "--help" || arg == "-h") {
                std::cout << "usage: qxd " << s.usage << "\n";
                return 0;
            }
        }
        return s.run(args);
    }
    std::cerr << "qxd: unknown subcommand \"" << argv[1] << "\"\n";
    PrintHelp(std::cerr);
    return 2;
}
