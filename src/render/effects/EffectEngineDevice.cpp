// The effect engine drawn on the platform's drawing device.

#include "platform/DrawDevice.h"
#include "render/effects/EffectEngine.h"

namespace qlx {

void CEffectEngine::Draw(CDrawDevice& dc, const SRect& rect) const
{
    if (!m_hasOutput || rect.IsEmpty())
        return;
    if (ReliefDrawsItself()) {
        CDIBSection canvas;
        if (!canvas.CaptureFromDC(dc, rect.left, rect.top, rect.Width(), rect.Height()))
            return;
        ProjectRelief(canvas);
        canvas.Draw(dc, rect.left, rect.top);
        return;
    }
    if (rect.Width() == m_output.Width() && rect.Height() == m_output.Height())
        m_output.Draw(dc, rect.left, rect.top);
    else
        m_output.StretchDraw(dc, rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace qlx
