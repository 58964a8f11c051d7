// The drawing-device overloads must put the same pixels on a page as the pixel-view path that the
// other tests check in detail.
#include "platform/DrawDevice.h"
#include "render/effects/EffectEngine.h"
#include "render/formats/GifDecoder.h"
#include "render/pixels/DIBSection.h"
#include "support/GifWriter.h"

#include <QImage>
#include <gtest/gtest.h>

namespace qlx {
namespace {

// Holds two images with the same start content. A test paints device through a CDrawDevice and
// view through the pixel view, so a difference afterwards comes from the drawing.
struct CPage2 {
    QImage device{40, 30, QImage::Format_RGB32}, view{40, 30, QImage::Format_RGB32};
    CPage2()
    {
        // Red grows with x and green with y, at most 39 x 6 = 234 and 29 x 8 = 232, so neither
        // overflows its byte and no two pixels are alike. Reading the ground from a wrong place
        // would show.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                device.setPixel(x, y, 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 8) << 8 | 0x40);
        // copy() makes a deep copy, so painting one image cannot reach the other.
        view = device.copy();
    }
    SMutableBitmapView View() { return {view.bits(), view.width(), view.height(), int(view.bytesPerLine()), false}; }
    // Compares the colour bytes only. A failed ASSERT leaves this helper at the first difference,
    // but the calling test goes on.
    void ExpectSame(const char* what) const
    {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(device.pixel(x, y) & 0xFFFFFF, view.pixel(x, y) & 0xFFFFFF) << what << " at " << x << "," << y;
    }
};

TEST(DeviceDrawing, MatchesThePixelViewPath)
{
    std::vector<uint8_t> rgb(6 * 4 * 3);
    // The product wraps at 256, but 29 is odd, so the 72 bytes are all different and a shifted or
    // swapped byte is noticed.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 29);
    CDIBSection picture;
    ASSERT_TRUE(picture.FromRGB(rgb.data(), 6, 4));
    {
        CPage2 page;
        CDrawDevice dc(page.device);
        // The 6 x 4 picture loses its top row and its three right columns (40 to 42), so both
        // paths have to clip.
        picture.Draw(dc, 37, -1);
        picture.Draw(page.View(), 37, -1);
        picture.StretchDraw(dc, 5, 6, 13, 9);
        picture.StretchDraw(page.View(), 5, 6, 13, 9);
        EXPECT_TRUE(CDIBSection::CompositeStateImage(dc, 20, 20, rgb.data(), 6, 4, 1));
        EXPECT_TRUE(CDIBSection::CompositeStateImage(page.View(), 20, 20, rgb.data(), 6, 4, 1));
        page.ExpectSame("buffer");
        CDIBSection fromDevice, fromView;
        ASSERT_TRUE(fromDevice.CaptureFromDC(dc, 2, 3, 9, 7));
        ASSERT_TRUE(fromView.CaptureFromDC(SBitmapView::FromImage(page.view), 2, 3, 9, 7));
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 9; ++c)
                EXPECT_EQ(reinterpret_cast<const uint32_t*>(fromDevice.Row(r))[c] & 0xFFFFFF,
                          reinterpret_cast<const uint32_t*>(fromView.Row(r))[c] & 0xFFFFFF);
    }
    {
        test::STestGif g;
        g.width = 8, g.height = 6;
        g.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        g.backgroundIndex = 1;
        test::STestGifFrame a, b;
        a.width = 8, a.height = 6, a.control = true, a.disposal = 8;
        for (int i = 0; i < 48; ++i)
            a.indices.push_back(uint8_t(i % 4));
        // A 3 x 3 patch inside the first frame; its pixels with index 3 are transparent.
        b.left = 2, b.top = 1, b.width = 3, b.height = 3, b.control = true, b.transparent = true, b.transparentIndex = 3;
        b.indices = {0, 3, 1, 3, 2, 3, 1, 1, 0};
        g.frames = {a, b};
        // One decoder for each path, loaded from the same bytes, so neither path can disturb what
        // the other's decoder holds from frame to frame.
        CGifDecoder onDevice, onView;
        ASSERT_TRUE(onDevice.Load(test::WriteGif(g)));
        ASSERT_TRUE(onView.Load(test::WriteGif(g)));
        for (const SGifDrawOptions options : {SGifDrawOptions{true, false, 0}, SGifDrawOptions{false, true, 0x0000FF}}) {
            CPage2 page;
            CDrawDevice dc(page.device);
            for (int frame = 0; frame < 2; ++frame) {
                onDevice.DrawFrame(dc, 30, 25, frame, options);
                onView.DrawFrame(page.View(), 30, 25, frame, options);
            }
            page.ExpectSame("gif");
        }
    }
    for (const int type : {0, 4}) {
        SEffectSettings s;
        s.type = type;
        s.colourMode = 1;
        s.objectWidth = 24, s.objectHeight = 20, s.maxWidth = 12, s.maxHeight = 10;
        s.colour3 = MakeColor(5, 7, 9);
        s.hoverAction = 0x0302;
        // The settings hold only a pointer to the pixels, so rgb has to outlive their use.
        s.pictureRgb = rgb.data(), s.pictureWidth = 6, s.pictureHeight = 4;
        CEffectEngine engine(3);
        ASSERT_TRUE(engine.Make(s));
        CPage2 page;
        CDrawDevice dc(page.device);
        // The rectangle is 24 x 20, the object size given above. One engine serves both paths with
        // no step in between, so the two calls must show the same state.
        engine.Draw(dc, SRect{4, 5, 28, 25});
        engine.Draw(page.View(), SRect{4, 5, 28, 25});
        page.ExpectSame(type == 0 ? "plasma" : "relief");
    }
}

} // namespace
} // namespace qlx
