// The command table and the object kind table against the player as it is wired: every command
// whose owner is built has a handler, every command that does nothing has none, and every kind
// the table calls drawn has a drawer in the player's compositor (and no other kind has one).

#include "PlayerWndFixture.h"

#include "model/ObjectKinds.h"
#include "render/page/Compositor.h"
#include "script/CommandTable.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <string_view>

namespace qlx {
namespace {

// Commands whose owner is not built yet. Whoever registers one of them takes it off this list.
constexpr std::string_view kCommandsNotBuiltYet[] = {
    // system
    "SendCommand",
};

// Kinds the table calls drawn whose drawing is not built yet.
constexpr int32_t kKindsNotDrawnYet[] = {kKindExternalWindow};

bool NotBuiltYet(std::string_view name)
{
    return std::find(std::begin(kCommandsNotBuiltYet), std::end(kCommandsNotBuiltYet), name) !=
           std::end(kCommandsNotBuiltYet);
}

bool NotDrawnYet(int32_t kind)
{
    return std::find(std::begin(kKindsNotDrawnYet), std::end(kKindsNotDrawnYet), kind) != std::end(kKindsNotDrawnYet);
}

class PlayerTablesTest : public test::CPlayerWndFixture {
protected:
    PlayerTablesTest()
    {
        CProjectBuilder project;
        Start(project, Services());
    }
};

TEST_F(PlayerTablesTest, CommandsHaveHandlersExactlyWhereTheirOwnerIsBuilt)
{
    const CScriptRunner& runner = player->Runner();
    for (const SCommandInfo& command : kCommandTable) {
        SCOPED_TRACE(command.name);
        const bool handled = command.owner != ECommandOwner::Nothing && !NotBuiltYet(command.name);
        EXPECT_EQ(runner.HasHandler(command.code), handled);
    }
    // The list names only commands of owners still to come, each once.
    for (std::string_view name : kCommandsNotBuiltYet) {
        SCOPED_TRACE(name);
        const SCommandInfo* command = FindCommand(name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->name, name);
        EXPECT_TRUE(command->owner == ECommandOwner::Media || command->owner == ECommandOwner::System);
        EXPECT_EQ(std::count(std::begin(kCommandsNotBuiltYet), std::end(kCommandsNotBuiltYet), name), 1);
    }
}

TEST_F(PlayerTablesTest, KindsHaveDrawersExactlyWhereTheTableDrawsThem)
{
    const CCompositor& compositor = player->Compositor();
    for (int32_t kind = 0; kind <= CCompositor::kMaxKind; ++kind) {
        SCOPED_TRACE(kind);
        const SObjectKindInfo* row = ObjectKindInfo(kind);
        const bool drawn = row && row->drawn && !NotDrawnYet(kind);
        EXPECT_EQ(compositor.HasDrawer(kind), drawn);
    }
    for (int32_t kind : kKindsNotDrawnYet) {
        const SObjectKindInfo* row = ObjectKindInfo(kind);
        ASSERT_NE(row, nullptr) << kind;
        EXPECT_TRUE(row->drawn) << kind;
    }
}

} // namespace
} // namespace qlx
