/*
 * Hands the runner to the three command groups, which set their own handlers on it, and gives
 * those handlers two lenient readers for numeric arguments.
 */
#include "script/CoreCommands.h"

#include "platform/AsciiCase.h"
#include "platform/Truncate.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"

#include <cstdlib>

namespace qlx {

void RegisterCommands(CScriptRunner& runner)
{
    page_commands::RegisterCommands(runner);
    flow_commands::RegisterCommands(runner);
    project_commands::RegisterCommands(runner);
}

namespace command_args {

int32_t LeadingInteger(std::string_view text)
{
    const std::string copy(text);
    return TruncateSaturating(double(std::strtoll(copy.c_str(), nullptr, 10)));
}

double NumberOrVariable(std::string_view text, const CEvaluator& evaluator)
{
    const std::string field(CScriptParser::Trim(text));
    if (field.empty())
        return 0.0;
    double value = 0.0;
    // The evaluator is asked first; text it cannot resolve goes to strtod, which reads "12abc" as
    // 12.
    if (evaluator.GetNumber(field, value))
        return value;
    return std::strtod(field.c_str(), nullptr);
}

} // namespace command_args

} // namespace qlx
