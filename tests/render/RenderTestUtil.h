/*
 * Builds small inputs for the renderer and reads pixels back as TColor, so that tests compare
 * colours and not bytes. A typical path goes from Add through DrawOne, which draws on a new
 * canvas, to Px on the returned image.
 */
#pragma once
// Small fixtures shared by the renderer tests: canvases, pixels, pictures and objects.

#include "model/PageManager.h"
#include "render/Compositor.h"
#include "platform/DrawDevice.h"

#include <QImage>

#include <memory>

namespace qlx::test {

// RGB32 stores one 32-bit word per pixel, which the cast in Px depends on.
inline QImage Canvas(int w, int h, TColor fill = 0xFFFFFF)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(ColorRed(fill), ColorGreen(fill), ColorBlue(fill)));
    return image;
}

inline TColor Px(const QImage& image, int x, int y)
{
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

// The offset is (y * width + x) * 3: in a picture 10 wide, (2, 1) starts at byte 36. Coordinates
// are not checked and must lie inside the picture.
inline void SetPixel(CPicture& p, int x, int y, TColor c)
{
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
    auto o = std::make_unique<CPageObject>();
    o->kind = kind;
    o->rect = rect;
    return page.AddObject(std::move(o));
}

// Draws one object through the kind table onto a fresh canvas.
inline QImage DrawOne(CPageObject& o, int w = 40, int h = 40, TColor background = 0x123456)
{
    QImage image = Canvas(w, h, background);
    CDrawDevice dc(image);
    CCompositor compositor;
    SDrawContext context{dc, compositor, nullptr, false};
    compositor.DrawObject(context, o);
    return image;
}

} // namespace qlx::test
