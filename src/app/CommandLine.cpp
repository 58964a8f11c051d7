/*
 * Turns command lines into the forms the player works with, and back. ParseCommandLine splits one
 * raw string and caps the outcome through LimitCommandLine, while JoinCommandLine quotes a list of
 * arguments so that splitting the string again yields them. ParseNewWindowArgument reads a single
 * argument that carries a start page. ParsePlayerOptions takes words that are already split, fills
 * an options record from left to right up to the project name, checks combinations of options last
 * and reports failure through its result. The functions share no mutable state, so none has to be
 * called before another.
 */
#include "app/CommandLine.h"

#include "platform/AsciiCase.h"
#include "platform/TextTrim.h"
#include "system/ProcessStart.h"

#include <charconv>
#include <cstdint>

namespace qlx {

std::vector<std::string> ParseCommandLine(std::string_view raw)
{
    return LimitCommandLine(SplitCommandArguments(raw));
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    // A doubled quote is a literal quote wherever it stands, so quotes are always doubled. Blanks
    // and tabs go between quotes; such a section opens right before a blank and closes right
    // before a plain character or at the end, so that a toggling quote always follows the doubled
    // ones of its run and is never taken for half of one.
    std::string raw;
    // For example, the argument a b" is written as a" "b"": the quote opens before the blank,
    // closes before the b, and the literal quote is doubled.
    for (const std::string& argument : arguments) {
        // An empty argument has no raw form, because "" would be read back as a literal quote. It
        // is dropped, so a list holding one comes back shorter.
        if (argument.empty())
            continue;
        if (!raw.empty())
            raw += ' ';
        // Every argument starts and ends outside quotes; otherwise the separating blank would
        // become part of an argument.
        bool quoted = false;
        for (const char c : argument) {
            if (c == '"') {
                raw += "\"\"";
            } else if (c == ' ' || c == '\t') {
                if (!quoted)
                    raw += '"';
                quoted = true;
                raw += c;
            } else {
                if (quoted)
                    raw += '"';
                quoted = false;
                raw += c;
            }
        }
        if (quoted)
            raw += '"';
    }
    return raw;
}

// Takes the list by value so that the kept strings can be moved out of it. Limiting a list that is
// already limited changes nothing, which lets a joined command line be parsed again with the same
// result.
std::vector<std::string> LimitCommandLine(std::vector<std::string> arguments)
{
    std::vector<std::string> result;
    for (std::string& argument : arguments) {
        if (result.size() >= kMaxCommandLineArguments)
            break;
        // An argument that reaches the maximum length is the last one kept, even when it fits
        // exactly and nothing is cut off. Those after it are dropped.
        if (argument.size() >= kMaxCommandLineArgumentLength) {
            argument.resize(kMaxCommandLineArgumentLength);
            result.push_back(std::move(argument));
            break;
        }
        result.push_back(std::move(argument));
    }
    return result;
}

std::optional<SNewWindowArgument> ParseNewWindowArgument(std::string_view argument)
{
    // The prefix must match in exact case, while the word after it may be in any case. A shorter
    // argument fails here too, so the substr calls below cannot start past the end.
    if (argument.substr(0, kNewWindowPrefix.size()) != kNewWindowPrefix)
        return std::nullopt;
    SNewWindowArgument result;
    const std::string word = UpperAsciiCopy(argument.substr(kNewWindowPrefix.size(), 10));
    // The plain form keeps one separator character between the prefix and the page name.
    std::string_view page = argument.size() > 9 ? argument.substr(9) : std::string_view();
    if (word == "NEW_WINDOW") {
        // The positions count on a prefix of 8 characters: with the 10 of NEW_WINDOW that makes
        // 18. An argument of that size names no page; a longer one has its comma at index 18 and
        // the page from 19 on. The size test must come first, since index 18 exists only in the
        // longer form.
        if (argument.size() == 18) {
            page = {};
            result.newWindow = true;
        } else if (argument[18] == ',') {
            page = argument.substr(19);
            result.newWindow = true;
        }
    }
    // Only leading blanks go; those at the end stay part of the page name.
    result.startPage = std::string(TrimStart(page, " \t\r\n"));
    return result;
}

namespace {

// The whole text must be one decimal number within int64_t. "-5" is read, but "+5", " 5" and "12x"
// are refused. After "12x" value already holds 12, so it counts only when the result is true.
bool ParseNumber(std::string_view text, int64_t& value)
{
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The options that take a whole number, with the range each accepts.
struct SNumberOption {
    std::string_view name;
    int64_t min;
    int64_t max;
    // Ends the error message after "needs", as in "--scale needs a factor from 1 to 16".
    const char* what;
};
// A new row also needs its own branch in ParsePlayerOptions, where the last else stores any other
// number as the maximum time.
constexpr SNumberOption kNumberOptions[] = {
    {"--scale", 1, 16, "a factor from 1 to 16"},
    {"--volume", 0, 100, "a volume from 0 to 100"},
    {"--run-for", 0, INT64_MAX, "a number of milliseconds of at least 0"},
    {"--max-time", 1, INT64_MAX, "a number of milliseconds of at least 1"},
    {"--timeout", 1, INT64_MAX, "a number of seconds of at least 1"},
};

// Returns nullptr for a name outside the table, which lets the caller's chain of options go on to
// its next branch.
const SNumberOption* NumberOption(std::string_view name)
{
    for (const SNumberOption& option : kNumberOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

} // namespace

// Expects argv without the program name: reading starts at index 0, and a first word without a
// dash is taken for the project.
SOptionsResult ParsePlayerOptions(const std::vector<std::string>& argv)
{
    SOptionsResult result;
    SPlayerOptions& options = result.options;
    std::size_t i = 0;
    // Returns a copy of the result with the options read so far still in it, so a caller has to
    // look at ok before using them.
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };
    // Judged only after the loop, so that --headless may come after the options that need it. The
    // name is that of the last such option, and the error message shows it.
    bool needsHeadless = false;
    std::string needsHeadlessName;
    for (; i < argv.size(); ++i) {
        std::string_view arg = argv[i];
        // The marker itself is skipped, so the next word is the project even if it begins with a
        // dash.
        if (arg == "--") {
            ++i;
            break;
        }
        // Leaves i on this word, which becomes the project. A lone "-" counts as one too.
        if (arg.size() < 2 || arg[0] != '-')
            break;
        std::string name(arg);
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign only: --set=a.b=c gives the name --set and the value
        // a.b=c. A single-dash word is not split, so -h=1 ends as an unknown option.
        if (std::size_t eq = name.find('='); eq != std::string::npos && name.starts_with("--")) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Without an inline value this consumes the next word by moving i, whatever it looks like:
        // in "--log --mute" the log file is named "--mute".
        auto takeValue = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= argv.size())
                return false;
            out = argv[++i];
            return true;
        };
        // Fails when a value was attached, so --mute=no is an error and not a way to switch muting
        // off.
        auto flag = [&](bool& out) -> bool {
            out = true;
            return !inlineValue;
        };
        std::string value;
        int64_t number = 0;
        if (name == "--help" || name == "-h") {
            if (!flag(options.help))
                return fail(name + " takes no value");
        } else if (name == "--version") {
            if (!flag(options.version))
                return fail(name + " takes no value");
        } else if (name == "--headless") {
            if (!flag(options.headless))
                return fail(name + " takes no value");
        } else if (name == "--fullscreen") {
            if (!flag(options.fullScreen))
                return fail(name + " takes no value");
        } else if (name == "--print-vars") {
            if (!flag(options.printVars))
                return fail(name + " takes no value");
            needsHeadless = true;
            needsHeadlessName = name;
        } else if (name == "--trace") {
            if (!flag(options.trace))
                return fail(name + " takes no value");
        } else if (name == "--inspect") {
            if (!flag(options.inspect))
                return fail(name + " takes no value");
        } else if (name == "--log" || name == "--events" || name == "--screenshot" || name == "--codepage"
                   || name == "--cd" || name == "--audio") {
            // The empty test catches "--log=", where a value is present but blank. A name added to
            // this condition needs its own branch below, or its value lands in cdFolder.
            if (!takeValue(value) || value.empty())
                return fail(name + " needs a value");
            if (name == "--log")
                options.logFile = value;
            else if (name == "--events")
                options.eventsFile = value;
            else if (name == "--screenshot")
                options.screenshotFile = value;
            else if (name == "--codepage")
                options.codePage = value;
            else if (name == "--audio")
                options.audioFile = value;
            else
                options.cdFolder = value;
            if (name == "--events" || name == "--screenshot") {
                needsHeadless = true;
                needsHeadlessName = name;
            }
        } else if (name == "--set") {
            std::optional<SSettingAssignment> assignment;
            if (takeValue(value))
                assignment = CPlayerSettings::ParseAssignment(value);
            // Covers both a missing value and one that ParseAssignment rejects.
            if (!assignment)
                return fail("--set needs SECTION.KEY=VALUE");
            options.settings.push_back(std::move(*assignment));
        } else if (const SNumberOption* numeric = NumberOption(name)) {
            // Every numeric option names its own range when its value is wrong or missing.
            if (!takeValue(value) || !ParseNumber(value, number) || number < numeric->min || number > numeric->max)
                return fail(name + " needs " + numeric->what);
            if (name == "--scale") {
                options.scale = int(number);
            } else if (name == "--volume") {
                // Volume and mute become entries in the same list as --set, in the order given on
                // the command line.
                options.settings.push_back({"sound", "volume", std::to_string(number)});
            } else if (name == "--run-for") {
                options.runForMs = number;
                needsHeadless = true;
                needsHeadlessName = name;
            } else if (name == "--timeout") {
                options.timeoutSeconds = number;
                needsHeadless = true;
                needsHeadlessName = name;
            } else {
                options.maxTimeMs = number;
                needsHeadless = true;
                needsHeadlessName = name;
            }
        } else if (name == "--mute") {
            // The local only satisfies flag's parameter; what takes effect is the setting added
            // below.
            bool mute = false;
            if (!flag(mute))
                return fail(name + " takes no value");
            options.settings.push_back({"sound", "mute", "true"});
        } else {
            return fail("unknown option " + name + " (see --help)");
        }
    }
    // Help and version are exempt, so "--print-vars --help" still succeeds.
    if (needsHeadless && !options.headless && !options.help && !options.version)
        return fail(needsHeadlessName + " needs --headless");
    if (options.inspect && options.headless)
        return fail("--inspect needs a window: leave out --headless");
    // Everything after the project is passed on unread: "game.qxd --mute" gives the argument
    // "--mute" and mutes nothing.
    if (i < argv.size()) {
        options.project = argv[i++];
        for (; i < argv.size(); ++i)
            options.arguments.push_back(argv[i]);
    }
    result.ok = true;
    return result;
}

// The ranges of --scale and --volume are written out here by hand and have to be kept in step with
// kNumberOptions.
std::string PlayerUsage()
{
    return "Usage: qlxplayer [OPTIONS] [PROJECT-OR-STAND-ALONE] [ARGS...]\n"
           "Plays a Quillanex project (.qxd) or stand-alone file.\n"
           "\n"
           "Options (only before the project; \"--\" ends them):\n"
           "  --help               show this text and end\n"
           "  --version            show the player's version and end\n"
           "  --log FILE           write the event log to FILE (\"-\": standard output)\n"
           "  --trace              also log every script line that runs\n"
           "  --scale N            show the page N times its size (1 to 16)\n"
           "  --fullscreen         show the window full screen, the page scaled to fit\n"
           "  --volume N           the volume of every sound the player makes, 0 to 100\n"
           "  --mute               play no sound\n"
           "  --codepage CP        the project's ANSI code page (default Windows-1252)\n"
           "  --cd DIR             show the folder DIR as the CD drive\n"
           "  --set SECTION.KEY=VALUE  override a player setting for this run\n"
           "  --inspect            open the inspector beside the player (pages, objects,\n"
           "                       variables, log, pause and step)\n"
           "  --audio FILE.wav     record the sound played (44100 Hz 16-bit stereo)\n"
           "  --headless           run without a window, in virtual time\n"
           "Headless only:\n"
           "  --events FILE        run the events of FILE after the first page started\n"
           "  --run-for MS         advance the clock by MS after the events\n"
           "  --max-time MS        end a project that does not end by itself (default 600000)\n"
           "  --timeout SECONDS    end the run after SECONDS of real time, whatever it does\n"
           "  --screenshot FILE    write what the window shows at the end as a PNG file\n"
           "  --print-vars         print every variable at the end as NAME<TAB>NUMBER<TAB>TEXT\n"
           "\n"
           "See docs/command-line.md for the events file.\n";
}

} // namespace qlx
