// Objects shown and hidden, page changes, the window and the page and script timers.

#include "model/PageManager.h"
#include "platform/AsciiCase.h"
#include "platform/Truncate.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptRunner.h"

namespace qlx {

using namespace command_args;

namespace {

enum class EVisibility : uint8_t { Hide, Show, Invert };

// Shared by Hide, Show and Invert. The old visibility is read before SetHidden changes it, because
// both Invert and the focus rule for edit boxes depend on it.
ECommandResult SetVisibility(SCommandContext& c, EVisibility mode)
{
    if (!c.object)
        return ECommandResult::Continue;
    CPageObject& object = *c.object;
    const bool wasVisible = !object.hidden;
    const bool hide = mode == EVisibility::Hide || (mode == EVisibility::Invert && wasVisible);
    object.SetHidden(hide, false, c.page, c.runner.Host().ObjectHooks());
    const SRect rect = object.rect.Normalized();
    // Show marks just the object's rectangle, while Hide and Invert mark two pixels more on each
    // side. An edit box gets the focus only if it was already visible when Show was called.
    if (mode == EVisibility::Show) {
        c.AddDirty(rect);
        if (object.kind == kKindEditBox && wasVisible)
            c.runner.Host().FocusEditBox(object);
    } else {
        c.AddDirty(rect.Inflated(2, 2));
    }
    return ECommandResult::Continue;
}

// Makes a handler for one fixed page change. The mode is captured by value because the handler is
// kept by the runner after this call has returned.
CommandHandler ChangePageBy(int32_t mode)
{
    return [mode](SCommandContext& c) {
        c.runner.Host().ChangePage(mode, {});
        return ECommandResult::Continue;
    };
}

// Changes to a page by name. Timers and the stored timer action are cleared before ChangePage, so
// those of the old page do not carry over and timers started during the change are not killed.
ECommandResult GoToPage(SCommandContext& c)
{
    if (c.first.empty())
        return ECommandResult::Continue;
    // Waits of enclosing runs end: their page is going away.
    c.runner.RaisePumpAbort();
    c.runner.KillPageAndScriptTimers();
    c.runner.ClearPageTimerAction();
    std::string name = c.first;
    constexpr std::string_view kFileToken = "<File>";
    size_t at = name.find(kFileToken);
    if (at != std::string::npos) {
        const std::string file = c.runner.Host().LastChosenFile();
        // The search resumes behind the inserted file name. A name that itself contained the token
        // would otherwise be expanded again and again without end.
        for (; at != std::string::npos; at = name.find(kFileToken, at + file.size()))
            name.replace(at, kFileToken.size(), file);
    }
    c.runner.Host().ChangePage(kPageByName, name);
    return ECommandResult::Continue;
}

// The delay of a page or script timer: the argument read as an integer, or evaluated when that is below 1.
int32_t TimerDelay(SCommandContext& c, const std::string& text)
{
    // Text that begins with a positive integer is not evaluated: "500" gives 500 and "5*100" gives
    // 5. For "x*2" the leading integer is 0, so the expression decides.
    int32_t delay = LeadingInteger(text);
    if (delay < 1)
        delay = TruncateSaturating(c.runner.Evaluator().Evaluate(text));
    return delay;
}

// Starts the exit timer or the page-change timer. Both use the same timer number, so starting one
// replaces the other.
ECommandResult StartPageTimer(SCommandContext& c, int32_t action)
{
    if (c.first.empty())
        return ECommandResult::Continue;
    const int32_t delay = TimerDelay(c, c.first);
    IScriptHost& host = c.runner.Host();
    // The running timer is stopped before the delay is tested, so a delay below 1 serves to cancel
    // it.
    host.KillTimer(CScriptRunner::kPageTimer);
    if (delay < 1)
        return ECommandResult::Continue;
    std::string target;
    if (action == CScriptRunner::kTimerGoToPage)
        target = c.runner.SubstituteArgument(c.Second());
    // The action is stored before the timer starts, so that it is in place when the timer fires.
    c.runner.SetPageTimerAction(action, std::move(target));
    host.SetTimer(CScriptRunner::kPageTimer, uint32_t(delay));
    return ECommandResult::Continue;
}

// "timerA".."timerC" and "timer1".."timer1000" pick a numbered timer; anything else timer 4.
uint32_t SelectScriptTimer(std::string_view selector)
{
    const std::string lower = LowerAsciiCopy(selector);
    if (!lower.starts_with("timer"))
        return CScriptRunner::kScriptTimer;
    const std::string rest = lower.substr(5);
    if (rest == "a")
        return 1001;
    if (rest == "b")
        return 1002;
    if (rest == "c")
        return 1003;
    // Numbers map to 1001 up to 2000, so "timer1" and "timerA" are the same timer. The range test
    // keeps 0, negative numbers and anything above 1000 out of that block.
    const int32_t number = LeadingInteger(rest);
    if (number >= 1 && number <= 1000)
        return uint32_t(1000 + number);
    return CScriptRunner::kScriptTimer;
}

// Sets a timer for the object named in the first argument, which may carry a selector:
// "timerB=Clock" uses timer 1002 for Clock.
ECommandResult StartScriptTimer(SCommandContext& c)
{
    if (c.first.empty() || c.Second().empty())
        return ECommandResult::Continue;
    int32_t delay = TimerDelay(c, c.Second());
    // Unlike the page timer, a delay below 1 does not cancel anything: it becomes 0 and the timer
    // is still set.
    if (delay < 1)
        delay = 0;
    uint32_t timer = CScriptRunner::kScriptTimer;
    std::string objectName = c.first;
    const size_t equals = c.first.find('=');
    // With nothing before the equals sign, as in "=Clock", the whole argument is kept as the
    // object name on the default timer.
    if (equals != std::string::npos && equals > 0) {
        timer = SelectScriptTimer(std::string_view(c.first).substr(0, equals));
        objectName = c.first.substr(equals + 1);
    }
    IScriptHost& host = c.runner.Host();
    host.KillTimer(timer);
    c.runner.SetScriptTimerObject(timer, std::move(objectName));
    host.SetTimer(timer, uint32_t(delay));
    return ECommandResult::Continue;
}

CommandHandler WindowCommand(EWindowCommand command)
{
    return [command](SCommandContext& c) {
        c.runner.Host().SystemCommand(command);
        return ECommandResult::Continue;
    };
}

} // namespace

namespace page_commands {

void RegisterCommands(CScriptRunner& runner)
{
    runner.SetHandler(kCmdHide, [](SCommandContext& c) { return SetVisibility(c, EVisibility::Hide); });
    runner.SetHandler(kCmdShow, [](SCommandContext& c) { return SetVisibility(c, EVisibility::Show); });
    runner.SetHandler(kCmdInvert, [](SCommandContext& c) { return SetVisibility(c, EVisibility::Invert); });

    runner.SetHandler(kCmdFirstPage, ChangePageBy(kPageFirst));
    runner.SetHandler(kCmdLastPage, ChangePageBy(kPageLast));
    runner.SetHandler(kCmdNextPage, ChangePageBy(kPageNext));
    runner.SetHandler(kCmdPrevPage, ChangePageBy(kPagePrevious));
    runner.SetHandler(kCmdPage, GoToPage);

    // Exit asks the host to close and returns Continue, so its result alone does not end the
    // script.
    runner.SetHandler(kCmdExit, [](SCommandContext& c) {
        c.runner.Host().Close();
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdMinimize, WindowCommand(EWindowCommand::Minimize));
    runner.SetHandler(kCmdMaximize, WindowCommand(EWindowCommand::Maximize));
    runner.SetHandler(kCmdRestore, WindowCommand(EWindowCommand::Restore));

    runner.SetHandler(kCmdExitTimer,
                           [](SCommandContext& c) { return StartPageTimer(c, CScriptRunner::kTimerExit); });
    runner.SetHandler(kCmdPageTimer,
                           [](SCommandContext& c) { return StartPageTimer(c, CScriptRunner::kTimerGoToPage); });
    runner.SetHandler(kCmdScriptTimer, StartScriptTimer);
}

} // namespace page_commands

} // namespace qlx
