#pragma once
// The button and key state a message loop keeps from the input it has delivered, and the
// delivery of one input event to the window handler. Both back ends share it, so that the state
// seen by handlers (IsKeyDown, the key-state bits) follows the same rules headless and real.

#include "platform/MessageLoop.h"

#include <bitset>

namespace qlx {

class CInputState {
public:
    // Virtual-key codes 0..255; anything else is never held.
    bool IsKeyDown(int virtualKey) const
    {
        return virtualKey >= 0 && virtualKey < 256 && m_keys.test(size_t(virtualKey));
    }
    // The EKeyState bits of the buttons and modifier keys held now.
    uint32_t KeyState() const;
    // Updates the state (a pressed key or button counts as held during its own event, a
    // released one no longer) and calls the handler's matching operation (when there is one).
    void Deliver(IWindowHandler* handler, const SInputEvent& event);
    void Clear() { m_keys.reset(); }

private:
    void Set(int virtualKey, bool down)
    {
        if (virtualKey >= 0 && virtualKey < 256)
            m_keys.set(size_t(virtualKey), down);
    }
    std::bitset<256> m_keys;
};

} // namespace qlx
