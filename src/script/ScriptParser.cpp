/*
 * Compiles script text into classified lines and reports those that do not parse. Compile makes
 * two passes: the first checks each non-blank line, shows messages and turns rejected lines into
 * "**" comments; the second parses the kept texts silently into the script and counts block
 * openings and closings. ParseLine hands each line to a short-lived CLineParser, which recognises
 * its kind and tries its expressions in a scratch evaluator. The comment state travels from line
 * to line in CScriptLine::inComment, so lines must be parsed in order.
 */
#include "script/ScriptParser.h"

#include "platform/AsciiCase.h"
#include "platform/TextTrim.h"
#include "script/CommandTable.h"
#include "script/Evaluator.h"

#include <memory>

namespace qlx {

namespace {


constexpr std::string_view kIfFormat = "Format is (example): If (i=1) Then";
constexpr std::string_view kForFormat = "Format is (example): For i=1 To 5";
constexpr std::string_view kMissingFirstQuote =
    "Missing ' \" ' before first argument: Command(\"Object\"...";
constexpr std::string_view kMissingSecondQuote =
    "Missing ' \" ' after the first argument: Command(\"Object\"...";
constexpr std::string_view kMissingArgument =
    "This command needs another argument\n Command(\"ObjName\",\"Argument\")";

// One parse of one line: the line being filled and where its messages go.
class CLineParser {
public:
    // Keeps a view of the text, so the caller's characters must outlive the parser. m_show already
    // includes the test for a null sink, so the checks can use m_sink without testing it again.
    CLineParser(CScriptLine& line, std::string_view text, bool showErrors, IMessageSink* sink)
        : m_line(line), m_text(text), m_show(showErrors && sink), m_sink(sink) {}

    bool Parse();
    // Whether the failure's message was shown by the check that found it.
    bool Shown() const { return m_shown; }

private:
    bool ParseFor();
    bool ParseIf();
    bool ParseCommand();
    bool SplitArguments(int32_t count);

    // A check of the scratch evaluator; an error becomes the line's message, shown at once.
    bool CheckAssignment(std::string_view text);
    bool CheckExpression(std::string_view text, bool condition, std::string_view badFormatMessage);

    // Rejects with a message that is shown at once (the line is not repeated after it).
    bool RejectShown(std::string message);
    // Rejects with a reason that Parse shows followed by the line.
    bool Reject(std::string reason)
    {
        m_line.errorText = std::move(reason);
        return false;
    }

