/*
 * Rebuilds readable text from a stored script line: comment codes are tested first, then the
 * control codes, and what remains goes to the command table, with "code N" for a number the table
 * does not hold.
 */
#include "script/ScriptText.h"

#include "script/CommandTable.h"

namespace qlx {

bool IsCommentCode(int32_t code)
{
    return code == kCodeComment || (code >= kCodeCommentFirst && code <= kCodeCommentLast);
}

std::string ScriptLineText(const CScriptLine& line)
{
    if (IsCommentCode(line.code))
        return line.secondText;
    switch (line.code) {
    case kCodeAssignment:
        return line.secondText;
    case kCodeIf:
        return "If (" + line.secondText + ")";
    case kCodeEnd:
        return "End";
    case kCodeElse:
        return "Else";
    case kCodeFor:
        return "For " + line.secondText + " To " + line.thirdText;
    case kCodeNext:
        return "Next " + line.secondText;
    default:
        break;
    }
    const SCommandInfo* command = CommandByCode(line.code);
    if (!command)
        return "code " + std::to_string(line.code);
    std::string text = std::string(command->name) + "(";
    // argumentCount 0 gives Name(), 1 gives Name("a"), and 2 or more gives Name("a", "b").
    if (command->argumentCount >= 1)
        text += "\"" + line.firstText + "\"";
    if (command->argumentCount >= 2)
        text += ", \"" + line.secondText + "\"";
    return text + ")";
}

} // namespace qlx
