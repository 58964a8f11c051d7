#pragma once
// Player windows for tests, benchmarks and fuzz targets that drive the dispatcher without one.
// Header-only and tied to nothing but the script library, so bench/ and fuzz/ can include it by
// path as well as the test folders.

#include "model/PageManager.h"
#include "platform/Dialogs.h"
#include "script/ScriptHost.h"

#include <string>
#include <string_view>
#include <vector>

namespace qlx::test {

// Answers every call inertly: boxes are closed with OK, waits return at once on a clock that stays
// at 0, timers, page changes, window commands and launches are dropped, and the profile store
// holds nothing, so every read gives back its fallback. A double overrides what its test needs.
class CNullScriptHost : public IScriptHost {
public:
    CPageManager pages;
    std::string title = "Test";

    CPageManager* PageManager() override { return &pages; }
    std::string ProjectTitle() const override { return title; }
    int MessageBox(const SMessageBox&) override { return kIdOk; }
    int ShowMessage(std::string_view, EMessageBoxButtons) override { return kIdOk; }
    void Invalidate(const SRect&, bool) override {}
    void InvalidateAll() override {}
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
    int32_t GetProfileInt(std::string_view, int32_t fallback) override { return fallback; }
    std::string GetProfileString(std::string_view, std::string_view fallback) override
    {
        return std::string(fallback);
    }
};

// As CNullScriptHost, keeping the player's own boxes and what was invalidated.
class CRecordingScriptHost : public CNullScriptHost {
public:
    std::vector<std::string> messages;
    std::vector<SRect> invalidated;
    int invalidateAll = 0;

    int ShowMessage(std::string_view text, EMessageBoxButtons) override
    {
        messages.emplace_back(text);
        return kIdOk;
    }
    void Invalidate(const SRect& rect, bool) override { invalidated.push_back(rect); }
    void InvalidateAll() override { ++invalidateAll; }
};

// The page change of the player window reduced to the page list: by name, or first, last,
// previous and next.
inline void FollowPageChange(CPageManager& pages, int32_t mode, std::string_view name)
{
    if (mode == kPageByName)
        pages.GoToPage(name, true);
    else
        pages.MoveTo(mode);
}

} // namespace qlx::test
