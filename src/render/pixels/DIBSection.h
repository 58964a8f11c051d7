#pragma once
// The 32-bit image buffer of the renderer: rows stored bottom-up, 4 bytes per pixel in the order
// blue, green, red, x, stride exactly 4 x width. Transitions, effects, button compositing and
// anti-aliased text work on it directly through Pixels().
//
// Device operations come in two forms: over plain pixel views (a top-down RGB32 image such as a
// QImage, or any other 32-bit buffer), which is what the pixel engines and the tests use, and over
// the platform's CDrawDevice (DIBSectionDevice.cpp), which is what the paint code uses.

#include "platform/DrawDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qlx {

class CDrawDevice;

// The 40-byte bitmap-information header that describes the buffer to the display side.
struct SBitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;        // positive: rows are stored bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 32;
    uint32_t compression = 0;  // uncompressed
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;

    // Little-endian bytes as the header is laid out in memory.
    std::array<uint8_t, 40> Bytes() const;
};

class CDIBSection {
public:
    // An 8 x 8 zeroed buffer that counts as empty until it is re-created.
    CDIBSection();

    // Re-creates the buffer at width x height, all bytes zero. False (and the buffer left empty)
    // when a size is negative or the memory cannot be had.
    bool Create(int width, int height);

    bool IsEmpty() const { return m_empty; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint8_t* Pixels() { return m_pixels.data(); }
    const uint8_t* Pixels() const { return m_pixels.data(); }
    size_t ByteSize() const { return size_t(m_width) * size_t(m_height) * 4; }
    size_t Stride() const { return size_t(m_width) * 4; }
    // Stored row i (row 0 is the bottom row of the picture).
    uint8_t* Row(int i) { return m_pixels.data() + size_t(i) * Stride(); }
    const uint8_t* Row(int i) const { return m_pixels.data() + size_t(i) * Stride(); }
    const SBitmapInfoHeader& Header() const { return m_header; }

    // The buffer as a picture for the drawing device, or as a writable view.
    SBitmapView View() const;
    SMutableBitmapView MutableView();

    // Copies the whole buffer 1:1 with its top-left corner at (x, y) of the target; nothing when
    // empty. The target's fourth byte is set to 255 (opaque RGB32).
    void Draw(const SMutableBitmapView& target, int x, int y) const;
    // The whole buffer scaled into (x, y, width, height), each pixel taking the picture pixel under
    // its centre; nothing when empty.
    void StretchDraw(const SMutableBitmapView& target, int x, int y, int width, int height) const;
    // Re-creates the buffer at width x height and copies that area of the source into it; pixels
    // outside the source stay zero. The fourth byte of captured pixels is 0.
    bool CaptureFromDC(const SBitmapView& source, int x, int y, int width, int height);
    // Reads a whole device-dependent picture; false at once when the device cannot hand out its
    // bits.
    bool FromBitmap(const SBitmapView& bitmap, bool deviceCanTransferBits);
    // Re-creates the buffer from an RGB image (top-down R, G, B rows without padding), upright,
    // fourth byte 255.
    bool FromRGB(const uint8_t* rgb, int width, int height);

    // this = first x (255 - factor) / 256 + second x factor / 256 per colour byte, over the area
    // the three buffers share; the fourth byte is left alone.
    void Blend(const CDIBSection& first, const CDIBSection& second, int factor);

    // Alpha mode of bitmap buttons: the RGB image holds four quadrants (states 0, 1, 2 and the
    // opacity masks in the red, green and blue bytes); the state picture is mixed with what the
    // device shows at (x, y). False when nothing was drawn.
    static bool CompositeStateImage(const SMutableBitmapView& device, int x, int y, const uint8_t* rgb,
                                    int width, int height, int state);

    // The same operations against the platform's drawing device (page coordinates).
    void Draw(CDrawDevice& dc, int x, int y) const;
    void StretchDraw(CDrawDevice& dc, int x, int y, int width, int height) const;
    bool CaptureFromDC(const CDrawDevice& dc, int x, int y, int width, int height);
    static bool CompositeStateImage(CDrawDevice& dc, int x, int y, const uint8_t* rgb, int width, int height,
                                    int state);

private:
    // Mixes the state picture into a buffer that holds the captured background.
    static void MixState(CDIBSection& buffer, const uint8_t* rgb, int width, int halfW, int halfH, int state);

    std::vector<uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    bool m_empty = true;
    SBitmapInfoHeader m_header;
};

} // namespace qlx
