#pragma once
// The dispatcher: runs parsed scripts line by line for the player window. It keeps the player-wide
// script state (depth, abort and break requests, the current script, the page timer and the script
// timer slots), carries out the control lines, prepares each command's arguments (variable
// substitution, object look-up, the object's page) and hands the command to the handler registered
// for its code. Commands never paint: they collect the run's dirty rectangle, which is invalidated
// when the run ends.
//
// Subsystems register their commands at start-up (their RegisterCommands, through SetHandler); a
// code without a handler does nothing. Everything outside the script engine is reached through IScriptHost.

#include "model/Script.h"
#include "platform/Geometry.h"
#include "script/CommandTable.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/SystemVariables.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CPage;
class CPageObject;
class CScriptRunner;

enum class ECommandResult : uint8_t {
    Continue,   // the run goes on with the next line
    EndRun,     // the run ends with the result false
};

// What a command handler gets for one line.
struct SCommandContext {
    CScriptRunner& runner;
    const CScriptLine& line;
    const std::string& first;   // the first argument with variables substituted
    CPageObject* object;        // the object it names (index expanded); null when there is none
    CPage* page;                // the object's page: the page named before "::", else the current page
    SRect& dirty;               // the run's dirty rectangle
    uint64_t abortEpoch;        // see CScriptRunner::AbortedSince

    const std::string& Second() const { return line.secondText; }
    // Adds a rectangle to the run's dirty rectangle.
    void AddDirty(const SRect& rect) { dirty = SRect::Union(dirty, rect); }
    // Whether the run must stop: an abort was requested since the run began.
    bool Aborted() const;
};

using CommandHandler = std::function<ECommandResult(SCommandContext&)>;
// Loads a page's background picture from a file (path macros already applied); false when it
// could not be read. Installed by the renderer.
using BackgroundPictureLoader = std::function<bool(CPage& page, const std::string& path)>;

class CScriptRunner {
public:
    static constexpr int kMaxDepth = 50;
    static constexpr int kMaxIfLevel = 50;
    static constexpr uint32_t kPageTimer = 0;
    static constexpr uint32_t kScriptTimer = 4;
    static constexpr uint32_t kFirstNumberedScriptTimer = 1001;
    static constexpr uint32_t kLastNumberedScriptTimer = 2000;
    static constexpr uint32_t kProjectLoadTimer = 999;

    enum EPageTimerAction : int32_t { kTimerNothing = 0, kTimerExit = 2, kTimerGoToPage = 3 };

    // The core commands (objects, pages, window, timers, messages, scripts, variables) are
    // registered here; other subsystems add theirs.
    CScriptRunner(IScriptHost& host, CEvaluator& evaluator);
    ~CScriptRunner();
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    // Replaces the handler of a command code (0 to 259); an empty handler removes it.
    void SetHandler(int32_t code, CommandHandler handler);
    bool HasHandler(int32_t code) const;

    // The only way a script runs. Refused beyond 50 nested runs (with a message). The caller sets
    // the script's owner name first.
    bool RunScript(CScript& script);
    // Ends every running script at its next line (closing the player, replacing the project).
    void AbortScripts();
    // The player shell clears the request once the new project runs.
    void ClearAbortRequest() { m_abort = false; }
    bool AbortRequested() const { return m_abort; }
    // True when AbortScripts was called after `epoch` was read from AbortEpoch(), even if the
    // request has been cleared since: a run started before an abort never goes on after it.
    bool AbortedSince(uint64_t epoch) const { return m_abortEpoch != epoch; }
    uint64_t AbortEpoch() const { return m_abortEpoch; }

    // Bounds the work of scripts: after this many more lines (0: no bound) every running script
    // is aborted, as when the player closes. For tools and fuzzing that must not hang on a script
    // that loops without waiting.
    void SetLineBudget(uint64_t lines) { m_lineBudget = lines; }
    // Once the flag is raised (from any thread, the real-time bound of a run), every running
    // script is aborted before its next line, loops that never wait included.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    // Called before each line that runs (lines skipped by If are not); the player's --trace.
    using LineObserver = std::function<void(const CScript& script, size_t index, const CScriptLine& line)>;
    void SetLineObserver(LineObserver observer) { m_lineObserver = std::move(observer); }

