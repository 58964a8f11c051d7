#pragma once
// Scripts in the project description. A script is a list of parsed line records:
//
//     main:
//       - {code: 12, texts: ["Page 2"], argument_count: 1}
//       - {code: 99, texts: ["", "x = x + 1"]}
//
// texts holds up to four texts (missing ones are empty); spare_int, argument_count and spare_real
// default to 0. A script may also be given as text, which the player's parser compiles:
//
//     main: {text: "If (n>2)\nPage(\"End\")\nEnd"}
//
// A text with lines the parser rejects is refused with each line's message, unless
// accept_errors: true keeps the rejected lines as the player does (as "** Error " comments).

#include "model/Script.h"
#include "script/ScriptParser.h"

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>

namespace qlx::qxd {

// Reads a script description into script (its lines are replaced). Texts are UTF-8 in the
// description and Windows-1252 in the script. False with error set when the node is not a script;
// at, when given, is then set to the place in the file the error is about.
bool ReadScriptDescription(const YAML::Node& node, CScript& script, std::string& error, YAML::Mark* at = nullptr);

// Compiles script text given in UTF-8 (converted to Windows-1252 first). False with error set when
// the text cannot be converted; otherwise the lines are built and report says what was rejected.
bool CompileScriptText(const std::string& utf8, CScript& script, SCompileReport& report, std::string& error);
// The rejected lines (line number and text, then the message indented) and the balance messages
// of a report, for people to read. Empty when nothing was rejected.
std::string FormatCompileReport(const SCompileReport& report);

// Emits script as a list of line records, or, with asText, as {text: "..."} when the player's
// parser compiles that text back to the very same records (else as records all the same).
void WriteScriptDescription(YAML::Emitter& out, const CScript& script, bool asText = false);
// The script as text (lines joined by "\n", Windows-1252), when it compiles back to the same
// records; none otherwise.
std::optional<std::string> ScriptAsText(const CScript& script);

} // namespace qlx::qxd
