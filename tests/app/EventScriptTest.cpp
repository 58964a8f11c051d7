/*
 * Feeds text through the event script parser, the key name lookup and the log escaping, and
 * compares what comes back. A parsed script is split in three: events in script order, a queue of
 * answers and a queue of file choices. A bad script comes back as a result with ok false and a
 * message that starts with the line at fault.
 */
#include "app/EventScript.h"
#include "app/RunLog.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(EventScript, ParsesEveryKindAndTakesOutTheQueues)
{
    SEventScriptResult r = ParseEventScript(
        "# a comment line\r\n"
        "\n"
        "wait 250   # trailing comment\n"
        "answer 6\n"
        "click 10 20\n"
        "choose Z:\\home\\u\\a file.txt\n"
        "dblclick 1 2\n"
        "choose\n"
        "key enter\n"
        "key F12 shift ctrl alt\n"
        "type Hello # not a comment\n"
        "answer 2\n"
        "rdown 3 4\n"
        "screenshot  out dir/shot.png \n"
        "vars\n"
        "wait-activation\n"
        "close\n");
    ASSERT_TRUE(r.ok) << r.error;
    const auto& e = r.script.events;
    // Of 17 lines, the comment, the blank line, two answers and two chooses make no event, which
    // leaves 11.
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].kind, EEventKind::Wait);
    EXPECT_EQ(e[0].ms, 250);
    // Comment and blank lines count, so a reported line matches the script as written.
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].kind, EEventKind::Click);
    EXPECT_EQ(e[1].x, 10);
    EXPECT_EQ(e[1].y, 20);
    EXPECT_EQ(e[2].kind, EEventKind::DoubleClick);
    EXPECT_EQ(e[3].kind, EEventKind::Key);
    EXPECT_EQ(e[3].key, 13);
    EXPECT_FALSE(e[3].shift || e[3].ctrl || e[3].alt);
    EXPECT_EQ(e[4].key, 123);
    EXPECT_TRUE(e[4].shift && e[4].ctrl && e[4].alt);
    EXPECT_EQ(e[5].kind, EEventKind::Type);
    // The text after type is kept whole, while after wait a # starts a comment.
    EXPECT_EQ(e[5].text, "Hello # not a comment");
    EXPECT_EQ(e[6].kind, EEventKind::RightDown);
    EXPECT_EQ(e[7].kind, EEventKind::Screenshot);
    EXPECT_EQ(e[7].text, "out dir/shot.png");
    EXPECT_EQ(e[8].kind, EEventKind::Vars);
    EXPECT_EQ(e[9].kind, EEventKind::WaitActivation);
    EXPECT_EQ(e[10].kind, EEventKind::Close);

    EXPECT_EQ(r.script.answers, (std::deque<int>{6, 2}));
    ASSERT_EQ(r.script.choices.size(), 2u);
    EXPECT_EQ(r.script.choices[0], std::optional<std::string>("Z:\\home\\u\\a file.txt"));
    // A choose without a path still takes its place in the queue, as nullopt and not as an empty
    // string.
    EXPECT_EQ(r.script.choices[1], std::nullopt);
}

TEST(EventScript, ErrorsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"wait", "line 1: "},
        {"wait -3", "line 1: "},
        {"\nclick 10", "line 2: "},
        {"move a b", "line 1: "},
        {"key", "line 1: "},
        {"key F13", "line 1: "},
        {"key A meta", "line 1: "},
        {"answer yes", "line 1: "},
        {"type", "line 1: "},
        {"vars now", "line 1: "},
        {"jump 1 2", "line 1: "},
    };
    for (auto [text, prefix] : cases) {
        SEventScriptResult r = ParseEventScript(text);
        EXPECT_FALSE(r.ok) << text;
        // rfind from position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(r.error.rfind(prefix, 0), 0u) << text << " -> " << r.error;
    }
}

TEST(EventScript, KeyNames)
{
    // Case is ignored, a single letter or digit gives its upper-case character code, and 0 means
    // no such key.
    const std::pair<const char*, int> cases[] = {
        {"ENTER", 13}, {"esc", 27}, {"Tab", 9}, {"SPACE", 32}, {"BACK", 8}, {"DELETE", 46},
        {"UP", 38}, {"DOWN", 40}, {"LEFT", 37}, {"RIGHT", 39}, {"HOME", 36}, {"END", 35},
        {"PAGEUP", 33}, {"PAGEDOWN", 34}, {"INSERT", 45}, {"F1", 112}, {"f10", 121},
        {"a", 'A'}, {"Z", 'Z'}, {"0", '0'}, {"9", '9'},
        {"F0", 0}, {"AB", 0}, {"", 0}, {"-", 0},
    };
    for (auto [name, code] : cases)
        EXPECT_EQ(KeyCodeFromName(name), code) << name;
}

TEST(RunLog, EscapesTabLineFeedAndBackslash)
{
    // Backslashes are doubled so that a typed \n stays distinct from an escaped line feed.
    EXPECT_EQ(EscapeLogText("a\tb\nc\\d"), "a\\tb\\nc\\\\d");
    EXPECT_EQ(EscapeLogText("plain | text -> 1"), "plain | text -> 1");
    EXPECT_EQ(EscapeLogText("\\n"), "\\\\n");
}

} // namespace
} // namespace qlx
