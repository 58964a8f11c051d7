#pragma once
// A parsed script line written back as a script would write it: the command with its arguments in
// quotes, the control line (assignment, If, Else, End, For, Next), or a comment's own text.

#include "model/Script.h"

#include <string>

namespace qlx {

bool IsCommentCode(int32_t code);
std::string ScriptLineText(const CScriptLine& line);

} // namespace qlx
