#pragma once
// When the bubble shows: the player window's input code tells the tracker where the pointer moves
// and whether the object under it has a tooltip. A pointer that rests over such an object shows
// the bubble after half a second (timer 2 of the player window, so virtual time in headless runs);
// moving on to another tooltip object shows the new text at once; a move of more than 5 pixels
// or a pointer over nothing with a tooltip hides it.
//
// Positions are client (page) pixels of the player window.

#include "platform/Geometry.h"
#include "render/forms/Tooltip.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

class IHostWindow;
class IMessageLoop;

class CTooltipTracker {
public:
    static constexpr uint32_t kTimerId = 2;
    static constexpr uint32_t kDelayMs = 500;
    // The bubble shows this far below the pointer.
    static constexpr int kOffsetY = 20;
    // Moves of at most this many pixels in both directions keep a waiting or shown bubble.
    static constexpr int kSlack = 5;

    CTooltipTracker(CBubble& bubble, IMessageLoop& loop, IHostWindow& window);

    // Every mouse move, before the object under the pointer is known.
    void OnMouseMove(SPoint point);
    // The object under the pointer has a tooltip.
    void OnObjectTooltip(std::string_view text, SPoint point);
    // The pointer is over no object with a tooltip.
    void OnNoTooltip();
    // A timer of the player window; true when it was the tracker's.
    bool OnTimer(uint32_t timerId);
    // A press or release hides the bubble (the wait goes on).
    void HideBubble() { m_bubble.Hide(); }

    bool Pending() const { return m_pending; }
    const std::string& Text() const { return m_text; }
    SPoint Position() const { return m_position; }

private:
    void ShowAtPosition();
    void Cancel();

    CBubble& m_bubble;
    IMessageLoop& m_loop;
    IHostWindow& m_window;
    bool m_pending = false;
    std::string m_text;
    SPoint m_position;
};

} // namespace qlx
