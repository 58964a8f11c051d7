/*
 * Colours pass between two layouts here: a 32-bit QImage, which Canvas makes and Px reads, and a
 * CPicture, whose bytes run red, green, blue from the top row down with no padding between rows.
 * DrawOne sends an object through the compositor onto such a canvas, and Bmp24 turns a picture
 * into the bytes of a bitmap file. Coordinates are not checked, so callers keep them inside the
 * image.
 */
#pragma once
// Small fixtures shared by the renderer tests: canvases, pixels, pictures and objects.

#include "model/PageManager.h"
#include "platform/DrawDevice.h"
#include "render/page/Compositor.h"
#include "support/DrawingCompositor.h"

#include <QImage>

#include <memory>

namespace qlx::test {

inline QImage Canvas(int w, int h, TColor fill = 0xFFFFFF)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(ColorRed(fill), ColorGreen(fill), ColorBlue(fill)));
    return image;
}

inline TColor Px(const QImage& image, int x, int y)
{
    // Reads the pixel as one 32-bit word, so the image must have a 32-bit format, as those from
    // Canvas do.
    return Pixel32ToColor(reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x]);
}

inline CPicture Solid(int w, int h, TColor c)
{
    CPicture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i)
        p.rgb.insert(p.rgb.end(), {uint8_t(ColorRed(c)), uint8_t(ColorGreen(c)), uint8_t(ColorBlue(c))});
    return p;
}

inline void SetPixel(CPicture& p, int x, int y, TColor c)
{
    // In a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    uint8_t* d = &p.rgb[(size_t(y) * p.width + x) * 3];
    d[0] = uint8_t(ColorRed(c));
    d[1] = uint8_t(ColorGreen(c));
    d[2] = uint8_t(ColorBlue(c));
}

inline TColor PixelOf(const CPicture& p, int x, int y)
{
    const uint8_t* d = &p.rgb[(size_t(y) * p.width + x) * 3];
    return MakeColor(d[0], d[1], d[2]);
}

inline CPageObject& Add(CPage& page, int kind, SRect rect)
{
    return page.AddObject(kind, {}, rect);
}

// Draws one object through the kind table onto a fresh canvas.
inline QImage DrawOne(CPageObject& o, int w = 40, int h = 40, TColor background = 0x123456)
{
    QImage image = Canvas(w, h, background);
    CDrawDevice dc(image);
    CDrawingCompositor compositor;
    SDrawContext context{dc, compositor, nullptr, false};
    compositor.DrawObject(context, o);
    return image;
}

} // namespace qlx::test

namespace qlx::test {

// A Windows bitmap file of the picture: 24 bits per pixel, bottom-up unless asked otherwise.
inline std::vector<uint8_t> Bmp24(const CPicture& p, bool topDown = false)
{
    // Bitmap rows are padded to a multiple of four bytes: a width of 3 gives (9 + 3) & ~3 = 12.
    const int stride = (p.width * 3 + 3) & ~3;
    const uint32_t pixels = uint32_t(stride * p.height);
    std::vector<uint8_t> out(54 + pixels, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out[at + k] = uint8_t(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(p.width));
    // A negative height marks the rows as stored top first.
    put32(22, uint32_t(topDown ? -p.height : p.height));
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < p.height; ++y) {
        const int row = topDown ? y : p.height - 1 - y;
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* s = &p.rgb[(size_t(y) * p.width + x) * 3];
            uint8_t* d = &out[54 + size_t(row) * stride + size_t(x) * 3];
            // The file keeps blue first, the picture red first.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return out;
}

} // namespace qlx::test
