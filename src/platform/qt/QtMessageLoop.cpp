/*
 * Brings posted messages, timer ticks, input and paint requests to one window handler. Each posted
 * message waits in the loop's own queue and is matched by one Qt event that releases the front of
 * that queue, so the two must stay equal in number. While the loop is held, those events are
 * counted and ticks are noted, and Hold makes up for them on release. Invalid areas gather in a
 * region until a paint takes it, and a quit request ends both Run and a sleeping pump.
 */
#include "platform/qt/QtMessageLoop.h"

#include "platform/DrawDevice.h"
#include "platform/qt/QtWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace qlx {

namespace {
const QEvent::Type kPostedMessageEvent = QEvent::Type(QEvent::User + 245);
constexpr uint32_t kMinimumTimerPeriod = 10;
}

CQtMessageLoop::CQtMessageLoop()
{
    m_clock.start();
    m_wake = new QTimer(this);
    m_wake->setSingleShot(true);
    m_wake->setTimerType(Qt::PreciseTimer);
}

CQtMessageLoop::~CQtMessageLoop()
{
    if (m_window)
        m_window->SetLoop(nullptr);
}

void CQtMessageLoop::AttachWindow(IHostWindow* window)
{
    if (m_window)
        m_window->SetLoop(nullptr);
    // Another kind of window gives null here and leaves the loop without a window.
    m_window = dynamic_cast<CQtWindow*>(window);
    if (m_window)
        m_window->SetLoop(this);
}

void CQtMessageLoop::PostMessage(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    // One Qt event per message keeps the messages in order with the rest of Qt's queue (input,
    // paint requests) while the message itself stays in our own queue.
    m_posted.push_back({id, wParam, lParam});
    QCoreApplication::postEvent(this, new QEvent(kPostedMessageEvent));
}

bool CQtMessageLoop::event(QEvent* e)
{
    if (e->type() != kPostedMessageEvent)
        return QObject::event(e);
    // Three events that arrive while held leave three messages in m_posted and a count of 3; on
    // release Hold posts three new events for them.
    if (m_held) {
        ++m_heldMessages;
        return true;
    }
    if (!m_posted.empty()) {
        // Taken off the queue before the handler runs, since the handler may post or pump messages
        // itself.
        const SPosted message = m_posted.front();
        m_posted.pop_front();
        if (m_handler)
            m_handler->OnMessage(message.id, message.wParam, message.lParam);
    }
    return true;
}

void CQtMessageLoop::SetTimer(uint32_t id, uint32_t periodMs)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        // Timers are kept once made: a handler may kill or restart the timer that is firing,
        // and a QTimer must not be deleted inside its own signal.
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (m_held) {
                // However often a timer ticks while held, it gets one entry.
                if (std::find(m_heldTimers.begin(), m_heldTimers.end(), id) == m_heldTimers.end())
                    m_heldTimers.push_back(id);
            } else if (m_handler) {
                m_handler->OnTimer(id);
            }
        });
    }
    // Starting a running timer begins its period anew; a period of 0 is raised to 10 ms.
    timer->start(int(std::max(periodMs, kMinimumTimerPeriod)));
}

bool CQtMessageLoop::KillTimer(uint32_t id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second->isActive())
        return false;
    it->second->stop();
    return true;
}

bool CQtMessageLoop::HasTimer(uint32_t id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CQtMessageLoop::Invalidate(const SRect& rect)
{
    if (!m_window)
        return;
    const SSize size = m_window->ClientSize();
    const SRect clipped = SRect::Intersect(rect.Normalized(), {0, 0, size.cx, size.cy});
    if (clipped.IsEmpty())
        return;
    m_invalid.Unite(clipped);
    m_window->ScheduleRepaint(clipped);
}

void CQtMessageLoop::InvalidateAll()
{
    if (!m_window)
        return;
    const SSize size = m_window->ClientSize();
    Invalidate({0, 0, size.cx, size.cy});
}

void CQtMessageLoop::UpdateWindow()
{
    if (m_invalid.IsEmpty() || !m_window)
        return;
    // PaintInvalid empties the region, so its box is taken first.
    const SRect box = m_invalid.BoundingRect();
    PaintInvalid();
    m_window->RepaintNow(box);
}

void CQtMessageLoop::PaintInvalid()
{
    // Copied and cleared before OnPaint runs, so that what the handler invalidates meanwhile is
    // kept for the next paint.
    const CRegion region = m_invalid;
    m_invalid.Clear();
    if (region.IsEmpty() || !m_handler || !m_window || m_window->Frame().isNull())
        return;
    m_window->PrepareBackground(region);
    CDrawDevice device(m_window->Frame());
    device.SetClipRegion(region);
    m_handler->OnPaint(device, region.BoundingRect());
}

bool CQtMessageLoop::PumpMessages()
{
    if (!m_quit)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !m_quit;
}

bool CQtMessageLoop::PumpMessagesUntil(uint32_t deadlineTick)
{
    if (m_quit)
        return false;
    // Unsigned subtraction survives the wrap of the tick count: deadline 5 at tick 0xFFFFFFFB
    // gives 10 ms ahead. A deadline one tick ago gives 0xFFFFFFFF, and the upper half of the range
    // counts as past.
    const uint32_t ahead = deadlineTick - TickCount();
    if (ahead == 0 || ahead >= 0x80000000u) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // Sleep in the event loop until something arrives or the deadline comes.
        m_wake->start(int(ahead));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        m_wake->stop();
    }
    return !m_quit;
}

void CQtMessageLoop::RequestQuit(int exitCode)
{
    // The first exit code stands; later requests do not replace it.
    if (!m_quit)
        m_exitCode = exitCode;
    m_quit = true;
    if (m_main)
        m_main->quit();
    m_wake->start(0);   // ends a pump that sleeps
}

int CQtMessageLoop::Run()
{
    if (!m_quit) {
        // The loop lives on the stack, so m_main points to it only while it runs; a quit asked for
        // earlier skips it.
        QEventLoop loop;
        m_main = &loop;
        loop.exec();
        m_main = nullptr;
    }
    return m_exitCode;
}

void CQtMessageLoop::DeliverInput(const SInputEvent& event)
{
    if (!m_held || (m_closeGoesThrough && event.kind == SInputEvent::EKind::Close))
        m_input.Deliver(m_handler, event);
}

void CQtMessageLoop::Hold(bool held, bool closeGoesThrough)
{
    // Set before the early return, so that it can be changed while the loop is already held.
    m_closeGoesThrough = held && closeGoesThrough;
    if (held == m_held)
        return;
    m_held = held;
    if (held)
        return;
    // The messages go back into Qt's queue, behind what is there now; the timers that ticked fire
    // once each, unless they were killed meanwhile.
    for (; m_heldMessages > 0; --m_heldMessages)
        QCoreApplication::postEvent(this, new QEvent(kPostedMessageEvent));
    // Moved out first, because OnTimer may hold the loop again and new ticks would then be added
    // to m_heldTimers.
    const std::vector<uint32_t> ticked = std::move(m_heldTimers);
    m_heldTimers.clear();
    for (uint32_t id : ticked)
        if (HasTimer(id) && m_handler && !m_held)
            m_handler->OnTimer(id);
}

} // namespace qlx
