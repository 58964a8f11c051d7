// The command table and the object kind table against the player as it is wired: every command
// whose owner is built has a handler, every command that does nothing has none, and every kind
// the table calls drawn has a drawer in the player's compositor (and no other kind has one).

#include "PlayerWndFixture.h"

#include "model/ObjectKinds.h"
#include "render/page/Compositor.h"
#include "script/CommandTable.h"
#include "script/ScriptRunner.h"

namespace qlx {
namespace {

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
        EXPECT_EQ(runner.HasHandler(command.code), command.owner != ECommandOwner::Nothing);
    }
}

TEST_F(PlayerTablesTest, KindsHaveDrawersExactlyWhereTheTableDrawsThem)
{
    const CCompositor& compositor = player->Compositor();
    for (int32_t kind = 0; kind <= CCompositor::kMaxKind; ++kind) {
        SCOPED_TRACE(kind);
        const SObjectKindInfo* row = ObjectKindInfo(kind);
        EXPECT_EQ(compositor.HasDrawer(kind), row && row->drawn);
    }
}

} // namespace
} // namespace qlx
