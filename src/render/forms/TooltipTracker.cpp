/*
 * Turns pointer reports into showing and hiding the bubble, using one timer for the first delay.
 * The first tooltip report stores text and position and starts the timer; OnTimer then shows the
 * bubble. The pending flag stays set while the bubble is up, so later moves are still checked and
 * a new text appears without another wait; Cancel clears it.
 */
#include "render/forms/TooltipTracker.h"

#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"

#include <cstdlib>

namespace qlx {

CTooltipTracker::CTooltipTracker(CBubble& bubble, IMessageLoop& loop, IHostWindow& window)
    : m_bubble(bubble), m_loop(loop), m_window(window)
{
}

void CTooltipTracker::ShowAtPosition()
{
    const SPoint screen = m_window.ClientToScreen(m_position);
    m_bubble.Show(screen.x, screen.y + kOffsetY, m_text, m_window.ScreenSize());
}

void CTooltipTracker::Cancel()
{
    m_bubble.Hide();
    m_loop.KillTimer(kTimerId);
    m_pending = false;
}

void CTooltipTracker::OnObjectTooltip(std::string_view text, SPoint point)
{
    if (!m_pending) {
        m_text = std::string(text);
        m_position = point;
        m_pending = true;
        m_loop.SetTimer(kTimerId, kDelayMs);
        return;
    }
    if (text == m_text)
        return;
    m_bubble.Hide();
    m_text = std::string(text);
    m_position = point;
    ShowAtPosition();
}

void CTooltipTracker::OnMouseMove(SPoint point)
{
    if (!m_pending)
        return;
    if (std::abs(point.x - m_position.x) <= kSlack && std::abs(point.y - m_position.y) <= kSlack) {
        // The reference point follows each small move, so the slack applies from one report to the
        // next and not to the whole distance travelled.
        m_position = point;
        return;
    }
    Cancel();
}

void CTooltipTracker::OnNoTooltip()
{
    Cancel();
}

bool CTooltipTracker::OnTimer(uint32_t timerId)
{
    if (timerId != kTimerId)
        return false;
    // The timer is stopped on its first tick, so one wait shows the bubble once.
    m_loop.KillTimer(kTimerId);
    if (m_pending)
        ShowAtPosition();
    else
        m_bubble.Hide();
    return true;
}

} // namespace qlx
