#pragma once
// The message loop of a real window: real time from a monotonic clock, one QTimer per timer id,
// posted messages through Qt's event queue, paint through the window's paint events, and nested
// pumping with processEvents. Needs a QApplication.

#include "platform/InputState.h"
#include "platform/MessageLoop.h"
#include "platform/Region.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <map>
#include <vector>

class QEventLoop;
class QTimer;

namespace qlx {

class CQtWindow;

class CQtMessageLoop : public QObject, public IMessageLoop {
public:
    CQtMessageLoop();
    ~CQtMessageLoop() override;

    void SetHandler(IWindowHandler* handler) override { m_handler = handler; }
    // Must be a CQtWindow (or nullptr).
    void AttachWindow(IHostWindow* window) override;
    void PostMessage(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0) override;
    void SetTimer(uint32_t id, uint32_t periodMs) override;
    bool KillTimer(uint32_t id) override;
    bool HasTimer(uint32_t id) const override;
    void Invalidate(const SRect& rect) override;
    void InvalidateAll() override;
    void UpdateWindow() override;
    bool PumpMessages() override;
    bool PumpMessagesUntil(uint32_t deadlineTick) override;
    uint32_t TickCount() const override { return uint32_t(m_clock.elapsed()); }
    void RequestQuit(int exitCode = 0) override;
    bool QuitRequested() const override { return m_quit; }
    bool IsKeyDown(int virtualKey) const override { return m_input.IsKeyDown(virtualKey); }

    // Runs the loop until RequestQuit; returns the exit code.
    int Run();

    // While held (a debugger stopped at a script line, a program waited for), posted messages and
    // timer ticks wait and input is dropped; painting goes on, and with closeGoesThrough the close
    // box still reaches the player. Releasing delivers what waited, in order, each timer once.
    void Hold(bool held, bool closeGoesThrough = false);
    bool Held() const { return m_held; }
    int ExitCode() const { return m_exitCode; }

    // Called by the window: input translated to page coordinates and key codes, and the paint of
    // the invalid region into the frame image (before the window shows the frame).
    void DeliverInput(const SInputEvent& event);
    // Forgets the buttons and keys held: their releases go to a modal box, not to the player.
    void ForgetHeldInput() { m_input.Clear(); }
    void PaintInvalid();
    const CRegion& InvalidRegion() const { return m_invalid; }
    IWindowHandler* handler() const { return m_handler; }

protected:
    bool event(QEvent* event) override;

private:
    struct SPosted {
        uint32_t id;
        uintptr_t wParam;
        intptr_t lParam;
    };
    IWindowHandler* m_handler = nullptr;
    CQtWindow* m_window = nullptr;
    QElapsedTimer m_clock;
    std::deque<SPosted> m_posted;
    std::map<uint32_t, QTimer*> m_timers;
    QTimer* m_wake = nullptr;
    CRegion m_invalid;
    CInputState m_input;
    QEventLoop* m_main = nullptr;
    bool m_quit = false;
    int m_exitCode = 0;
    bool m_held = false;
    bool m_closeGoesThrough = false;
    size_t m_heldMessages = 0;            // Qt events of posted messages that came while held
    std::vector<uint32_t> m_heldTimers;   // timers that fired while held, first tick first
};

} // namespace qlx
