// MoveTo: the animated move that holds the script inside the command until its last step.

#include "render/motion/Motion.h"

#include "model/PageManager.h"
#include "platform/AsciiCase.h"
#include "platform/Truncate.h"
#include "render/objects/BitmapObject.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

// A quarter turn as the player has always written it; the easing curves end on it.
constexpr double kQuarterTurn = 1.570796327;

bool OnPage(const CPage* page, const CPageObject* object)
{
    if (!page)
        return true;
    return std::any_of(page->objects.begin(), page->objects.end(),
                       [object](const auto& candidate) { return candidate.get() == object; });
}

} // namespace

EMoveToMode MoveToModeOf(std::string_view text)
{
    const std::string mode = UpperAsciiCopy(CScriptParser::Trim(text));
    if (mode == "EASYTO")
        return EMoveToMode::EaseTo;
    if (mode == "EASYFROM")
        return EMoveToMode::EaseFrom;
    return EMoveToMode::Linear;
}

SPoint MoveToPoint(SPoint from, SPoint to, int i, int steps, EMoveToMode mode)
{
    const double sx = double(to.x - from.x) / steps;
    const double sy = double(to.y - from.y) / steps;
    const double k = kQuarterTurn / steps;
    double t = i;
    if (mode == EMoveToMode::EaseTo)
        t = std::sin(i * k) * steps;
    else if (mode == EMoveToMode::EaseFrom)
        t = steps - std::cos(i * k) * steps;
    const double whole = std::trunc(t);
    return {TruncateSaturating(whole * sx + from.x), TruncateSaturating(whole * sy + from.y)};
}

ECommandResult CMotion::MoveTo(SCommandContext& c)
{
    if (!c.object)
        return ECommandResult::Continue;
    const std::vector<std::string> fields = MotionFields(c.runner.SubstituteArgument(c.Second()));
    if (fields.size() < 2)
        return ECommandResult::Continue;
    CEvaluator& evaluator = c.runner.Evaluator();
    const SPoint to{TruncateSaturating(evaluator.Evaluate(fields[0])),
                    TruncateSaturating(evaluator.Evaluate(fields[1]))};
    int steps = fields.size() > 2 ? TruncateSaturating(evaluator.Evaluate(fields[2])) : 0;
    if (steps == 0)
        steps = 100;
    const EMoveToMode mode = fields.size() > 3 ? MoveToModeOf(fields[3]) : EMoveToMode::Linear;

    CPageObject* object = c.object;
    CPage* page = c.page;
    IScriptHost& host = c.runner.Host();
    const SPoint from{object->rect.left, object->rect.top};
    c.AddDirty(RectWithScrollBars(*object).Inflated(1, 1));
    for (int i = 1; i <= steps; ++i) {
        const SPoint at = MoveToPoint(from, to, i, steps, mode);
        c.AddDirty(MoveObjectTo(page, *object, at.x, at.y, false).Inflated(1, 1));
        // The pump reports only the end of the application: a page change does not end the move.
        const uint32_t moved = host.TickCount();
        while (uint32_t(host.TickCount() - moved) < kMoveToStepMs) {
            if (!host.PumpMessagesUntil(moved + kMoveToStepMs) || !host.WindowExists() || c.Aborted())
                return ECommandResult::EndRun;
        }
        // A handler that ran meanwhile may have deleted the object; the move ends there.
        if (!OnPage(page, object))
            return ECommandResult::Continue;
        host.Invalidate(c.dirty, true);
    }
    c.AddDirty(MoveObjectTo(page, *object, to.x, to.y, false).Inflated(1, 1));
    host.Invalidate(c.dirty, true);
    return ECommandResult::Continue;
}

} // namespace qlx
