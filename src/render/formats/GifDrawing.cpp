// Drawing GIF frames: transparency, the saved background and the disposal of the previous frame.

#include "render/formats/GifDecoder.h"

#include "render/pixels/PixelRows.h"

#include <algorithm>

namespace qlx {

namespace {

// Frames drawn straight into a 32-bit pixel view, clipped to it.
class CViewSurface final : public CGifDecoder::ISurface {
public:
    // Holds the view, while the pixels stay the caller's and must outlive the surface.
    explicit CViewSurface(const SMutableBitmapView& view) : m_view(view) {}

    void Save(CDIBSection& into, int x, int y, int width, int height) override
    {
        into.CaptureFromDC(ReadOnlyView(m_view), x, y, width, height);
    }
    void Restore(const CDIBSection& saved, int x, int y) override { saved.Draw(m_view, x, y); }
    void Fill(int x, int y, int width, int height, TColor colour) override
    {
        const SRect r = SRect::Intersect(SRect::FromSize(x, y, width, height), {0, 0, m_view.width, m_view.height});
        const uint32_t pixel = ColorToPixel32(colour);
        for (int ty = r.top; ty < r.bottom; ++ty) {
            uint32_t* row = reinterpret_cast<uint32_t*>(TopDownRow(m_view, ty));
            std::fill(row + r.left, row + r.right, pixel);
        }
    }
    void Paint(const SGifFrame& frame, int x, int y, const std::array<uint32_t, 256>& palette, bool keyed,
               uint32_t keyPixel) override
    {
        const SRect r =
            SRect::Intersect(SRect::FromSize(x, y, frame.width, frame.height), {0, 0, m_view.width, m_view.height});
        for (int ty = r.top; ty < r.bottom; ++ty) {
            // ty - y is the picture row, turned over for bottom-up storage. With a height of 10
            // and y = -3, view row 0 shows picture row 3, stored row 6.
            const uint8_t* src = frame.bits.data() + size_t(frame.height - 1 - (ty - y)) * size_t(frame.Stride());
            uint32_t* dst = reinterpret_cast<uint32_t*>(TopDownRow(m_view, ty));
            for (int tx = r.left; tx < r.right; ++tx) {
                const uint32_t colour = palette[src[tx - x]];
                // Transparency goes by colour, not index, so every index with the key's colour is
                // left out. The comparison comes before the opaque top byte is added, as palette
                // words have none.
                if (!keyed || colour != keyPixel)
                    dst[tx] = colour | 0xFF000000u;
            }
        }
    }

private:
    SMutableBitmapView m_view;
};

} // namespace

void CGifDecoder::ResetDrawing()
{
    m_draw.saved = CDIBSection();
    m_draw.lastDisposal = kGifDisposalNone;
}

bool CGifDecoder::IsTransparent(const SGifFrame& frame, const SGifDrawOptions& options) const
{
    return options.useGifTransparency ? frame.transparent : options.transparent;
}

void CGifDecoder::PaintFrame(ISurface& surface, int x, int y, const SGifFrame& frame,
                             const SGifDrawOptions& options) const
{
    // A copy, because an entry may be changed below while the original can be shared by many
    // frames.
    std::array<uint32_t, 256> palette = frame.Palette();
    uint32_t keyPixel = 0;
    if (options.useGifTransparency) {
        keyPixel = palette[frame.transparentIndex];
    } else {
        // The top byte is cleared so that the key can equal a palette word.
        keyPixel = ColorToPixel32(options.keyColour) & 0xFFFFFFu;
        // Pixels the file marks transparent take the object's key colour: they drop out when the
        // object is transparent, and otherwise show in that colour.
        if (frame.transparent)
            palette[frame.transparentIndex] = keyPixel;
    }
    surface.Paint(frame, x + frame.left, y + frame.top, palette, IsTransparent(frame, options), keyPixel);
}

// Each call depends on what the previous one left in the state, so frames are meant to be drawn in
// order, starting from 0. The order within a call matters too: background first, then the earlier
// frame's disposal, then the frame itself, then what the next call will need.
void CGifDecoder::DrawOn(ISurface& surface, SDrawState& state, int x, int y, int index,
                         const SGifDrawOptions& options) const
{
    if (m_frames.empty())
        return;
    if (index < 0 || index >= FrameCount())
        index = 0;
    const SGifFrame& frame = m_frames[size_t(index)];
    const SGifFrame& firstFrame = m_frames.front();
    const bool transparent = IsTransparent(frame, options);
    if (index == 0) {
        state.lastDisposal = kGifDisposalNone;
        // Must come before any painting, so that the copy holds the page without the animation.
        surface.Save(state.saved, x, y, firstFrame.width, firstFrame.height);
    } else if (transparent) {
        surface.Restore(state.saved, x, y);
    }
    // Only opaque frames get the fill; a transparent one has just had the saved background put
    // back, and a fill would cover it.
    if (state.lastDisposal == kGifDisposalBackground && !transparent)
        surface.Fill(x, y, frame.width, frame.height, BackgroundColour());
    if (state.lastDisposal == kGifDisposalPrevious)
        PaintFrame(surface, x, y, m_frames[size_t(std::max(0, index - 2))], options);
    PaintFrame(surface, x, y, frame, options);
    // Saved after painting, so the next transparent frame is laid over this one instead of the
    // bare page.
    if (frame.disposal == kGifDisposalKeep)
        surface.Save(state.saved, x, y, firstFrame.width, firstFrame.height);
    state.lastDisposal = frame.disposal;
}

void CGifDecoder::DrawFrame(const SMutableBitmapView& device, int x, int y, int index,
                            const SGifDrawOptions& options)
{
    // Leaves before touching the drawing state, so a missing bitmap does not disturb the sequence.
    if (!device.bits)
        return;
    CViewSurface surface(device);
    DrawOn(surface, m_draw, x, y, index, options);
}

std::vector<SGifComposedFrame> CGifDecoder::ComposeFrames(TColor backdrop, const SGifDrawOptions& options,
                                                          size_t maxPixels) const
{
    std::vector<SGifComposedFrame> out;
    const size_t pixels = size_t(m_screenWidth) * size_t(m_screenHeight);
    // Dividing the limit avoids an overflowing product, and the empty test before it avoids
    // dividing by zero. With the default limit, 4 frames may have 16777216 pixels each.
    if (m_frames.empty() || pixels == 0 || pixels > maxPixels / m_frames.size())
        return out;
    // A local state keeps composing apart from m_draw, so an animation being played is not
    // disturbed.
    SDrawState state;
    CDIBSection screen;
    if (!screen.Create(m_screenWidth, m_screenHeight))
        return out;
    const uint32_t fill = ColorToPixel32(backdrop);
    for (int i = 0; i < FrameCount(); ++i) {
        // The page beneath is painted afresh before every frame, as each tick repaints it.
        uint32_t* p = reinterpret_cast<uint32_t*>(screen.Pixels());
        std::fill(p, p + pixels, fill);
        CViewSurface surface(screen.MutableView());
        // The state runs through the whole loop: the backdrop is wiped each time, so earlier
        // frames reach later screens only through the saved area and disposal.
        DrawOn(surface, state, 0, 0, i, options);
        out.push_back({screen, m_frames[size_t(i)].delay});
    }
    return out;
}

} // namespace qlx
