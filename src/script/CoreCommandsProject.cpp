// Page backgrounds, variables kept in the profile store, and loading another project.

#include "model/PageManager.h"
#include "platform/AsciiCase.h"
#include "platform/Geometry.h"
#include "platform/Truncate.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

namespace qlx {

using namespace command_args;

namespace {

// Reads up to three comma-separated components, each a number or a numeric variable. Missing ones
// stay 0, so "255,128" gives 255, 128, 0, and anything after a third comma is ignored.
void SetBackgroundColour(SCommandContext& c, CPage& page, const std::string& value)
{
    CEvaluator& evaluator = c.runner.Evaluator();
    std::string list = value;
    // The colour dialog's result can be handed over by name.
    if (value.starts_with("CBK_SelColor"))
        evaluator.GetText(value, list);
    int component[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = list.find(',', start);
        const size_t length = comma == std::string::npos ? std::string::npos : comma - start;
        component[i] = TruncateSaturating(NumberOrVariable(std::string_view(list).substr(start, length), evaluator));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    page.backgroundColour = MakeColor(component[0], component[1], component[2]);
}

// Changes one background property of the current page or the master page. The first argument picks
// the page and the second has the form key=value. Page names and keys must match in exact case; an
// unknown one returns before the cache is dropped and the window redrawn.
ECommandResult SetProjectParam(SCommandContext& c)
{
    CPageManager* pages = c.runner.Host().PageManager();
    if (!pages)
        return ECommandResult::Continue;
    CPage* target = nullptr;
    if (c.first == "PAGEBG")
        target = pages->CurrentPage();
    else if (c.first == "MASTERPAGEBG")
        target = pages->masterPage.get();
    if (!target)
        return ECommandResult::Continue;

    const std::string argument = c.runner.SubstituteArgument(c.Second());
    const size_t equals = argument.find('=');
    if (equals == std::string::npos)
        return ECommandResult::Continue;
    const std::string key = argument.substr(0, equals);
    const std::string value = argument.substr(equals + 1);
    CPage& page = *target;

    if (key == "IMAGE") {
        // The value goes through substitution a second time here, after the whole argument already
        // has, and is then trimmed and its path macros are expanded. An empty path removes the
        // picture.
        const std::string path = c.runner.Host().ExpandPathMacros(
            CScriptParser::Trim(c.runner.SubstituteArgument(value)));
        if (path.empty()) {
            page.picture.Clear();
            page.hasPicture = false;
        } else if (const BackgroundPictureLoader& loader = c.runner.BackgroundLoader()) {
            loader(page, path);
        } else {
            // Without a loader the page has not changed, so the redraw is skipped.
            return ECommandResult::Continue;
        }
    } else if (key == "COLOR") {
        SetBackgroundColour(c, page, value);
    } else if (key == "DISPLAY") {
        // The mode is matched in any case. An unknown word leaves the tiling as it was but still
        // leads to a redraw.
        const std::string mode = UpperAsciiCopy(value);
        if (mode == "TILE")
            page.tilePicture = true;
        else if (mode == "NORMAL")
            page.tilePicture = false;
    } else if (key == "FROMMASTER") {
        // Only these three spellings switch it on; any other value, even "True", switches it off.
        page.masterBackground = value == "true" || value == "TRUE" || value == "1";
    } else {
        return ECommandResult::Continue;
    }
    // Whatever the renderer built from the old background is stale now.
    page.displayCache.reset();
    c.runner.Host().InvalidateAll();
    return ECommandResult::Continue;
}

// Shared by SaveVariable and LoadVariable, so that a value saved without a key is found again by a
// load without one.
std::string ProfileKey(const SCommandContext& c)
{
    return c.first.empty() ? std::string("Default") : c.first;
}

// Stores text if substitution changes the argument, and otherwise the value of the expression as
// an integer. A fraction is therefore lost: 2.7 is stored as 2.
ECommandResult SaveVariable(SCommandContext& c)
{
    const std::string& second = c.Second();
    if (second.empty())
        return ECommandResult::Continue;
    const std::string key = ProfileKey(c);
    const std::string substituted = c.runner.SubstituteArgument(second);
    if (substituted != second)
        c.runner.Host().WriteProfileString(key, substituted);
    else
        c.runner.Host().WriteProfileInt(key, TruncateSaturating(c.runner.Evaluator().Evaluate(second)));
    return ECommandResult::Continue;
}

// Reads a stored value back into the variable named by the second argument. The form of the name
// decides between number and text; a missing entry gives 0 or an empty text.
ECommandResult LoadVariable(SCommandContext& c)
{
    const std::string key = ProfileKey(c);
    const std::string& name = c.Second();
    CEvaluator& evaluator = c.runner.Evaluator();
    IScriptHost& host = c.runner.Host();
    // A dollar sign after the first character marks a text variable: "$name$" is text, while
    // "score" and "$x" are numbers.
    if (name.size() < 2 || name.find('$', 1) == std::string::npos) {
        evaluator.SetNumber(name, host.GetProfileInt(key, 0));
        return ECommandResult::Continue;
    }
    std::string stored = name;
    // Names with a bracketed part, such as "$[" or "]$", are turned into their stored form first,
    // with the evaluator at hand to resolve them.
    if (name.find("$[") != std::string::npos || name.find("]$") != std::string::npos)
        stored = CEvaluator::NormaliseName(name, evaluator);
    evaluator.SetText(stored, host.GetProfileString(key, ""));
    return ECommandResult::Continue;
}

// Opens another project, either in a new window, which leaves this one running, or in place of the
// current one.
ECommandResult RunProject(SCommandContext& c)
{
    IScriptHost& host = c.runner.Host();
    const std::string path = host.ExpandPathMacros(c.first);
    const std::string parameter = host.ExpandPathMacros(c.runner.SubstituteArgument(c.Second()));
    // The comma is part of the test so that a longer word beginning with NEW_WINDOW is not taken
    // for the option.
    if (parameter == "NEW_WINDOW" || parameter.starts_with("NEW_WINDOW,")) {
        host.LaunchNewWindow(path, parameter);
        return ECommandResult::Continue;
    }
    // The project is replaced once every script has stopped: timer 999 loads it.
    if (CPageManager* pages = host.PageManager()) {
        // The current page's exit script runs to its end before AbortScripts is called, so that
        // the abort does not cut it off.
        if (CPage* page = pages->CurrentPage()) {
            page->exitScript.ownerName = page->name;
            c.runner.RunScript(page->exitScript);
        }
    }
    c.runner.AbortScripts();
    // Path and parameter are handed over before the timer is set, so they are ready when it fires.
    host.SetPendingProject(path, parameter);
    c.runner.SetScriptRunning(false);
    host.SetTimer(CScriptRunner::kProjectLoadTimer, 100);
    return ECommandResult::Continue;
}

} // namespace

namespace project_commands {

void RegisterCommands(CScriptRunner& runner)
{
    runner.SetHandler(kCmdSetProjectParam, SetProjectParam);
    runner.SetHandler(kCmdSaveVariable, SaveVariable);
    runner.SetHandler(kCmdLoadVariable, LoadVariable);
    runner.SetHandler(kCmdRunQXD, RunProject);
}

} // namespace project_commands

} // namespace qlx
