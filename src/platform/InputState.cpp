/*
 * Turns an input event into an update of the held-key set, then into a handler call. Mouse buttons
 * and keyboard keys share that one set, so the state bits are derived from it on demand and never
 * stored.
 */
#include "platform/InputState.h"

#include "platform/VirtualKeys.h"

namespace qlx {

uint32_t CInputState::KeyState() const
{
    uint32_t state = 0;
    if (IsKeyDown(kVkLButton)) state |= kStateLButton;
    if (IsKeyDown(kVkRButton)) state |= kStateRButton;
    if (IsKeyDown(kVkMButton)) state |= kStateMButton;
    if (IsKeyDown(kVkShift)) state |= kStateShift;
    if (IsKeyDown(kVkControl)) state |= kStateControl;
    if (IsKeyDown(kVkMenu)) state |= kStateAlt;
    return state;
}

void CInputState::Deliver(IWindowHandler* handler, const SInputEvent& event)
{
    auto buttonKey = [](EMouseButton b) {
        return b == EMouseButton::Left ? kVkLButton : b == EMouseButton::Right ? kVkRButton : kVkMButton;
    };
    using K = SInputEvent::EKind;
    switch (event.kind) {
    case K::MouseDown:
    // A double click marks the button held as a plain press does, until its MouseUp.
    case K::MouseDoubleClick: Set(buttonKey(event.button), true); break;
    case K::MouseUp: Set(buttonKey(event.button), false); break;
    case K::KeyDown: Set(event.virtualKey, true); break;
    case K::KeyUp: Set(event.virtualKey, false); break;
    default: break;
    }
    // The set is already updated here, so it stays right while there is no handler.
    if (!handler)
        return;
    // Alt counts whether tracked or only reported by the event. Releasing Alt clears its tracked
    // bit first, so that KeyUp is a system key only if the event's modifiers still carry it.
    const uint32_t state = KeyState() | event.modifiers;
    // Keys pressed while Alt is held arrive as system keys, as they did in the original.
    const bool systemKey = (state & kStateAlt) != 0;
    switch (event.kind) {
    case K::MouseDown: handler->OnMouseDown(event.button, event.point, state); break;
    case K::MouseUp: handler->OnMouseUp(event.button, event.point, state); break;
    case K::MouseDoubleClick: handler->OnMouseDoubleClick(event.button, event.point, state); break;
    case K::MouseMove: handler->OnMouseMove(event.point, state); break;
    case K::KeyDown: handler->OnKeyDown(event.virtualKey, state, systemKey); break;
    case K::KeyUp: handler->OnKeyUp(event.virtualKey, state, systemKey); break;
    case K::Char: handler->OnChar(event.character); break;
    case K::Close: handler->OnClose(); break;
    }
}

} // namespace qlx
