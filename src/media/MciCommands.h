#pragma once
// The script side of MCI: the MCI page object's operations (open, play, pause, stop, close by
// word) and the MCIObject and MCICommand commands. The audio, CD and speech commands of the table
// have no handler: the dispatcher runs them as nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CMciInterpreter;
class CPageObject;
class CScriptRunner;
class IScriptHost;

// Sends one MCI command string; its result is not looked at.
using TMciSend = std::function<void(const std::string& command)>;

// The MCI object operation: `word` is compared lower-cased; `parent` is the player window's
// handle when the caller has the window (page entry, MCIObject), none at page exit.
void RunMciObjectOperation(const TMciSend& send, IScriptHost& host, CPageObject& object, std::string_view word,
                           std::optional<uint32_t> parent);
void RunMciObjectOperation(CMciInterpreter& mci, IScriptHost& host, CPageObject& object, std::string_view word,
                           std::optional<uint32_t> parent);

void RegisterMciCommands(CScriptRunner& runner, CMciInterpreter& mci);

} // namespace qlx
