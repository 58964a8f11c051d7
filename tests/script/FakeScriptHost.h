#pragma once
// A player window for script tests: records every call as a line of text, answers message boxes
// from a queue, keeps a virtual tick count that moves only when a pump moves it, and keeps the
// profile store in a temporary file.

#include "model/PageManager.h"
#include "platform/files/ProfileStore.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "support/NullScriptHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qlx::test {

class CFakeScriptHost : public IScriptHost {
public:
    CPageManager pages;
    std::string title = "Quiz";
    std::vector<std::string> calls;          // "ChangePage -1 Intro", "SetTimer 0 500", ...
    std::vector<SMessageBox> boxes;          // script boxes (Message, MessageEx)
    std::vector<std::string> messages;       // the player's own boxes
    std::deque<int> answers;                 // results of the next boxes; empty: the default button
    std::vector<SRect> invalidated;
    int invalidateAll = 0;
    std::map<uint32_t, uint32_t> timers;     // running timers and their periods
    uint32_t tick = 0;
    int pumps = 0;
    bool quit = false;
    // Runs inside every pump, with the pump's number (1 first): the place for events that arrive
    // while a script waits.
    std::function<void(int)> onPump;
    std::string lastFile;
    std::unique_ptr<CProfileStore> profile;
    std::unique_ptr<QTemporaryDir> profileFolder;   // removed with the host
    std::string profileSection = "Quiz";

    int MessageBox(const SMessageBox& box) override
    {
        boxes.push_back(box);
        return NextAnswer(box.timeoutMs > 0 ? box.timeoutResult : MessageBoxDefaultId(box));
    }
    int ShowMessage(std::string_view text, EMessageBoxButtons buttons) override
    {
        messages.emplace_back(text);
        int ids[3];
        MessageBoxButtonIds(buttons, ids);
        return NextAnswer(ids[0]);
    }

    CPageManager* PageManager() override { return &pages; }
    std::string ProjectTitle() const override { return title; }
    void Invalidate(const SRect& rect, bool) override { invalidated.push_back(rect); }
    void InvalidateAll() override { ++invalidateAll; }

    bool PumpMessages() override { return Pump(tick + 1); }
    bool PumpMessagesUntil(uint32_t deadline) override
    {
        // Nothing else is due in these tests, so a wait moves the clock straight to its deadline.
        return Pump(deadline);
    }
    uint32_t TickCount() const override { return tick; }
    void SetTimer(uint32_t id, uint32_t period) override
    {
        timers[id] = period;
        calls.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(period));
    }
    void KillTimer(uint32_t id) override
    {
        // Page changes kill a thousand timers; only those that ran are worth recording.
        if (timers.erase(id))
            calls.push_back("KillTimer " + std::to_string(id));
    }

    void ChangePage(int32_t mode, std::string_view name) override
    {
        calls.push_back("ChangePage " + std::to_string(mode) + " " + std::string(name));
        FollowPageChange(pages, mode, name);
    }
    void Close() override { calls.push_back("Close"); }
    void SystemCommand(EWindowCommand command) override
    {
        calls.push_back("SystemCommand " + std::to_string(int(command)));
    }
    std::string LastChosenFile() const override { return lastFile; }
    std::string ExpandPathMacros(std::string_view text) const override
    {
        std::string result(text);
        const std::string token = "<SrcDir>";
        if (const size_t at = result.find(token); at != std::string::npos)
            result.replace(at, token.size(), "C:\\Game");
        return result;
    }
    void FocusEditBox(CPageObject& object) override { calls.push_back("Focus " + object.name); }
    void SetObjectWindowText(CPageObject& object, std::string_view text) override
    {
        calls.push_back("WindowText " + object.name + " " + std::string(text));
    }
    void LaunchNewWindow(std::string_view path, std::string_view parameter) override
    {
        calls.push_back("LaunchNewWindow " + std::string(path) + " " + std::string(parameter));
    }
    void SetPendingProject(std::string_view path, std::string_view page) override
    {
        calls.push_back("SetPendingProject " + std::string(path) + " " + std::string(page));
    }

    void WriteProfileInt(std::string_view key, int32_t value) override
    {
        Profile().WriteProfileInt(profileSection, key, value);
    }
    void WriteProfileString(std::string_view key, std::string_view value) override
    {
        Profile().WriteProfileString(profileSection, key, value);
    }
    int32_t GetProfileInt(std::string_view key, int32_t fallback) override
    {
        return Profile().GetProfileInt(profileSection, key, fallback);
    }
    std::string GetProfileString(std::string_view key, std::string_view fallback) override
    {
        return Profile().GetProfileString(profileSection, key, fallback);
    }

    CProfileStore& Profile()
    {
        if (!profile) {
            profileFolder = std::make_unique<QTemporaryDir>();
            profile = std::make_unique<CProfileStore>((profileFolder->path() + "/profile.ini").toStdString());
        }
        return *profile;
    }

