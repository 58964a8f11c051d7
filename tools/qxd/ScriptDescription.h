#pragma once
// Scripts in the project description. A script is a list of parsed line records:
//
//     main:
//       - {code: 12, texts: ["Page 2"], argument_count: 1}
//       - {code: 99, texts: ["", "x = x + 1"]}
//
// texts holds up to four texts (missing ones are empty); spare_int, argument_count and spare_real
// default to 0. Script text ({text: "..."}) is accepted here and refused until the script parser
// can turn it into line records.

#include "model/Script.h"

#include <yaml-cpp/yaml.h>

#include <string>

namespace qlx::qxd {

// Reads a script description into script (its lines are replaced). Texts are UTF-8 in the
// description and Windows-1252 in the script. False with error set when the node is not a script.
bool ReadScriptDescription(const YAML::Node& node, CScript& script, std::string& error);

// Emits script as a list of line records.
void WriteScriptDescription(YAML::Emitter& out, const CScript& script);

} // namespace qlx::qxd
