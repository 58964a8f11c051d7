/*
 * Lets commands run without a window: the code under test calls the IScriptHost interface, and the
 * test then reads the public fields to see what was asked for. Answers are fixed, so a run neither
 * waits nor depends on a clock: message boxes return 1 at once, pumping returns true and the tick
 * count stays 0. The records only grow, so entries of earlier commands remain until the test
 * clears them.
 */
#pragma once
// A player window for the renderer's command tests: a page manager, the player's own boxes and
// the invalidated rectangles recorded; everything else does nothing.

#include "model/PageManager.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <string>
#include <vector>

namespace qlx::test {

class CRenderScriptHost : public IScriptHost {
public:
    CPageManager pages;
    std::vector<std::string> messages;
    std::vector<SRect> invalidated;
    int invalidateAll = 0;

    CPageManager* PageManager() override { return &pages; }
    std::string ProjectTitle() const override { return "Test"; }
    // Unlike ShowMessage, this leaves nothing in messages.
    int MessageBox(const SMessageBox&) override { return 1; }
    int ShowMessage(std::string_view text, EMessageBoxButtons) override
    {
        messages.emplace_back(text);
        return 1;
    }
    void Invalidate(const SRect& rect, bool) override { invalidated.push_back(rect); }
    void InvalidateAll() override { ++invalidateAll; }
    bool PumpMessages() override { return true; }
    bool PumpMessagesUntil(uint32_t) override { return true; }
    uint32_t TickCount() const override { return 0; }
    void SetTimer(uint32_t, uint32_t) override {}
    void KillTimer(uint32_t) override {}
    void ChangePage(int32_t, std::string_view) override {}
    void Close() override {}
    void SystemCommand(EWindowCommand) override {}
    void LaunchNewWindow(std::string_view, std::string_view) override {}
    void SetPendingProject(std::string_view, std::string_view) override {}
    void WriteProfileInt(std::string_view, int32_t) override {}
    void WriteProfileString(std::string_view, std::string_view) override {}
    // Reads ignore earlier writes: the caller's fallback comes back even after WriteProfileInt.
    int32_t GetProfileInt(std::string_view, int32_t fallback) override { return fallback; }
    std::string GetProfileString(std::string_view, std::string_view fallback) override { return std::string(fallback); }
};

} // namespace qlx::test
