/*
 * Feeds single lines and whole scripts to CScriptParser and compares what comes back with tables
 * of expected values, then checks the command table by name and by code. A line is judged by the
 * fields left in its CScriptLine, a script by its list of lines, its If depth and its compile
 * report. Messages go to a recording sink, so their number and order can be checked as well as
 * their text. The tests share no state: sinks, lines and scripts are made afresh inside them.
 */
#include "script/CommandTable.h"
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlx {
namespace {

// Keeps messages in order of arrival, so a test can tell a missing message from a doubled one and
// see which came last.
class CRecordingSink : public IMessageSink {
public:
    std::vector<std::string> shown;
    // Stores a copy, because the view need not outlive the call.
    void ShowMessage(std::string_view text) override { shown.emplace_back(text); }
};

constexpr const char* kAnyError = "*";   // rejected with the evaluator's message, whatever it says

// One source line and the state ParseLine must leave behind. Rejected lines have expected fields
// too, since whatever was read before the error stays: Message("A") fails, yet its first text is
// "A".
struct SLineCase {
    const char* text;
    // A rejected line can keep the code of its command: Hide(Pic) still gives kCmdHide, while an
    // unknown name gives kCodeComment.
    int32_t code;
    const char* first;
    const char* second;
    const char* third;
    // The number the command calls for, not the number found: Message("A") expects 2 although only
    // one argument is there.
    int32_t argumentCount;
    bool accepted;
    const char* error;   // expected error text of a rejected line
};

// Outer blanks are dropped and inner ones kept, so "For   n = 10  To  k - 1" splits into "n = 10"
// and "k - 1". Quotes inside an argument survive, as in say "hi" now. A small difference can
// change the outcome: "If a=1 Then" is taken as an assignment because it has "=" and no bracket,
// while "If x>1 Then" has neither and is reported as a faulty If.
const SLineCase kLineCases[] = {
    {"x = 5", kCodeAssignment, "", "x = 5", "", 0, true, ""},
    {"a$='It\\'s'", kCodeAssignment, "", "a$='It\\'s'", "", 0, true, ""},
    {"If (x=1) Then", kCodeIf, "", "x=1", "", 0, true, ""},
    {"if(x>2)", kCodeIf, "", "x>2", "", 0, true, ""},
    {"IF ((x+1)>2) trailing words", kCodeIf, "", "(x+1)>2", "", 0, true, ""},
    {"End", kCodeEnd, "", "", "", 0, true, ""},
    {"eND", kCodeEnd, "", "", "", 0, true, ""},
    {"Else", kCodeElse, "", "", "", 0, true, ""},
    {"For i=1 To 5", kCodeFor, "", "i=1", "5", 0, true, ""},
    {"For   n = 10  To  k - 1", kCodeFor, "", "n = 10", "k - 1", 0, true, ""},
    {"Next i", kCodeNext, "", "i", "", 0, true, ""},
    {"Next   count ", kCodeNext, "", "count", "", 0, true, ""},
    {"** a note", kCodeComment, "", "** a note", "", 0, true, ""},
    {"/* block */", kCodeCommentFirst, "", "/* block */", "", 0, true, ""},
    {"Hide(\"Pic\")", kCmdHide, "Pic", "", "", 1, true, ""},
    {"hIdE(\"Pic\")", kCmdHide, "Pic", "", "", 1, true, ""},
    {"Message(\"Total\", \"n*2\")", kCmdMessage, "Total", "n*2", "", 2, true, ""},
    {"Message(\"A\",\"say \"hi\" now\")", kCmdMessage, "A", "say \"hi\" now", "", 2, true, ""},
    {"Exit() and more", kCmdExit, "", "", "", 0, true, ""},
    {"RunScriptCode(\"x=1\",\"0\")", kCmdRunScriptCode, "x=1", "0", "", 2, true, ""},
    // A blank before the bracket stays in the name.
    {"Hide (\"Pic\")", kCodeComment, "", "", "", 0, false, "Unknown function hide "},
    // No bracket and no "=": a command with an empty name.
    {"End If", kCodeComment, "", "", "", 0, false, "Unknown function "},
    {"Exit", kCodeComment, "", "", "", 0, false, "Unknown function "},
    {"Hidden(\"Pic\")", kCodeComment, "", "", "", 0, false, "Unknown function hidden"},
    {"Hide(Pic)", kCmdHide, "", "", "", 1, false, "Missing ' \" ' before first argument: Command(\"Object\"..."},
    {"Show(\"Pic)", kCmdShow, "", "", "", 1, false, "Missing ' \" ' after the first argument: Command(\"Object\"..."},
    {"Message(\"A\")", kCmdMessage, "A", "", "", 2, false,
     "This command needs another argument\n Command(\"ObjName\",\"Argument\")"},
    {"Message(\"A\",\"B)", kCmdMessage, "A", "", "", 2, false,
     "This command needs another argument\n Command(\"ObjName\",\"Argument\")"},
    // Keywords are exact-case: this is an assignment whose check fails (FORi=1To3).
    {"FOR i=1 To 3", kCodeAssignment, "", "FOR i=1 To 3", "", 0, false, kAnyError},
    // Without brackets an If is an assignment, and "1 Then" is not an expression.
    {"If a=1 Then", kCodeAssignment, "", "If a=1 Then", "", 0, false, kAnyError},
    {"For i=1 5", kCodeFor, "", "", "", 0, false, "Expecting 'To'\nFormat is (example): For i=1 To 5"},
    {"For i=1 To5", kCodeFor, "", "", "", 0, false, "Incorrect command format\nFormat is (example): For i=1 To 5"},
    {"For i=1+ To 5", kCodeFor, "", "i=1+", "5", 0, false, kAnyError},
    {"If x>1 Then", kCodeIf, "", "", "", 0, false,
     "If command - missing left bracket.\nFormat is (example): If (i=1) Then"},
    {"If (x>1 Then", kCodeIf, "", "", "", 0, false,
     "If command - missing right bracket.\nFormat is (example): If (i=1) Then"},
    {"If (x+) Then", kCodeIf, "", "x+", "", 0, false, "Incorrect command format\nFormat is (example): If (i=1) Then"},
    {"If (x+)", kCodeIf, "", "x+", "", 0, false, kAnyError},
};

TEST(ScriptParser, ClassifiesEachKindOfLine)
{
    for (const SLineCase& c : kLineCases) {
        SCOPED_TRACE(c.text);
        CScriptLine line;
        // Planted before the parse, so that code resetting the whole line would be noticed by the
        // last two checks.
        line.fourthText = "kept";
        line.spareInt = 7;
        // With no sink and messages off, the return value and errorText have to carry the whole
        // result.
        EXPECT_EQ(CScriptParser::ParseLine(line, c.text, false, nullptr), c.accepted);
        EXPECT_EQ(line.code, c.code);
        EXPECT_EQ(line.firstText, c.first);
        EXPECT_EQ(line.secondText, c.second);
        EXPECT_EQ(line.thirdText, c.third);
        EXPECT_EQ(line.argumentCount, c.argumentCount);
        // Converted to a string because comparing two char pointers would compare addresses, not
        // text.
        if (std::string(c.error) == kAnyError)
            EXPECT_FALSE(line.errorText.empty());
        else
            EXPECT_EQ(line.errorText, c.error);
        // The parser leaves the fields it does not own alone.
        EXPECT_EQ(line.fourthText, "kept");
        EXPECT_EQ(line.spareInt, 7);
    }
}

// An unknown command or a missing argument is shown as the error text, a line break and the source
// line. Faulty If and For lines show their error text alone.
TEST(ScriptParser, MessagesAreShownOnceAndOnlyWhenAsked)
{
    struct SCase {
        const char* text;
        std::vector<std::string> shown;
    };
    const SCase cases[] = {
        {"Hidden(\"Pic\")", {"Unknown function hidden\nHidden(\"Pic\")"}},
        {"Message(\"A\")", {"This command needs another argument\n Command(\"ObjName\",\"Argument\")\nMessage(\"A\")"}},
        // Checks show their own message and the line is not repeated after it.
        {"If x>1 Then", {"If command - missing left bracket.\nFormat is (example): If (i=1) Then"}},
        {"For i=1 5", {"Expecting 'To'\nFormat is (example): For i=1 To 5"}},
        {"", {}},
        {"Show(\"Pic\")", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CRecordingSink sink;
        CScriptLine line;
        CScriptParser::ParseLine(line, c.text, false, &sink);
        EXPECT_TRUE(sink.shown.empty());
        // The same line object is parsed again, so error text left from the silent pass must
        // neither hold back the message nor double it.
        CScriptParser::ParseLine(line, c.text, true, &sink);
        EXPECT_EQ(sink.shown, c.shown);
    }

    CRecordingSink sink;
    CScriptLine line;
    EXPECT_FALSE(CScriptParser::ParseLine(line, "x = (1", true, &sink));
    // Stops the test here if nothing was shown, since the next check reads the first entry.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].find('\n'), std::string::npos) << "message, line break, detail";
}

TEST(ScriptParser, CommentBlockClosesOnlyOnALaterLineEndingTheMark)
{
    CScript script;
    const char* text = "/* one-line comment */\nx=1\ny=2 */ z=3\nw=4 */\nv=5";
    EXPECT_TRUE(CScriptParser::Compile(script, text, false, nullptr));
    std::vector<int32_t> codes;
    for (const auto& line : script.lines)
        codes.push_back(line->code);
    EXPECT_EQ(codes, (std::vector<int32_t>{kCodeCommentFirst, kCodeCommentInside, kCodeCommentInside,
                                           kCodeCommentLast, kCodeAssignment}));
}

// Renders a script as "code:first|second" for comparison in one step: Show("A") becomes "1:A|" and
// x=1 becomes "99:|x=1". Third texts and error texts are left out, so differences there go unseen.
std::vector<std::string> LineTexts(const CScript& script)
{
    std::vector<std::string> texts;
    for (const auto& line : script.lines)
        texts.push_back(std::to_string(line->code) + ":" + line->firstText + "|" + line->secondText);
    return texts;
}

TEST(ScriptParser, LineFeedsAndCarriageReturnsGiveTheSameLines)
{
    CScript crlf;
    CScript lf;
    EXPECT_TRUE(CScriptParser::Compile(crlf, "  x=1  \r\n\r\n\tShow(\"A\")\r\ny=2", false, nullptr));
    EXPECT_TRUE(CScriptParser::Compile(lf, "x=1\n\nShow(\"A\")\ny=2\n", false, nullptr));
    EXPECT_EQ(LineTexts(crlf), LineTexts(lf));
    // Equality alone would also hold if both scripts were wrong in the same way. This pins the
    // content: blanks and tabs around a line are trimmed, empty lines dropped, and a final line
    // feed adds no line.
    EXPECT_EQ(LineTexts(lf), (std::vector<std::string>{"99:|x=1", "1:A|", "99:|y=2"}));

    CScript empty;
    // A leftover line shows that Compile clears the script first, even when the text is empty and
    // there is nothing to parse.
    empty.lines.push_back(std::make_unique<CScriptLine>());
    EXPECT_TRUE(CScriptParser::Compile(empty, "", false, nullptr));
    EXPECT_TRUE(empty.lines.empty());
}

// One bad line makes Compile return false but does not stop it: Show("B") after it is still
// compiled. The bad line keeps its place in the list, with its source behind the error mark.
TEST(ScriptParser, RejectedLinesStayAsErrorComments)
{
    CRecordingSink sink;
    CScript script;
    SCompileReport report;
    EXPECT_FALSE(CScriptParser::Compile(script, "x=1\nHidden(\"A\")\n\nShow(\"B\")", true, &sink, &report));
    EXPECT_EQ(LineTexts(script),
              (std::vector<std::string>{"99:|x=1", "200:|** Error Hidden(\"A\")", "1:B|"}));
    ASSERT_EQ(report.rejected.size(), 1u);
    EXPECT_EQ(report.rejected[0].lineNumber, 2);
    // The report holds the bare error text, while the sink gets it with the source line appended.
    EXPECT_EQ(report.rejected[0].message, "Unknown function hidden");
    EXPECT_EQ(sink.shown, (std::vector<std::string>{"Unknown function hidden\nHidden(\"A\")"}));
}

TEST(ScriptParser, BalanceOfIfEndAndForNext)
{
    struct SCase {
        const char* text;
        bool result;
        const char* balance;   // empty: no balance message
        // Accepted Ifs minus Ends. A rejected If is not in it: "If x>1 Then" followed by End
        // leaves -1, though no balance message is given.
        int32_t ifDepth;
    };
    const SCase cases[] = {
        {"If (x=1)\nx=2\nEnd", true, "", 0},
        {"If (x=1)\nIf (y=1)\nEnd", false, "Expected 'End' \nYou have more 'If' than 'End' commands.", 1},
        {"End\nx=1", false, "Expected 'If' \nYou have more 'End' than 'If' commands.", -1},
        {"For i=1 To 2\nx=1", false, "Expected 'Next' \nYou have more 'For' than 'Next' commands.", 0},
        {"Next i", false, "Expected 'For' \nYou have more 'Next' than 'For' commands.", 0},
        // A rejected If still counts for its End, a rejected For for its Next: only the line's own
        // message is shown.
        {"If x>1 Then\nEnd", false, "", -1},
        {"For i=1 5\nNext i", false, "", 0},
        // Lines inside a comment block are not counted.
        {"/* start\nIf (x=1)\nEnd */", true, "", 0},
        // The If balance is looked at first.
        {"If (x=1)\nNext i", false, "Expected 'End' \nYou have more 'If' than 'End' commands.", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CRecordingSink sink;
        CScript script;
        SCompileReport report;
        EXPECT_EQ(CScriptParser::Compile(script, c.text, true, &sink, &report), c.result);
        EXPECT_EQ(script.ifDepth, c.ifDepth);
        if (*c.balance) {
            ASSERT_EQ(report.balanceMessages.size(), 1u);
            EXPECT_EQ(report.balanceMessages[0], c.balance);
            ASSERT_FALSE(sink.shown.empty());
            // The balance message comes after those about single lines, so it is the last one
            // shown.
            EXPECT_EQ(sink.shown.back(), c.balance);
        } else {
            EXPECT_TRUE(report.balanceMessages.empty());
            // Without a balance message the sink holds one message per rejected line and nothing
            // more.
            EXPECT_EQ(sink.shown.size(), report.rejected.size());
        }
    }
}

TEST(CommandTable, LookUpByNameAndCode)
{
    struct SCase {
        const char* name;
        int32_t code;   // -1: not found
        int32_t arguments;
    };
    // Names match in either case but must be exact otherwise: "hide " with its blank is not found,
    // which is why Hide ("Pic") is rejected by the parser. "end" has no row, as the parser handles
    // it as a keyword.
    const SCase cases[] = {
        {"hide", 0, 1},           {"HIDE", 0, 1},          {"runscriptcode", 248, 2},
        {"maximize", 259, 0},     {"createtextbutton", 256, 2}, {"audiovisualizationcolor", 202, 2},
        {"hide ", -1, 0},         {"", -1, 0},             {"end", -1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SCommandInfo* row = FindCommand(c.name);
        if (c.code < 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->code, c.code);
        EXPECT_EQ(row->argumentCount, c.arguments);
        // Compares addresses, so both lookups must lead to the same row and not merely to equal
        // values.
        EXPECT_EQ(CommandByCode(c.code), row);
    }
    // Codes without a row must give null. Among them are 99, which an assignment line carries, and
    // 200, which Compile gives to a rejected line.
    for (int32_t code : {99, 100, 107, 150, 200, 260, -1})
        EXPECT_EQ(CommandByCode(code), nullptr) << code;
    // Every row is reachable by its own name and code.
    for (const SCommandInfo& row : kCommandTable) {
        // Two rows sharing a name or a code would fail here, since a lookup can return only one of
        // them.
        EXPECT_EQ(FindCommand(row.name), &row);
        EXPECT_EQ(CommandByCode(row.code), &row);
    }
}

} // namespace
} // namespace qlx
