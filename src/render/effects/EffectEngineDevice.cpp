// The effect engine drawn on the platform's drawing device.

#include "platform/DrawDevice.h"
#include "render/effects/EffectEngine.h"

namespace qlx {

void CEffectEngine::Draw(CDrawDevice& dc, const SRect& rect) const
{
    DrawOn(dc, dc, rect);
}

} // namespace qlx
