/*
 * Turns a subcommand's arguments into a CArguments in one pass from left to right. An option the
 * subcommand did not list as allowed is refused just like an unknown one. Parsing stops at the
 * first error, leaving the fields only partly filled, so ArgumentsFit has to be called before they
 * are used.
 */
#include "CommandLine.h"
#include "Qxd.h"

#include <algorithm>
#include <cstdlib>

namespace qlx::qxd {

CArguments ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& allowed)
{
    CArguments parsed;
    auto takes = [&](const std::string& option) {
        return std::find(allowed.begin(), allowed.end(), option) != allowed.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "-o" || arg == "--output") && takes("-o")) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a file name";
                return parsed;
            }
            parsed.output = args[++i];
        } else if (arg == "--version" && takes("--version")) {
            char* end = nullptr;
            // With no argument left, end stays null; the test below checks for that first, so *end
            // is never read then. "12x" stops at the x and is refused, and an empty argument gives
            // 0, which is below the range.
            const long value = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : 0;
            if (i + 1 >= args.size() || *end != '\0' || value < 1 || value > 30) {
                parsed.error = "--version needs a number from 1 to 30";
                return parsed;
            }
            parsed.version = int(value);
            ++i;
        } else if (arg == "--packed" && takes("--packed")) {
            parsed.packed = true;
        } else if (arg == "--json" && takes("--json")) {
            parsed.json = true;
        } else if (arg == "--scripts-as-text" && takes("--scripts-as-text")) {
            parsed.scriptsAsText = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here; it counts as positional.
            parsed.error = "unknown option " + arg;
            return parsed;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

bool ArgumentsFit(const CArguments& arguments, bool fit, const std::string& usage)
{
    if (arguments.error.empty() && fit)
        return true;
    Fail(arguments.error.empty() ? usage : arguments.error);
    return false;
}

} // namespace qlx::qxd
