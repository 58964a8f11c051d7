#pragma once
// The commands the script engine carries out itself: objects shown and hidden, page changes, the
// window, timers, message boxes, nested scripts, waits, page backgrounds, saved variables and
// project loading. Each group registers its handlers with the dispatcher.

#include "platform/Truncate.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

class CEvaluator;
class CScriptRunner;

// Every core command: the dispatcher registers them all when it is made.
void RegisterCommands(CScriptRunner& runner);

// The groups, one per file.
namespace page_commands {   // Hide, Show, Invert, page changes, the window, page and script timers
void RegisterCommands(CScriptRunner& runner);
}
namespace flow_commands {   // nested scripts, message boxes, DisplayValue, Return, Break, waits
void RegisterCommands(CScriptRunner& runner);
}
namespace project_commands {   // page backgrounds, saved variables, project loading
void RegisterCommands(CScriptRunner& runner);
}

namespace command_args {

// The leading decimal integer of a text, as atoi reads it.
int32_t LeadingInteger(std::string_view text);
// A field that is a numeric variable name or a number (0 when empty), trimmed first.
double NumberOrVariable(std::string_view text, const CEvaluator& evaluator);

} // namespace command_args

} // namespace qlx
