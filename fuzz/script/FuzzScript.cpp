// Compiles arbitrary text as a script and runs it on a project of two pages with a few objects.
// Waits end quickly (the clock jumps to each deadline), the pump aborts every script after a few
// hundred calls and a line budget ends loops that never wait, so no input can hang the target.

#include "../../tests/support/NullScriptHost.h"
#include "model/PageManager.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace qlx;

class CFuzzHost final : public test::CNullScriptHost {
public:
    CScriptRunner* runner = nullptr;
    int pumps = 0;

    CFuzzHost() { title = "fuzz"; }
    int MessageBox(const SMessageBox& box) override { return MessageBoxDefaultId(box); }
    int ShowMessage(std::string_view, EMessageBoxButtons buttons) override
    {
        int ids[3];
        MessageBoxButtonIds(buttons, ids);
        return ids[0];
    }
    bool PumpMessages() override { return Pump(m_tick + 1); }
    bool PumpMessagesUntil(uint32_t deadline) override { return Pump(deadline); }
    uint32_t TickCount() const override { return m_tick; }
    void ChangePage(int32_t mode, std::string_view name) override { test::FollowPageChange(pages, mode, name); }
    void Close() override { runner->AbortScripts(); }

private:
    bool Pump(uint32_t tick)
    {
        m_tick = tick;
        if (++pumps > 200)
            runner->AbortScripts();
        return true;
    }
    uint32_t m_tick = 0;
};

void AddObject(CPage& page, const char* name, int32_t kind, std::string_view script)
{
    CPageObject& object = page.AddObject(kind, name, SRect{10, 10, 60, 40});
    CScriptParser::Compile(object.scripts[kScriptMain], script, false, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CFuzzHost host;
    CPage& intro = host.pages.AddPage("Intro");
    CPage& main = host.pages.AddPage("Main");
    host.pages.SetCurrentPage(&intro);
    AddObject(intro, "Pic", kKindText, "n=n+1");
    AddObject(intro, "Self", kKindText, "RunScript(\"Self\")");
    AddObject(intro, "Box", kKindEditBox, "");
    AddObject(main, "Pic", kKindText, "Hide(\"Intro::Pic\")");
    AddObject(*host.pages.masterPage, "CBK_MsgEx", kKindText, "");

    CEvaluator evaluator;
    evaluator.SeedRandom(1);
    CScriptRunner runner(host, evaluator);
    host.runner = &runner;
    runner.SetLineBudget(20000);

    CScript script;
    CScriptParser::Compile(script, text, false, nullptr);
    runner.RunScript(script);
    // The same text as a page's start script after the first run changed the variables.
    runner.ClearAbortRequest();
    host.pumps = 0;
    runner.SetLineBudget(20000);
    CScriptParser::Compile(intro.startScript, text, false, nullptr);
    runner.RunScript(intro.startScript);
    return 0;
}
