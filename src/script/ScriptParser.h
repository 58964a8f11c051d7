#pragma once
// Turns script text into parsed script lines: classification of each line, the checks made with a
// scratch evaluator, the split of quoted command arguments, and the If/End and For/Next balance of
// a whole script. Rejected lines are kept as comment lines beginning with "** Error ", so that the
// rest of a script still runs.
//
// The parsed records live in the model (model/Script.h); the parser lives here because it needs the
// command table and the evaluator.

#include "model/Script.h"

#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// Where parser messages go: the player shows each in a message box with an OK button, the project
// tool prints them.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void ShowMessage(std::string_view text) = 0;
};

// What a compilation rejected, for tools that report by line number.
struct SRejectedLine {
    int lineNumber = 0;       // 1-based, counting every line of the text, empty ones included
    std::string text;         // the trimmed line
    std::string message;      // why it was rejected
};

struct SCompileReport {
    std::vector<SRejectedLine> rejected;
    std::vector<std::string> balanceMessages;   // unbalanced If/End or For/Next
};

class CScriptParser {
public:
    // Replaces the script's lines by the parse of `text`. The lines are built even when the result
    // is false (a rejected line or an unbalanced If/End or For/Next). Messages go to `sink` only
    // when showErrors is set.
    static bool Compile(CScript& script, std::string_view text, bool showErrors, IMessageSink* sink,
                        SCompileReport* report = nullptr);

    // Classifies one trimmed line and fills its fields. line.inComment carries the comment-block
    // state in from the previous line and out to the next one. On failure line.errorText holds the
    // reason (empty for an empty line).
    static bool ParseLine(CScriptLine& line, std::string_view text, bool showErrors, IMessageSink* sink);

    // The lines of a text: split at each line feed, a carriage return before it dropped.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // White space trimmed at both ends (blank, tab, line feed, carriage return, vertical tab, form feed).
    static std::string_view Trim(std::string_view text);
    static std::string_view TrimLeft(std::string_view text);
    static std::string_view TrimRight(std::string_view text);
};

} // namespace qlx
