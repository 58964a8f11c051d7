#pragma once
// A player window for the renderer's command tests: a page manager, the player's own boxes and
// the invalidated rectangles recorded; everything else does nothing.

#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "support/NullScriptHost.h"

namespace qlx::test {

using CRenderScriptHost = CRecordingScriptHost;

} // namespace qlx::test