    CScriptLine& m_line;
    std::string_view m_text;
    bool m_show;
    IMessageSink* m_sink;
    bool m_shown = false;
};

// For messages that stand on their own. m_shown is set even when nothing may be displayed; that
// loses no message, since ParseLine's fallback needs the same showErrors and sink.
bool CLineParser::RejectShown(std::string message)
{
    m_line.errorText = std::move(message);
    if (m_show)
        m_sink->ShowMessage(m_line.errorText);
    m_shown = true;
    return false;
}

// Judges the text by evaluating it: whatever the evaluator reports as an error rejects the line. A
// non-empty badFormatMessage replaces the evaluator's own message and detail.
bool CLineParser::CheckExpression(std::string_view text, bool condition, std::string_view badFormatMessage)
{
    // A fresh store for every check: what one line assigns never changes how the next is judged,
    // and the player's variables are never touched.
    CEvaluator scratch;
    if (condition)
        scratch.EvaluateCondition(text);
    else
        scratch.Evaluate(text);
    if (!scratch.HasError())
        return true;
    if (!badFormatMessage.empty())
        return RejectShown(std::string(badFormatMessage));
    return RejectShown(scratch.ErrorMessage() + "\n" + scratch.ErrorDetail());
}

bool CLineParser::CheckAssignment(std::string_view text)
{
    // An assignment is itself an expression to the evaluator, so it takes the same path with no
    // replacement message.
    return CheckExpression(text, false, {});
}

// The order of the tests decides what a line is: comment state first, then fixed words, then
// assignment, If and finally a command. Returns false with an empty errorText for an empty line,
// and otherwise with the reason.
bool CLineParser::Parse()
{
    // Everything from an earlier parse is reset, as Compile reuses one line object, except
    // inComment, which is input from the line before.
    m_line.code = kCodeComment;
    m_line.firstText.clear();
    m_line.secondText.clear();
    m_line.thirdText.clear();
    m_line.argumentCount = 0;
    m_line.errorText.clear();

    if (m_text.empty())
        return false;

    if (m_line.inComment) {
        const size_t close = m_text.find("*/");
        m_line.secondText = m_text;
        if (close != std::string_view::npos && close + 2 == m_text.size()) {
            m_line.code = kCodeCommentLast;
            m_line.inComment = 0;
        } else {
            m_line.code = kCodeCommentInside;
        }
        return true;
    }
    if (m_text.starts_with("/*")) {
        // The closing mark is looked for on the following lines only.
        m_line.code = kCodeCommentFirst;
        m_line.secondText = m_text;
        m_line.inComment = 1;
        return true;
    }
    if (m_text.starts_with("**")) {
        m_line.code = kCodeComment;
        m_line.secondText = m_text;
        return true;
    }
    // The whole line must be the word, in any letter case; "End If" does not match.
    if (EqualsIgnoringAsciiCase(m_text, "end")) {
        m_line.code = kCodeEnd;
        return true;
    }
    if (EqualsIgnoringAsciiCase(m_text, "else")) {
        m_line.code = kCodeElse;
        return true;
    }
    // Tested before the '=' search, since "For i=1 To 5" would otherwise be taken for an
    // assignment. The word is case-sensitive and needs its space.
    if (m_text.starts_with("For "))
        return ParseFor();
    if (m_text.starts_with("Next ")) {
        m_line.code = kCodeNext;
        m_line.secondText = CScriptParser::Trim(m_text.substr(5));
        return true;
    }
    const size_t equals = m_text.find('=');
    const size_t bracket = m_text.find('(');
    // The '=' must come before any bracket: "x=(1+2)" is an assignment, while in "If (i=1) Then"
    // the bracket comes first and the line goes on to the If test. A leading '=' has nothing to
    // assign to and is not accepted here.
    if (equals != std::string_view::npos && equals > 0 && (bracket == std::string_view::npos || equals < bracket)) {
        m_line.code = kCodeAssignment;
        m_line.secondText = m_text;
        return CheckAssignment(m_text);
    }
    if (m_text.size() >= 3) {
        const std::string head = LowerAsciiCopy(m_text.substr(0, 3));
        if (head == "if " || head == "if(")
            return ParseIf();
    }
    return ParseCommand();
}

bool CLineParser::ParseFor()
{
    // Set before any check, because Compile reads the code of a failed line to count rejected For
    // commands.
    m_line.code = kCodeFor;
    // "For i=1 To 5" leaves "i=1 To 5"; " To " is found at 3, giving the start "i=1" and the end
    // "5".
    const std::string_view rest = CScriptParser::TrimLeft(m_text.substr(4));
    const size_t to = rest.find(" To ");
    if (to == std::string_view::npos) {
        // Tells a missing To from one without a space on both sides, as in "For i=1 To", where
        // trimming has removed the space after it.
        if (rest.find("To") == std::string_view::npos)
            return RejectShown("Expecting 'To'\n" + std::string(kForFormat));
        return RejectShown("Incorrect command format\n" + std::string(kForFormat));
    }
    const std::string_view start = CScriptParser::TrimRight(rest.substr(0, to));
    const std::string_view end = CScriptParser::Trim(rest.substr(to + 4));
    m_line.secondText = start;
    m_line.thirdText = end;
    if (!CheckAssignment(start))
        return false;
    // The end value gets its own scratch evaluator, so the loop variable assigned by the start is
    // not set while it is checked.
    return CheckExpression(end, false, {});
}

bool CLineParser::ParseIf()
{
    // As in ParseFor, the code is set first so that a rejected If is still counted by Compile.
    m_line.code = kCodeIf;
    const size_t open = m_text.find('(');
    if (open == std::string_view::npos)
        return RejectShown("If command - missing left bracket.\n" + std::string(kIfFormat));
    // First '(' to last ')', so inner brackets stay in the condition: "If ((a+b)>3) Then" gives
    // "(a+b)>3". A ')' that stands before the '(' gives an empty condition.
    const size_t close = m_text.rfind(')');
    if (close == std::string_view::npos)
        return RejectShown("If command - missing right bracket.\n" + std::string(kIfFormat));
    const std::string_view condition =
        close > open ? m_text.substr(open + 1, close - open - 1) : std::string_view{};
    m_line.secondText = condition;
    // Then only chooses the message when the condition fails: with it the general format hint is
    // shown, without it the evaluator's own error. Its absence alone does not reject the line.
    const bool thenFollows = m_text.substr(close + 1).find("Then") != std::string_view::npos;
    return CheckExpression(condition, true,
                           thenFollows ? "Incorrect command format\n" + std::string(kIfFormat) : std::string{});
}

bool CLineParser::ParseCommand()
{
    const size_t bracket = m_text.find('(');
    // The name is everything before the bracket, lowercased and not trimmed, so a space before the
    // bracket is part of it. Without a bracket the name is empty.
    const std::string name = bracket == std::string_view::npos ? std::string() : LowerAsciiCopy(m_text.substr(0, bracket));
    const SCommandInfo* command = FindCommand(name);
    // An unknown command keeps the kCodeComment that Parse set, so it does not affect Compile's If
    // and For counts.
    if (!command)
        return Reject("Unknown function " + name);
    m_line.code = command->code;
    m_line.argumentCount = command->argumentCount;
    return SplitArguments(command->argumentCount);
}

// Takes arguments by their quotes alone; commas, brackets and whatever follows the last quote are
// not examined. With a count of 0 the text is not looked at.
bool CLineParser::SplitArguments(int32_t count)
{
    if (count == 0)
        return true;
    const size_t first = m_text.find('"');
    if (first == std::string_view::npos)
        return Reject(std::string(kMissingFirstQuote));
    const size_t second = m_text.find('"', first + 1);
    if (second == std::string_view::npos)
        return Reject(std::string(kMissingSecondQuote));
    m_line.firstText = m_text.substr(first + 1, second - first - 1);
    if (count == 1)
        return true;
    // The second argument runs to the last quote of the line, so it may hold quotes itself.
    const size_t third = m_text.find('"', second + 1);
    const size_t last = m_text.rfind('"');
    // third equals last when the second argument has an opening quote only. With count above 1
    // everything up to the last quote is one text: X("a","b","c") gives a and b","c.
    if (third == std::string_view::npos || last <= third)
        return Reject(std::string(kMissingArgument));
    m_line.secondText = m_text.substr(third + 1, last - third - 1);
    return true;
}

} // namespace

std::string_view CScriptParser::TrimLeft(std::string_view text)
{
    return TrimStart(text);
}

std::string_view CScriptParser::TrimRight(std::string_view text)
{
    return TrimEnd(text);
}

std::string_view CScriptParser::Trim(std::string_view text)
{
    // The qualification is needed: a plain Trim would find this member and call itself without
    // end.
    return qlx::Trim(text);
}

// The views point into text, which must outlive them. Blank lines are kept so that positions match
// line numbers, but a final line feed adds no empty line: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string_view> CScriptParser::SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        size_t end = feed;
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(text.substr(start, end - start));
        start = feed + 1;
    }
    return lines;
}