    // Handles pending window messages; false when the player must stop or when something raised
    // the message-pump abort flag meanwhile (a page change, an abort).
    bool PumpMessages();
    bool PumpMessagesUntil(uint32_t deadlineTick);
    void RaisePumpAbort() { m_pumpAbort = true; }

    bool BreakRequested() const { return m_break; }
    void SetBreakRequest(bool value) { m_break = value; }
    bool ScriptRunning() const { return m_running; }
    void SetScriptRunning(bool value) { m_running = value; }
    int Depth() const { return m_depth; }
    // The script whose run started last and has not ended; null outside runs.
    const CScript* CurrentScript() const { return m_current; }
    // Owner name of the current script (the string function currentobject).
    std::string CurrentObjectName() const;

    // A text that is exactly the name of an existing string variable becomes its text.
    std::string SubstituteArgument(std::string_view text) const;
    // Whether SubstituteArgument evaluates the text (it holds a "$" after its first character)
    // rather than taking it as it is written.
    static bool HoldsVariables(std::string_view text);
    // Object look-up by a substituted name: index expansion (Button[3] is Button3), "Master Layer::"
    // and "Master Page::" prefixes, CBK_ names on the masters first, "Page::Object" references.
    CPageObject* FindObject(std::string_view name, bool expandIndex);

    // What timer 0 does when it fires.
    int32_t PageTimerAction() const { return m_pageTimerAction; }
    const std::string& PageTimerTarget() const { return m_pageTimerTarget; }
    void SetPageTimerAction(int32_t action, std::string target = {});
    void ClearPageTimerAction() { SetPageTimerAction(kTimerNothing); }

    // Script timers: timer 4 is slot 0, timer 1000 + k is slot k. -1 for any other timer.
    static int ScriptTimerSlot(uint32_t timerId);
    const std::string& ScriptTimerObject(uint32_t timerId) const;
    void SetScriptTimerObject(uint32_t timerId, std::string objectName);
    // A script timer fired: it is killed and the named object's main script runs once. Returns
    // whether a script ran.
    bool RunTimerScript(uint32_t timerId);
    // Kills timers 0, 4 and 1001 to 2000 (a page change, a project load).
    void KillPageAndScriptTimers();

    IScriptHost& Host() { return m_host; }
    CEvaluator& Evaluator() { return m_evaluator; }
    CSystemVariables& SystemVariables() { return *m_systemVariables; }

    void SetBackgroundPictureLoader(BackgroundPictureLoader loader) { m_backgroundLoader = std::move(loader); }
    const BackgroundPictureLoader& BackgroundLoader() const { return m_backgroundLoader; }

    // Shows the evaluator's last error (message, line break, detail) in a player message box.
    void ShowEvaluatorError();
    // A number as scripts show it: "%d" when integral, "%.12g" otherwise.
    static std::string FormatValue(double value);

private:
    struct SRunState;
    enum class ELoopEnd : uint8_t { Continue, LinesRunOut, Fail };

    // Evaluation handles by line index, for a loop body whose lines run once per pass.
    using LineHandles = std::vector<CEvaluator::SHandle>;

    bool RunNested(CScript& script, LineHandles* handles);
    bool Run(CScript& script, LineHandles* handles);
    ELoopEnd RunFor(CScript& script, size_t forIndex, size_t& nextIndex, SRunState& state);
    void RunIf(const CScriptLine& line, SRunState& state, CEvaluator::SHandle* handle);
    ECommandResult RunCommand(const CScriptLine& line, SRunState& state);

    IScriptHost& m_host;
    CEvaluator& m_evaluator;
    std::unique_ptr<CSystemVariables> m_systemVariables;
    std::array<CommandHandler, kMaxCommandCode + 1> m_handlers;
    BackgroundPictureLoader m_backgroundLoader;

    int m_depth = 0;
    bool m_running = false;
    bool m_break = false;
    bool m_abort = false;
    bool m_pumpAbort = false;
    uint64_t m_abortEpoch = 0;
    uint64_t m_lineBudget = 0;
    const std::atomic<bool>* m_stop = nullptr;
    LineObserver m_lineObserver;
    CScript* m_current = nullptr;

    int32_t m_pageTimerAction = kTimerNothing;
    std::string m_pageTimerTarget;
    std::array<std::string, 1001> m_timerSlots;
};

inline bool SCommandContext::Aborted() const
{
    return runner.AbortRequested() || runner.AbortedSince(abortEpoch);
}

} // namespace qlx
