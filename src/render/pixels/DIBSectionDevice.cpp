// CDIBSection against the platform's drawing device. Kept apart from DIBSection.cpp so that the
// pixel engines and their tests do not pull in the device.

#include "platform/DrawDevice.h"
#include "render/pixels/DIBSection.h"

namespace qlx {

void CDIBSection::Draw(CDrawDevice& dc, int x, int y) const
{
    if (m_empty)
        return;
    dc.Blit(x, y, View());
}

void CDIBSection::StretchDraw(CDrawDevice& dc, int x, int y, int width, int height) const
{
    if (m_empty || width <= 0 || height <= 0)
        return;
    dc.StretchBlit(SRect::FromSize(x, y, width, height), View());
}

bool CDIBSection::CaptureFromDC(const CDrawDevice& dc, int x, int y, int width, int height)
{
    if (!Create(width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    return dc.Capture(SRect::FromSize(x, y, width, height), MutableView());
}

bool CDIBSection::CompositeStateImage(CDrawDevice& dc, int x, int y, const uint8_t* rgb, int width, int height,
                                      int state)
{
    if (!rgb || width < 2 || height < 2 || state < 0 || state > 2)
        return false;
    const int halfW = width / 2, halfH = height / 2;
    CDIBSection buffer;
    if (!buffer.CaptureFromDC(dc, x, y, halfW, halfH))
        return false;
    MixState(buffer, rgb, width, halfW, halfH, state);
    buffer.Draw(dc, x, y);
    return true;
}

} // namespace qlx