bool CScriptParser::ParseLine(CScriptLine& line, std::string_view text, bool showErrors, IMessageSink* sink)
{
    CLineParser parser(line, text, showErrors, sink);
    if (parser.Parse())
        return true;
    // Checks that failed have shown their own message already; an empty line has none.
    if (showErrors && sink && !parser.Shown() && !line.errorText.empty())
        sink->ShowMessage(line.errorText + "\n" + std::string(text));
    return false;
}

// Returns true only if every non-blank line parsed and the blocks balance. A false result still
// leaves a complete script, with rejected lines as comments; empty text gives an empty script and
// true.
bool CScriptParser::Compile(CScript& script, std::string_view text, bool showErrors, IMessageSink* sink,
                            SCompileReport* report)
{
    script.lines.clear();
    script.ifDepth = 0;
    if (text.empty())
        return true;

    bool result = true;
    int failedIf = 0;
    int failedFor = 0;
    std::vector<std::string> kept;
    // One object serves the whole first pass, which carries its inComment from line to line.
    CScriptLine scratch;
    int lineNumber = 0;
    for (std::string_view raw : SplitLines(text)) {
        // Counted from 1 and before blank lines are skipped, so report numbers match the source
        // text.
        ++lineNumber;
        const std::string_view trimmed = Trim(raw);
        if (trimmed.empty())
            continue;
        if (ParseLine(scratch, trimmed, showErrors, sink)) {
            kept.emplace_back(trimmed);
            continue;
        }
        if (scratch.code == kCodeFor)
            ++failedFor;
        else if (scratch.code == kCodeIf)
            ++failedIf;
        if (report)
            report->rejected.push_back({lineNumber, std::string(trimmed), scratch.errorText});
        // The "**" prefix makes the second pass accept the line as a comment. Rejections happen
        // only outside block comments, so both passes see the same comment state.
        kept.push_back("** Error " + std::string(trimmed));
        result = false;
    }

    int ifDepth = 0;
    int forDepth = 0;
    uint8_t inComment = 0;
    script.lines.reserve(kept.size());
    for (const std::string& keptText : kept) {
        auto line = std::make_unique<CScriptLine>();
        // Each kept line is a new object, so the comment state has to be passed in before parsing
        // and read back after it.
        line->inComment = inComment;
        const bool wasInComment = inComment != 0;
        // Neither result nor messages are needed: each text has passed the first pass or begins
        // with "**".
        ParseLine(*line, keptText, false, nullptr);
        inComment = line->inComment;
        if (!wasInComment) {
            switch (line->code) {
            case kCodeIf: ++ifDepth; break;
            case kCodeEnd: --ifDepth; break;
            case kCodeFor: ++forDepth; break;
            case kCodeNext: --forDepth; break;
            default: break;
            }
        }
        script.lines.push_back(std::move(line));
    }
    script.ifDepth = ifDepth;

    std::string balance;
    // Rejected lines are missing from the depths, so they are added back before complaining. A
    // rejected If with a valid End gives -1 + 1 = 0 and no second message; the For test does the
    // same. For is looked at only when If has nothing to report.
    if (ifDepth != 0 && ifDepth + failedIf != 0) {
        balance = ifDepth < 0 ? "Expected 'If' \nYou have more 'End' than 'If' commands."
                              : "Expected 'End' \nYou have more 'If' than 'End' commands.";
    } else if (forDepth != 0 && failedFor != -forDepth) {
        balance = forDepth < 0 ? "Expected 'For' \nYou have more 'Next' than 'For' commands."
                               : "Expected 'Next' \nYou have more 'For' than 'Next' commands.";
    }
    if (!balance.empty()) {
        if (showErrors && sink)
            sink->ShowMessage(balance);
        if (report)
            report->balanceMessages.push_back(balance);
        return false;
    }
    return result;
}

} // namespace qlx
