#pragma once
// The system services as the player window sees them: their script commands (launching, dialogs,
// printing, files, clipboard, song list) and the facts they answer for the evaluator.

#include "app/PlayerWnd.h"
#include "system/SystemCommands.h"

namespace qlx {

class CPlayerSystem : public IPlayerExtension {
public:
    CPlayerSystem(CScriptRunner& runner, SSystemServices services) : m_commands(runner, std::move(services)) {}

    CSystemCommands& Commands() { return m_commands; }

    std::optional<double> QueryNumber(std::string_view name) override { return m_commands.QueryNumber(name); }
    std::optional<std::string> QueryText(std::string_view name) override { return m_commands.QueryText(name); }
    std::optional<std::string> SongListItem(int n) override { return m_commands.SongList().Item(n); }

private:
    CSystemCommands m_commands;
};

} // namespace qlx
