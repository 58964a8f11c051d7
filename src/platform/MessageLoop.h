#pragma once
// The message loop of the player window: posted messages, timers, invalidation and paint, input,
// the nested pump of waiting scripts and the tick count. Everything the player does starts from a
// call of IWindowHandler made by this loop, on one thread. Two back ends implement it: the headless
// one (virtual time that moves only when the runner or a waiting script moves it) and the Qt one
// (real time, real window).
//
// Coordinates are client pixels of the page (0,0 is the top-left pixel of the page as authored),
// also when the real window shows the page scaled. Times are milliseconds.

#include "platform/Geometry.h"

#include <cstdint>
#include <string>

namespace qlx {

class CDrawDevice;
class IHostWindow;

enum class EMouseButton : uint8_t { Left, Right, Middle };

// What the player window implements. Every operation has an empty default, so a handler overrides
// only what it uses. Handlers may call back into the loop, pump nested (PumpMessages) and kill or
// set timers, including the one that is firing.
class IWindowHandler {
public:
    virtual ~IWindowHandler() = default;

    // A message posted with IMessageLoop::PostMessage, in posting order.
    virtual void OnMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {}
    // Timer `id` is due. A periodic timer stays armed unless the handler kills it.
    virtual void OnTimer(uint32_t id) {}
    // Paint the invalid part of the page. `device` draws on the window's frame image (page
    // coordinates) and is already clipped to the invalid region; `updateRect` is its bounding box.
    // The invalid region is empty again when this is called (invalidation made here paints later).
    virtual void OnPaint(CDrawDevice& device, const SRect& updateRect) {}

    // Mouse, in client pixels of the page; `keyState` is a combination of EKeyState. A double
    // click arrives as down, up, double click, up (the second press is the double click).
    virtual void OnMouseDown(EMouseButton button, SPoint point, uint32_t keyState) {}
    virtual void OnMouseUp(EMouseButton button, SPoint point, uint32_t keyState) {}
    virtual void OnMouseDoubleClick(EMouseButton button, SPoint point, uint32_t keyState) {}
    virtual void OnMouseMove(SPoint point, uint32_t keyState) {}

    // Keys by virtual-key code (VirtualKeys.h). `systemKey` is true while Alt is held (the
    // system-key messages of the original). The key is already reported held by
    // IMessageLoop::IsKeyDown during OnKeyDown, and no longer during OnKeyUp.
    virtual void OnKeyDown(int virtualKey, uint32_t keyState, bool systemKey) {}
    virtual void OnKeyUp(int virtualKey, uint32_t keyState, bool systemKey) {}
    // A typed character as a Unicode code point (the player converts it to its code page).
    virtual void OnChar(char32_t character) {}

    // The close box, Alt+F4 or the window manager asks to close. Nothing closes by itself: the
    // handler decides (and calls IMessageLoop::RequestQuit to end the run).
    virtual void OnClose() {}
    // The window was moved (outer top-left, screen pixels) or its client area resized.
    virtual void OnMove(SPoint topLeft) {}
    virtual void OnSize(SSize clientSize) {}
    virtual void OnFocusLost() {}
    // A file was dropped on the window (its host path, UTF-8).
    virtual void OnFileDropped(const std::string& hostPath) {}
};

// One input event as a back end hands it to the loop: the headless runner schedules these, the
// Qt window translates its widget events into them. The loop keeps the button and key state and
// calls the matching IWindowHandler operation.
struct SInputEvent {
    enum class EKind : uint8_t { MouseDown, MouseUp, MouseDoubleClick, MouseMove, KeyDown, KeyUp, Char, Close };
    EKind kind = EKind::MouseMove;
    EMouseButton button = EMouseButton::Left;
    SPoint point;
    int virtualKey = 0;
    char32_t character = 0;
    // Modifiers held with a mouse event, as EKeyState bits (the buttons' bits are added from the
    // loop's own button state). Key events take modifiers from the keys held before them.
    uint32_t modifiers = 0;
};

class IMessageLoop {
public:
    virtual ~IMessageLoop() = default;

    // The handler that receives every event, and the window whose frame image the paint draws on.
    // Either may be null (nothing is delivered, nothing painted).
    virtual void SetHandler(IWindowHandler* handler) = 0;
    virtual void AttachWindow(IHostWindow* window) = 0;

    // Queues a message for OnMessage. Posted messages are handled before paint and timers, in
    // FIFO order.
    virtual void PostMessage(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0) = 0;

    // Starts timer `id` with a period in ms, or restarts it with the new period (the first firing
    // is one period from now). Periods below 10 ms count as 10 ms, as the original timers did.
    virtual void SetTimer(uint32_t id, uint32_t periodMs) = 0;
    // Stops timer `id`; it does not fire again, even when it was already due. False when no such
    // timer ran.
    virtual bool KillTimer(uint32_t id) = 0;
    virtual bool HasTimer(uint32_t id) const = 0;

    // Adds a page rectangle to the invalid region (accumulated until the next paint). Paint comes
    // after the posted messages and before due timers.
    virtual void Invalidate(const SRect& rect) = 0;
    virtual void InvalidateAll() = 0;
    // Paints at once when something is invalid (otherwise nothing).
    virtual void UpdateWindow() = 0;

    // The nested pump of a waiting script: handles what is due now (posted messages, paint,
    // timers). Returns false when the player must stop (quit requested), true otherwise. The
    // headless back end moves its clock by 1 ms when it found nothing to do, so that a script
    // looping on this call costs time as on a real machine.
    virtual bool PumpMessages() = 0;
    // The pump of a wait with a deadline (Pause): handles what is due, and when nothing is, waits
    // for the next event or the deadline, whichever comes first (headless: moves the clock there).
    // Same result as PumpMessages.
    virtual bool PumpMessagesUntil(uint32_t deadlineTick) = 0;

    // Milliseconds since the loop started; wraps around at 2^32 like the original tick count, so
    // callers compare with unsigned differences.
    virtual uint32_t TickCount() const = 0;

    // Asks the run to end: pumps return false from now on, Run returns.
    virtual void RequestQuit(int exitCode = 0) = 0;
    virtual bool QuitRequested() const = 0;

    // Whether a key (virtual-key code, also kVkShift, kVkControl, kVkMenu and the mouse buttons)
    // is held now, as the loop has seen the input so far.
    virtual bool IsKeyDown(int virtualKey) const = 0;
};

} // namespace qlx
