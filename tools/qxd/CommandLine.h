#pragma once
// The small option parser the subcommands share: positional arguments, -o/--output, and flags.

#include <optional>
#include <string>
#include <vector>

namespace qlx::qxd {

struct CArguments {
    std::vector<std::string> positional;
    std::string output;
    std::optional<int> version;
    bool packed = false;
    bool json = false;
    bool scriptsAsText = false;
    std::string error;   // empty when the arguments were understood
};

// allowed lists the options the subcommand takes: "-o", "--version", "--packed", "--json",
// "--scripts-as-text".
CArguments ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& allowed);

// fit: the arguments are what the subcommand takes. When they did not parse, or do not fit, prints
// the parse error or else usage and returns false; the subcommand then exits with status 2.
bool ArgumentsFit(const CArguments& arguments, bool fit, const std::string& usage);

} // namespace qlx::qxd
