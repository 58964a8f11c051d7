// GIF frames drawn on the platform's drawing device (page coordinates).

#include "platform/DrawDevice.h"
#include "render/formats/GifDecoder.h"

namespace qlx {

namespace {

// Lets the shared frame logic in DrawOn work on a CDrawDevice by turning its save, restore, fill
// and paint steps into device calls. Indexed frames are first expanded through the palette into a
// 32-bit scratch picture, then sent in one blit. The surface holds only a reference to the device
// and lives for a single DrawFrame call.
class CDeviceSurface final : public CGifDecoder::ISurface {
public:
    explicit CDeviceSurface(CDrawDevice& dc) : m_dc(dc) {}

    void Save(CDIBSection& into, int x, int y, int width, int height) override
    {
        into.CaptureFromDC(m_dc, x, y, width, height);
    }
    void Restore(const CDIBSection& saved, int x, int y) override { saved.Draw(m_dc, x, y); }
    void Fill(int x, int y, int width, int height, TColor colour) override
    {
        m_dc.FillRect(SRect::FromSize(x, y, width, height), colour);
    }
    void Paint(const SGifFrame& frame, int x, int y, const std::array<uint32_t, 256>& palette, bool keyed,
               uint32_t keyPixel) override
    {
        // The scratch picture is created anew for each paint, because one draw may paint two
        // frames of different sizes. If that fails, nothing is drawn.
        if (frame.width <= 0 || frame.height <= 0 || !m_frame.Create(frame.width, frame.height))
            return;
        for (int r = 0; r < frame.height; ++r) {
            const uint8_t* src = frame.bits.data() + size_t(r) * size_t(frame.Stride());
            uint32_t* dst = reinterpret_cast<uint32_t*>(m_frame.Row(r));
            for (int c = 0; c < frame.width; ++c)
                dst[c] = palette[src[c]];
        }
        if (keyed)
            m_dc.BlitKeyed(x, y, m_frame.View(), Pixel32ToColor(keyPixel));
        else
            m_dc.Blit(x, y, m_frame.View());
    }

private:
    CDrawDevice& m_dc;
    CDIBSection m_frame;
};

} // namespace

void CGifDecoder::DrawFrame(CDrawDevice& dc, int x, int y, int index, const SGifDrawOptions& options)
{
    CDeviceSurface surface(dc);
    // m_draw carries the saved background and last disposal from one call to the next.
    DrawOn(surface, m_draw, x, y, index, options);
}

} // namespace qlx
