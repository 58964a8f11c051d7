// The transition window: the engine's output over the page, on its own timer.

#include "render/transitions/TransitionPlayer.h"

#include "model/Page.h"
#include "platform/DrawDevice.h"
#include "platform/MessageLoop.h"

#include <QImage>

#include <algorithm>

namespace qlx {

STransitionSettings CTransitionPlayer::SettingsOf(const CPage& page,
                                                  const std::function<std::string(std::string_view)>& expandMacros)
{
    STransitionSettings settings = STransitionSettings::FromPage(page);
    if (expandMacros)
        settings.pluginFile = expandMacros(settings.pluginFile);
    settings.pluginDirectory = page.sourceFolder;
    return settings;
}

bool CTransitionPlayer::Prepare(const STransitionSettings& settings, const SBitmapView& oldPicture)
{
    // A prepare during a running transition fails before the engine is touched, so the one on
    // screen plays on with its own pictures.
    if (settings.type <= kTransitionNone || m_engine.IsRunning() || !oldPicture.IsValid())
        return false;
    return m_engine.Prepare(settings, oldPicture);
}

bool CTransitionPlayer::Prepare(const CPage& page, const SBitmapView& oldPicture,
                                const std::function<std::string(std::string_view)>& expandMacros)
{
    // Tested before SettingsOf, so a page without a transition never has its macros expanded.
    if (page.transitionType <= kTransitionNone)
        return false;
    return Prepare(SettingsOf(page, expandMacros), oldPicture);
}

bool CTransitionPlayer::Start(SSize clientSize, const std::function<void(QImage& picture)>& composeNewPage)
{
    // Comes before every early return: when no transition starts, this is what gets the new page
    // painted.
    m_loop.InvalidateAll();
    if (!m_engine.IsPrepared() || m_engine.IsRunning())
        return false;
    if (clientSize.cx <= 0 || clientSize.cy <= 0) {
        m_engine.Cancel();
        return false;
    }
    QImage picture(clientSize.cx, clientSize.cy, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so white shows wherever composeNewPage paints
    // nothing, or everywhere when it is empty.
    picture.fill(Qt::white);
    if (composeNewPage) {
        composeNewPage(picture);
        composeNewPage(picture);
    }
    if (!m_engine.Start(SBitmapView::FromImage(picture), int64_t(m_loop.TickCount())))
        return false;
    m_ticks = 0;
    // At least 1 ms: a negative period would wrap in the unsigned cast, -1 turning into 4294967295
    // ms.
    m_loop.SetTimer(m_timerId, uint32_t(std::max(1, m_engine.TimerPeriod())));
    return true;
}

void CTransitionPlayer::Stop()
{
    // Leaves the engine alone, so callers must have ended the transition first; otherwise the
    // repaint asked for here would still find Paint covering the page.
    m_loop.KillTimer(m_timerId);
    m_loop.InvalidateAll();
}

bool CTransitionPlayer::OnTimer(uint32_t timerId)
{
    if (timerId != m_timerId)
        return false;
    // A tick can arrive after the engine has ended; it only removes the timer and still counts as
    // handled.
    if (!m_engine.IsRunning()) {
        m_loop.KillTimer(m_timerId);
        return true;
    }
    switch (m_engine.Step(int64_t(m_loop.TickCount()))) {
    case ETransitionStep::Frame:
        ++m_ticks;
        m_loop.InvalidateAll();
        break;
    case ETransitionStep::Done:
        ++m_ticks;
        Stop();
        break;
    // No new frame is due yet, so nothing is repainted and the tick is not counted. Nine Frame
    // steps, two Waiting and a Done make 10 ticks.
    case ETransitionStep::Waiting:
        break;
    }
    return true;
}

bool CTransitionPlayer::OnMouseDown()
{
    if (!m_engine.IsRunning())
        return false;
    m_engine.Cancel();
    Stop();
    return true;
}

bool CTransitionPlayer::Paint(CDrawDevice& device) const
{
    if (!m_engine.IsRunning())
        return false;
    m_engine.Output().Draw(device, 0, 0);
    return true;
}

} // namespace qlx