private:
    int NextAnswer(int fallback)
    {
        if (answers.empty())
            return fallback;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool Pump(uint32_t newTick)
    {
        ++pumps;
        tick = newTick;
        if (onPump)
            onPump(pumps);
        // A script that should have stopped long ago fails its test instead of hanging it.
        if (pumps >= kMaxPumps) {
            ADD_FAILURE() << "the script still waits after " << kMaxPumps << " pumps";
            quit = true;
        }
        return !quit;
    }
    static constexpr int kMaxPumps = 10000;
};

// The window side of the evaluator's functions: nothing to ask in these tests but the current
// object and message boxes.
class CFakeEvaluatorHost : public IEvaluatorHost {
public:
    CFakeEvaluatorHost(CScriptRunner& runner, CFakeScriptHost& host) : m_runner(runner), m_host(host) {}
    double QueryNumber(std::string_view) override { return 0.0; }
    double QueryObject(std::string_view, std::string_view, std::string_view) override { return 0.0; }
    std::string QueryText(std::string_view) override { return {}; }
    std::string SongListItem(int) override { return {}; }
    std::string CurrentObject() override { return m_runner.CurrentObjectName(); }
    void ShowMessage(std::string_view text) override { m_host.messages.emplace_back(text); }

private:
    CScriptRunner& m_runner;
    CFakeScriptHost& m_host;
};

// A project of two pages ("Intro" current, "Main") with a runner over a fresh evaluator.
class ScriptFixture : public ::testing::Test {
protected:
    CFakeScriptHost host;
    CEvaluator evaluator;
    CScriptRunner runner{host, evaluator};
    CFakeEvaluatorHost evaluatorHost{runner, host};

    ScriptFixture()
    {
        evaluator.SetHost(&evaluatorHost);
        host.pages.AddPage("Intro");
        host.pages.AddPage("Main");
        host.pages.SetCurrentPage(host.pages.pages[0].get());
        evaluator.SeedRandom(1);
    }

    CPage& Intro() { return *host.pages.pages[0]; }
    CPage& MainPage() { return *host.pages.pages[1]; }

    CPageObject& AddObject(CPage& page, std::string name, SRect rect = SRect{10, 20, 110, 70},
                           int32_t kind = kKindText)
    {
        return page.AddObject(kind, std::move(name), rect);
    }

    // Compiles text without messages; the test fails when a line is rejected.
    CScript Compile(std::string_view text)
    {
        CScript script;
        EXPECT_TRUE(CScriptParser::Compile(script, text, false, nullptr)) << text;
        return script;
    }

    bool Run(std::string_view text)
    {
        CScript script = Compile(text);
        return runner.RunScript(script);
    }

    void SetObjectScript(CPageObject& object, std::string_view text)
    {
        CScriptParser::Compile(object.scripts[kScriptMain], text, false, nullptr);
    }

    double Number(std::string_view name)
    {
        double value = 0.0;
        evaluator.GetNumber(name, value);
        return value;
    }
    std::string Text(std::string_view name)
    {
        std::string value;
        evaluator.GetText(name, value);
        return value;
    }
};

} // namespace qlx::test
