// Nested scripts, Return and Break, waits, and the message boxes of scripts.

#include "model/PageObject.h"
#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/Truncate.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace qlx {

using namespace command_args;

namespace {

// Carries the parser's messages to the script host. It keeps only a reference, so it must not
// outlive the host; RunScriptCode makes one on the stack for a single compilation.
class CHostMessageSink final : public IMessageSink {
public:
    explicit CHostMessageSink(IScriptHost& host) : m_host(host) {}
    void ShowMessage(std::string_view text) override { m_host.ShowMessage(text); }

private:
    IScriptHost& m_host;
};

// Runs the target object's main script as a nested run and then lets the calling script go on. The
// owner name is copied from the object before each run, so it follows a changed object name.
ECommandResult RunObjectScript(SCommandContext& c)
{
    if (!c.object)
        return ECommandResult::Continue;
    CScript& script = c.object->scripts[kScriptMain];
    script.ownerName = c.object->name;
    c.runner.RunScript(script);
    return ECommandResult::Continue;
}

// Compiles the first argument as script text and runs it at once. The compiled script is a local
// and is gone when the command returns.
ECommandResult RunScriptCode(SCommandContext& c)
{
    if (c.first.empty())
        return ECommandResult::Continue;
    // The second argument is substituted and then evaluated; any result other than zero makes the
    // parser report its errors through the sink.
    const std::string flag = c.runner.SubstituteArgument(c.Second());
    const bool showErrors = c.runner.Evaluator().Evaluate(flag) != 0.0;
    CHostMessageSink sink(c.runner.Host());
    // Rejected lines stay in the script as comments, so the result of the compilation is not needed.
    CScript script;
    CScriptParser::Compile(script, c.first, showErrors, &sink);
    c.runner.RunScript(script);
    return ECommandResult::Continue;
}

// Shows the first argument, with the second on a line of its own. If substitution changes the
// second argument, the result is shown as text; if not, it is evaluated as an expression and shown
// with its value, as in "x : 2.5".
ECommandResult ShowScriptMessage(SCommandContext& c)
{
    std::string text = c.first;
    const std::string& second = c.Second();
    if (!second.empty()) {
        const std::string substituted = c.runner.SubstituteArgument(second);
        if (substituted != second) {
            text += "\n" + substituted;
        } else {
            const double value = c.runner.Evaluator().Evaluate(second);
            text += "\n" + second + " : " + CScriptRunner::FormatValue(value);
            // Whole values within the int range get a trailing space: 5 is shown as "5 " and 2.5
            // without one. Infinity fails the range test and NaN the equality test.
            if (value == std::trunc(value) && std::fabs(value) <= double(std::numeric_limits<int>::max()))
                text += " ";
        }
    }
    SMessageBox box;
    box.caption = c.runner.Host().ProjectTitle();
    box.text = std::move(text);
    box.icon = EMessageBoxIcon::Exclamation;
    c.runner.Host().MessageBox(box);
    return ECommandResult::Continue;
}

// Splits at every comma and keeps empty fields: "a,,b" gives "a", "" and "b". Even an empty text
// gives one empty field, so ShowMessageEx can take the front without a check.
std::vector<std::string> SplitFields(std::string_view text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        fields.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

bool IsButtonResult(int result)
{
    switch (result) {
    case kIdOk: case kIdCancel: case kIdAbort: case kIdRetry: case kIdIgnore:
    case kIdYes: case kIdNo: case kIdTryAgain: case kIdContinue:
        return true;
    default:
        return false;
    }
}

// Takes the caption from the first argument and the message, flags and time-out from the second.
// After substitution, "Save, now?",4,5000 with its quotes gives the text Save, now? and the fields
// 4 and 5000.
ECommandResult ShowMessageEx(SCommandContext& c)
{
    const std::string argument = c.runner.SubstituteArgument(c.Second());
    std::string text;
    std::vector<std::string> fields;
    // An opening quote without a closing one counts as unquoted: the quote stays in the text, and
    // the message ends at the first comma.
    const size_t closingQuote = argument.starts_with('"') ? argument.find('"', 1) : std::string::npos;
    if (closingQuote != std::string::npos) {
        // A quoted message may hold commas; flags and time-out follow the next comma.
        text = argument.substr(1, closingQuote - 1);
        // The search starts behind the closing quote, so anything between that quote and the next
        // comma is dropped.
        const size_t comma = argument.find(',', closingQuote + 1);
        if (comma != std::string::npos)
            fields = SplitFields(std::string_view(argument).substr(comma + 1));
    } else {
        fields = SplitFields(argument);
        text = fields.front();
        fields.erase(fields.begin());
    }
    const CEvaluator& evaluator = c.runner.Evaluator();
    const int32_t flags = fields.size() > 0 ? TruncateSaturating(NumberOrVariable(fields[0], evaluator)) : 0;
    const int32_t timeout = fields.size() > 1 ? TruncateSaturating(NumberOrVariable(fields[1], evaluator)) : 0;

    SMessageBox box = MessageBoxFromFlags(c.first, std::move(text), uint32_t(flags));
    // A time-out of zero or less leaves the box's own time-out settings as they are.
    if (timeout > 0) {
        box.timeoutMs = uint32_t(timeout);
        box.timeoutResult = kIdNone;
    }
    int result = c.runner.Host().MessageBox(box);
    // Anything but a listed button is published as kIdNone, the same value a time-out is set to
    // give.
    if (!IsButtonResult(result))
        result = kIdNone;
    c.runner.SystemVariables().PublishMessageResult(result);
    return ECommandResult::Continue;
}

// Puts a text or a value into the target object and has it redrawn. As in ShowScriptMessage, an
// argument that substitution leaves unchanged is evaluated as an expression.
ECommandResult DisplayValue(SCommandContext& c)
{
    if (!c.object)
        return ECommandResult::Continue;
    const std::string& second = c.Second();
    std::string text = c.runner.SubstituteArgument(second);
    if (text == second)
        text = CScriptRunner::FormatValue(c.runner.Evaluator().Evaluate(second));
    CPageObject& object = *c.object;
    object.text = text;
    if (object.kind == kKindEditBox)
        c.runner.Host().SetObjectWindowText(object, text);
    // Normalizing first makes sure that right is the larger edge before it is widened. A rectangle
    // from 10 to 110 is repainted up to 310, which covers text running past the object; the
    // object's own rectangle stays unchanged.
    SRect rect = object.rect.Normalized();
    rect.right += 200;
    c.runner.Host().Invalidate(rect, true);
    return ECommandResult::Continue;
}

// Hands the collected dirty area to the host before ending the run through its result.
ECommandResult Return(SCommandContext& c)
{
    if (!c.dirty.IsEmpty())
        c.runner.Host().Invalidate(c.dirty, true);
    c.runner.SetScriptRunning(false);
    return ECommandResult::EndRun;
}

ECommandResult Refresh(SCommandContext& c)
{
    if (LowerAsciiCopy(c.first) == "forced")
        c.runner.Host().InvalidateAll();
    else if (!c.dirty.IsEmpty())
        c.runner.Host().Invalidate(c.dirty.Inflated(1, 1), true);
    // Messages are pumped after invalidating, so that a pending repaint can be handled before the
    // next command. A false result from the pump ends the run.
    return c.runner.PumpMessages() ? ECommandResult::Continue : ECommandResult::EndRun;
}

ECommandResult Pause(SCommandContext& c)
{
    if (c.first.empty())
        return ECommandResult::Continue;
    const double milliseconds = c.runner.Evaluator().Evaluate(c.first);
    IScriptHost& host = c.runner.Host();
    const uint32_t start = host.TickCount();
    // Written as a negation so that NaN is turned away along with negative values.
    if (!(milliseconds >= 0.0))
        return ECommandResult::Continue;
    // Ticks are whole milliseconds, so "more than 2.5 ms" is "more than 2 ms".
    const uint32_t wait = milliseconds >= double(std::numeric_limits<uint32_t>::max() - 1)
                              ? std::numeric_limits<uint32_t>::max() - 1
                              : uint32_t(milliseconds);
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ticks. A wait of 2 ends at the third tick, hence the deadline start + wait + 1. The cap
    // of one below the maximum matters here, since no difference could exceed the maximum itself
    // and the loop would not end by time.
    while (uint32_t(host.TickCount() - start) <= wait) {
        if (c.Aborted())
            return ECommandResult::EndRun;
        if (!c.runner.PumpMessagesUntil(start + wait + 1))
            return ECommandResult::EndRun;
    }
    return ECommandResult::Continue;
}

} // namespace

namespace flow_commands {

void RegisterCommands(CScriptRunner& runner)
{
    runner.SetHandler(kCmdRunScript, RunObjectScript);
    runner.SetHandler(kCmdRunScriptCode, RunScriptCode);
    runner.SetHandler(kCmdMessage, ShowScriptMessage);
    runner.SetHandler(kCmdMessageEx, ShowMessageEx);
    runner.SetHandler(kCmdDisplayValue, DisplayValue);
    runner.SetHandler(kCmdReturn, Return);
    // Break only raises a request on the runner and returns Continue, whereas Return ends the run
    // through its result.
    runner.SetHandler(kCmdBreak, [](SCommandContext& c) {
        c.runner.SetBreakRequest(true);
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdRefresh, Refresh);
    runner.SetHandler(kCmdPause, Pause);
}

} // namespace flow_commands

} // namespace qlx
