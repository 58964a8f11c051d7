#pragma once
// The headless runner: plays a project without a window in virtual time. The virtual clock starts
// at 0, the first page starts as in a real window, the events of the events file follow at the
// times their waits give, then --run-for, then the outputs are written and the project ends
// through the exit path of Exit. Everything, the end included, is scheduled on the message loop,
// so events and the end also reach a script that loops or waits in a nested pump.

#include "app/EventScript.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qlx {

class CEvaluator;
class CHeadlessBubbleWindow;
class CHeadlessMessageLoop;
class CHeadlessWindow;
class CPlayerWnd;

struct SHeadlessOutputs {
    int64_t runForMs = 0;
    int64_t maxTimeMs = 600000;
    int64_t timeoutSeconds = 0;   // real time; 0 for no bound
    std::string screenshotFile;   // host path; empty for none
    bool printVars = false;
};

class CHeadlessRunner {
public:
    using TPrint = std::function<void(std::string_view text)>;

    // print receives the variable listings (standard output); error receives messages of the runner
    // itself (standard error). textToUtf8 turns project bytes into the output's UTF-8.
    CHeadlessRunner(CPlayerWnd& player, CHeadlessMessageLoop& loop, CHeadlessWindow& window, TPrint print,
                    TPrint error, std::function<std::string(std::string_view)> textToUtf8);

    // Schedules the events, starts the first page and runs to the end. Returns the exit status:
    // 0, 1 when an output could not be written, 2 when --max-time or --timeout ended the project.
    int Run(const SEventScript& events, const SHeadlessOutputs& outputs);

    // The tooltip bubble's pop-up, which screenshots show over the page while it is visible.
    void SetBubble(const CHeadlessBubbleWindow* bubble) { m_bubble = bubble; }
    // A flag that, once raised (by a stop signal), ends the run through the exit path: the loop stops
    // and every running script ends before its next line. With --timeout, the timeout raises it too.
    void SetStopSignal(std::atomic<bool>* flag) { m_stopSignal = flag; }
    // Lays the pictures of windows over the page that are no part of the frame (browser and Flash
    // views) over a copy of the frame, at page scale, for screenshots.
    void SetChildWindowPainter(std::function<void(QImage& frame)> painter) { m_childPainter = std::move(painter); }

    // An activation arrived from a second copy (ends a wait-activation event).
    void NoteActivation() { ++m_activations; }

    // Every variable in creation order, one line each: NAME<TAB>NUMBER<TAB>TEXT.
    static std::string FormatVariables(const CEvaluator& evaluator,
                                       const std::function<std::string(std::string_view)>& textToUtf8);
    // What a user would see in the window now.
    QImage Screenshot();

private:
    void ScheduleEvents(const SEventScript& events, uint64_t& endTime);
    void WaitForActivation();
    void WriteOutputs(const SHeadlessOutputs& outputs);
    bool SaveScreenshot(const std::string& path);

    CPlayerWnd& m_player;
    CHeadlessMessageLoop& m_loop;
    CHeadlessWindow& m_window;
    const CHeadlessBubbleWindow* m_bubble = nullptr;
    std::atomic<bool>* m_stopSignal = nullptr;
    std::function<void(QImage& frame)> m_childPainter;
    TPrint m_print;
    TPrint m_error;
    std::function<std::string(std::string_view)> m_toUtf8;
    int m_activations = 0;
    bool m_outputsWritten = false;
    bool m_writeFailed = false;
};

} // namespace qlx
