/*
 * Gives visible Flash objects their hosts, drops them when the page is left, and carries out the
 * Flash script commands. The host is stored as the object's child window, so the commands find it
 * through the object and the handlers need nothing from CFlashHosts itself. Each handler
 * substitutes variables where its command allows it, passes the request to the host or its view,
 * and lets the script continue even when nothing could be done.
 */
#include "media/flash/FlashHosts.h"

#include "model/Page.h"
#include "platform/Truncate.h"
#include "script/ScriptRunner.h"

#include <cstdio>

namespace qlx {

namespace {

// The object's host when the command applies: the object exists, the second text is not empty and
// the object has a host.
CFlashHost* CommandHost(const SCommandContext& c)
{
    if (!c.object || c.Second().empty())
        return nullptr;
    return CFlashHost::Of(*c.object);
}

// A variable text that starts with a number is read as one ("%f", single precision).
std::optional<float> LeadingFloat(const std::string& text)
{
    // Text after the number is ignored: "12 apples" gives 12, while "apples 12" and empty text
    // give no value.
    float value = 0;
    if (std::sscanf(text.c_str(), "%f", &value) == 1)
        return value;
    return std::nullopt;
}

} // namespace

CFlashHosts::CFlashHosts(SFlashHostServices services) : m_services(std::move(services)) {}

// Empty parts are kept and blanks are not trimmed: "a,,b" gives three parts and empty text gives
// one empty part. A result of two parts therefore means exactly one comma.
std::vector<std::string> CFlashHosts::SplitAtCommas(std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

void CFlashHosts::Show(CPageObject& object)
{
    if (object.kind != kKindFlash)
        return;
    // An existing host is only shown or hidden; its movie is not loaded again.
    if (CFlashHost* host = CFlashHost::Of(object)) {
        host->SetVisible(!object.hidden);
        return;
    }
    if (object.hidden)
        return;
    auto host = std::make_shared<CFlashHost>(object, m_services);
    // The object becomes an owner here, which keeps the host alive after this function returns.
    object.childWindow = host;
    host->SetVisible(true);
    host->Start();
}

void CFlashHosts::Leave(CPage& page)
{
    // Child windows of other kinds stay untouched.
    for (auto& object : page.objects)
        if (CFlashHost::Of(*object))
            object->childWindow.reset();
}

void CFlashHosts::RegisterCommands(CScriptRunner& runner)
{
    runner.SetHandler(kCmdFlash, [](SCommandContext& c) {
        if (CFlashHost* host = CommandHost(c))
            host->Action(c.runner.SubstituteArgument(c.Second()));
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdFlashSetVar, [](SCommandContext& c) {
        CFlashHost* host = CommandHost(c);
        if (!host)
            return ECommandResult::Continue;
        // Substitution comes before the split, so a comma inside a substituted value counts too;
        // with more or fewer than two parts the command does nothing.
        const std::vector<std::string> parts = SplitAtCommas(c.runner.SubstituteArgument(c.Second()));
        // The value is substituted a second time, now after the split, so commas that appear in
        // this pass stay part of the value.
        if (parts.size() == 2 && host->View())
            host->View()->SetVariable(parts[0], c.runner.SubstituteArgument(parts[1]));
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdFlashGetVar, [](SCommandContext& c) {
        CFlashHost* host = CommandHost(c);
        if (!host)
            return ECommandResult::Continue;
        // The first part names the movie's variable, the second the script variable that receives
        // it.
        const std::vector<std::string> parts = SplitAtCommas(c.runner.SubstituteArgument(c.Second()));
        if (parts.size() != 2)
            return ECommandResult::Continue;
        // Stays empty when the host has no view, and the script variable is then set to empty
        // text.
        std::string text;
        if (IFlashView* view = host->View()) {
            // A view that cannot read movie variables leaves the variable as it is.
            std::optional<std::string> value = view->GetVariable(parts[0]);
            if (!value)
                return ECommandResult::Continue;
            text = std::move(*value);
        }
        if (std::optional<float> number = LeadingFloat(text))
            c.runner.Evaluator().SetNumber(parts[1], *number);
        else
            c.runner.Evaluator().SetText(parts[1], text);
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdFlashSetFrame, [](SCommandContext& c) {
        CFlashHost* host = CommandHost(c);
        if (!host)
            return ECommandResult::Continue;
        // The argument is evaluated as an expression, and this happens whether or not there is a
        // view.
        const double frame = c.runner.Evaluator().Evaluate(c.runner.SubstituteArgument(c.Second()));
        if (host->View())
            host->View()->SetCurrentFrame(TruncateSaturating(frame));
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdFlashGetFrame, [](SCommandContext& c) {
        CFlashHost* host = CommandHost(c);
        if (!host || !host->View())
            return ECommandResult::Continue;
        const std::optional<int32_t> frame = host->View()->CurrentFrame();
        if (!frame)
            return ECommandResult::Continue;
        // The variable name is used as written, without substitution.
        const std::string& name = c.Second();
        // The name's ending picks the type: for frame 12, "n$" receives the text "12" and "n" the
        // number 12.
        if (name.ends_with('$'))
            c.runner.Evaluator().SetText(name, std::to_string(*frame));
        else
            c.runner.Evaluator().SetNumber(name, *frame);
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdFlashGetProp, [](SCommandContext& c) {
        CFlashHost* host = CommandHost(c);
        if (!host)
            return ECommandResult::Continue;
        const std::vector<std::string> parts = SplitAtCommas(c.runner.SubstituteArgument(c.Second()));
        // The answer is stored as text even when it looks like a number, unlike FlashGetVar. No
        // view is needed here, because Property handles that case itself.
        if (parts.size() == 2)
            c.runner.Evaluator().SetText(parts[1], host->Property(parts[0]));
        return ECommandResult::Continue;
    });
}

} // namespace qlx
