/*
 * Pins down how the player reads its command line, in two layers. The CommandLine tests cover
 * splitting a raw line into arguments, the limits on their number and length, joining them again
 * and the special argument that asks for a new window. The PlayerOptions tests cover the "--"
 * options before the project's name, with their defaults and the exact texts of errors. Most tests
 * run a table of inputs, and a failed check prints the input it belongs to.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using Args = std::vector<std::string>;

// Blanks and tabs separate arguments outside quotes, and runs of them count as one. A quote
// switches quoting on or off without ending the argument, so a"b c"d is the single argument "ab
// cd". A doubled quote stands for one quote character, inside quotes and outside: e""f gives e"f.
// A quote left open runs to the end of the line.
TEST(CommandLine, SplitsLikeThePlayerAlwaysDid)
{
    struct Case {
        std::string raw;
        Args expected;
    };
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"ab \"c d\" e\"\"f", {"ab", "c d", "e\"f"}},
        {"  lead\t\ttabs  ", {"lead", "tabs"}},
        {"\"quoted \"\"inner\"\" text\"", {"quoted \"inner\" text"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"x\"\"", {"x\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommandLine(c.raw), c.expected) << c.raw;
}

TEST(CommandLine, KeepsSixteenArgumentsAndCutsLongOnes)
{
    std::string raw;
    for (int i = 0; i < 20; ++i)
        raw += "a" + std::to_string(i) + " ";
    // Twenty arguments go in, a0 to a19; the last four are dropped without an error.
    Args args = ParseCommandLine(raw);
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args.back(), "a15");

    // The argument that reaches 1024 characters ends the parsing.
    std::string longArg(1500, 'x');
    // The long argument is cut to 1024 characters and still kept, but " after" is lost, so two
    // arguments remain rather than three.
    args = ParseCommandLine("first " + longArg + " after");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], std::string(1024, 'x'));

    // The same limits hold for arguments that arrive already split, where no raw line is parsed.
    Args limited = LimitCommandLine({"one", longArg, "after"});
    ASSERT_EQ(limited.size(), 2u);
    EXPECT_EQ(limited[1].size(), 1024u);
}

// Joining must quote blanks, tabs and quotes so that parsing gives the same list back. The rows
// mix quotes at the start, at the end and next to blanks, where a missing or an extra quote would
// shift the borders between arguments. Backslashes are plain characters.
TEST(CommandLine, JoinRoundTripsThroughParse)
{
    const Args cases[] = {
        {"Z:\\home\\u\\game.qxd", "plain"},
        {"with blank", "tab\there", "quote\"inside", "\"leading", "trailing\""},
        {"a", "", "b"},
        {"\"", "\"\"", " \"", "\" ", "\"x\" y", "\t\t"},
        {"a\t \"\"\"\"\" F5", "x \" y", "\" \""},
    };
    for (const Args& args : cases) {
        // Empty arguments do not survive the trip: {"a", "", "b"} comes back as a and b.
        Args expected;
        for (const std::string& a : args)
            if (!a.empty())
                expected.push_back(a);
        EXPECT_EQ(ParseCommandLine(JoinCommandLine(args)), expected) << JoinCommandLine(args);
    }
}

// The prefix "ECPA|SA:" must match in case, the word NEW_WINDOW need not. After the word and a
// comma comes the start page, without its leading blanks. In any other text the character at index
// 8, right behind the prefix, is skipped: "NEW_WINDOWS" loses its N.
TEST(CommandLine, NewWindowArgument)
{
    struct Case {
        std::string arg;
        bool recognised;
        bool newWindow;
        std::string page;
    };
    const Case cases[] = {
        {"ECPA|SA:NEW_WINDOW", true, true, ""},
        {"ECPA|SA:new_window,  Intro", true, true, "Intro"},
        {"ECPA|SA:NEW_WINDOW,", true, true, ""},
        // Neither exactly the word nor the word and a comma: a page name from index 9 on.
        {"ECPA|SA:NEW_WINDOWS", true, false, "EW_WINDOWS"},
        {"ECPA|SA: Chapter 2", true, false, "Chapter 2"},
        {"ECPA|SA:", true, false, ""},
        {"ecpa|SA:NEW_WINDOW", false, false, ""},
        {"plain", false, false, ""},
    };
    for (const Case& c : cases) {
        auto parsed = ParseNewWindowArgument(c.arg);
        // An assertion, because the fields below may be read only when there is a result. For
        // unrecognised arguments the last two columns of the table are not looked at.
        ASSERT_EQ(parsed.has_value(), c.recognised) << c.arg;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->newWindow, c.newWindow) << c.arg;
        EXPECT_EQ(parsed->startPage, c.page) << c.arg;
    }
}

TEST(PlayerOptions, OptionsEndAtTheProjectOrAtDoubleDash)
{
    // A value may follow as the next word or after "=". The first word that is neither an option
    // nor its value is the project, and what comes after it belongs to the project, even a second
    // "--headless".
    SOptionsResult r = ParsePlayerOptions({"--headless", "--log", "-", "--run-for=250", "--scale", "2",
                                           "game.qxd", "--headless", "x"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.logFile, "-");
    EXPECT_EQ(r.options.runForMs, 250);
    EXPECT_EQ(r.options.scale, 2);
    EXPECT_EQ(r.options.project, "game.qxd");
    EXPECT_EQ(r.options.arguments, (Args{"--headless", "x"}));

    // The name is split at its last dot, so "window.a.scale" is the key "scale" in section
    // "window.a". The "--set" behind the project is not a setting but an argument, hence two
    // settings and not three.
    r = ParsePlayerOptions({"--set", "system.wine=/opt/wine", "--set=window.a.scale=2", "game.qxd", "--set", "x.y=1"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.options.settings.size(), 2u);
    EXPECT_EQ(r.options.settings[0].section, "system");
    EXPECT_EQ(r.options.settings[0].value, "/opt/wine");
    EXPECT_EQ(r.options.settings[1].section, "window.a");
    EXPECT_EQ(r.options.settings[1].key, "scale");
    EXPECT_EQ(r.options.arguments, (Args{"--set", "x.y=1"}));

    // After "--" the next word is the project even if it starts with dashes.
    r = ParsePlayerOptions({"--trace", "--", "--odd-name.qxd", "-v"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.trace);
    EXPECT_EQ(r.options.project, "--odd-name.qxd");
    EXPECT_EQ(r.options.arguments, (Args{"-v"}));

    // An empty command line is valid and shows the defaults. A time-out of 0 means that none was
    // given, as "--timeout 0" itself is refused.
    r = ParsePlayerOptions({});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.options.project.empty());
    EXPECT_EQ(r.options.maxTimeMs, 600000);
    EXPECT_EQ(r.options.timeoutSeconds, 0);

    r = ParsePlayerOptions({"--headless", "--timeout=20", "game.qxd"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.timeoutSeconds, 20);
}

TEST(PlayerOptions, RejectsBadOptionsWithAReason)
{
    // Rows with a bad number for a headless option carry "--headless" as well, so that the number
    // is the only thing wrong with them. The last two rows lack a part of section.key=value: first
    // the section, then the value.
    const Args cases[] = {
        {"--bogus"},
        {"--log"},
        {"--scale", "0"},
        {"--scale", "two"},
        {"--run-for", "-5", "--headless"},
        {"--max-time", "0", "--headless"},
        {"--timeout", "0", "--headless"},
        {"--timeout", "20"},                 // headless only
        {"--timeout", "1.5", "--headless"},
        {"--events", "e.txt", "game.qxd"},   // headless only
        {"--screenshot=a.png"},
        {"--headless=yes"},
        {"--set"},
        {"--set", "wine=x"},
        {"--set=system.wine"},
    };
    for (const Args& args : cases) {
        SOptionsResult r = ParsePlayerOptions(args);
        EXPECT_FALSE(r.ok) << args[0];
        EXPECT_FALSE(r.error.empty()) << args[0];
    }

    // A numeric option names its own range, whatever is wrong with the value.
    const std::pair<Args, std::string> ranges[] = {
        {{"--scale", "abc"}, "--scale needs a factor from 1 to 16"},
        {{"--scale", "17"}, "--scale needs a factor from 1 to 16"},
        {{"--scale"}, "--scale needs a factor from 1 to 16"},
        {{"--volume", "101"}, "--volume needs a volume from 0 to 100"},
        {{"--volume=-1"}, "--volume needs a volume from 0 to 100"},
        {{"--max-time", "0"}, "--max-time needs a number of milliseconds of at least 1"},
        {{"--run-for", "soon"}, "--run-for needs a number of milliseconds of at least 0"},
        {{"--mute=yes"}, "--mute takes no value"},
    };
    // The whole text is compared. A missing value, a word and a number out of range must all give
    // the same message for an option.
    for (const auto& [args, error] : ranges)
        EXPECT_EQ(ParsePlayerOptions(args).error, error) << args[0];
}

// The two options have no fields of their own: "--volume 35" is stored like "--set
// sound.volume=35", and "--mute" as the value "true".
TEST(PlayerOptions, VolumeAndMuteAreTheSoundSettings)
{
    SOptionsResult r = ParsePlayerOptions({"--set", "sound.volume=20", "--volume", "35", "--mute", "game.qxd"});
    ASSERT_TRUE(r.ok) << r.error;
    // The earlier volume of 20 stays in the list as entry 0; nothing is merged here.
    ASSERT_EQ(r.options.settings.size(), 3u);
    // In command-line order, so that the last word on a key wins.
    EXPECT_EQ(r.options.settings[1].section, "sound");
    EXPECT_EQ(r.options.settings[1].key, "volume");
    EXPECT_EQ(r.options.settings[1].value, "35");
    EXPECT_EQ(r.options.settings[2].key, "mute");
    EXPECT_EQ(r.options.settings[2].value, "true");
}

} // namespace
} // namespace qlx
