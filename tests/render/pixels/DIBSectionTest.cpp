#include "render/pixels/DIBSection.h"

#include "support/Surface.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::CSurface;

// Pixel (x, y), y = 0 at the top of the picture.
uint32_t Pixel(const CDIBSection& d, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(d.Row(d.Height() - 1 - y))[x];
}

void Fill(CDIBSection& d, uint32_t value)
{
    auto* p = reinterpret_cast<uint32_t*>(d.Pixels());
    std::fill(p, p + d.Width() * d.Height(), value);
}

TEST(DIBSection, LifecycleAndHeader)
{
    CDIBSection d;
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.Width(), 8);
    ASSERT_TRUE(d.Create(5, 3));
    EXPECT_FALSE(d.IsEmpty());
    EXPECT_EQ(d.ByteSize(), 5u * 3u * 4u);
    EXPECT_EQ(d.Header().Bytes()[0], 40);
    EXPECT_EQ(d.Header().width, 5);
    EXPECT_EQ(d.Header().height, 3);   // positive: bottom-up
    EXPECT_EQ(d.Header().bitCount, 32);
    EXPECT_EQ(d.Header().planes, 1);
    for (size_t i = 0; i < d.ByteSize(); ++i)
        ASSERT_EQ(d.Pixels()[i], 0);
    EXPECT_FALSE(d.Create(-1, 4));
    EXPECT_TRUE(d.IsEmpty());
}

TEST(DIBSection, FromRGBKeepsThePictureUpright)
{
    // 2 x 2: top row red, green; bottom row blue, white.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    CDIBSection d;
    ASSERT_TRUE(d.FromRGB(rgb, 2, 2));
    const uint8_t* bottom = d.Row(0);
    EXPECT_EQ(bottom[0], 255);   // blue byte of the blue pixel
    EXPECT_EQ(bottom[2], 0);
    EXPECT_EQ(bottom[3], 255);   // fourth byte of converted pixels
    EXPECT_EQ(Pixel(d, 0, 0), 0xFFFF0000u);   // red at the top-left
    EXPECT_EQ(Pixel(d, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(d, 1, 1), 0xFFFFFFFFu);
}

TEST(DIBSection, DrawCopiesClippedAndEmptyDrawsNothing)
{
    CDIBSection d;
    CSurface s(4, 3, 0x11);
    d.Draw(s.View(), 0, 0);
    d.StretchDraw(s.View(), 0, 0, 4, 3);
    EXPECT_EQ(s.px, std::vector<uint32_t>(12, 0x11));

    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(d.FromRGB(rgb, 2, 2));
    d.Draw(s.View(), 3, -1);   // only the bottom-left pixel lands, at (3, 0)
    EXPECT_EQ(s.at(3, 0), 0xFF070809u);
    EXPECT_EQ(s.at(2, 0), 0x11u);
    EXPECT_EQ(s.at(3, 1), 0x11u);

    // The same into a bottom-up target.
    CDIBSection target;
    ASSERT_TRUE(target.Create(3, 3));
    d.Draw(target.MutableView(), 1, 1);
    EXPECT_EQ(Pixel(target, 1, 1), 0xFF010203u);
    EXPECT_EQ(Pixel(target, 2, 2), 0xFF0A0B0Cu);
    EXPECT_EQ(Pixel(target, 0, 0), 0u);
}

TEST(DIBSection, StretchDrawPicksTheNearestPixel)
{
    const uint8_t rgb[] = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};   // 2 x 2, red bytes 1 2 / 3 4
    CDIBSection d;
    ASSERT_TRUE(d.FromRGB(rgb, 2, 2));
    CSurface s(5, 4, 0);
    d.StretchDraw(s.View(), 1, 0, 3, 4);   // columns: centres 1/3, 1, 5/3 of the 2 wide picture
    const int expected[4][5] = {{0, 1, 2, 2, 0}, {0, 1, 2, 2, 0}, {0, 3, 4, 4, 0}, {0, 3, 4, 4, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ((s.at(x, y) >> 16) & 0xFF, uint32_t(expected[y][x])) << x << "," << y;
}

TEST(DIBSection, CaptureLeavesOutsidePixelsZero)
{
    CSurface s(3, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            s.at(x, y) = 0xFF000000u | uint32_t(y * 16 + x);
    CDIBSection d;
    ASSERT_TRUE(d.CaptureFromDC(s.ConstView(), 1, -1, 3, 2));
    EXPECT_EQ(d.Width(), 3);
    EXPECT_EQ(Pixel(d, 0, 0), 0u);        // above the source
    EXPECT_EQ(Pixel(d, 0, 1), 0x01u);     // source (1, 0), fourth byte 0
    EXPECT_EQ(Pixel(d, 1, 1), 0x02u);
    EXPECT_EQ(Pixel(d, 2, 1), 0u);        // right of the source
    EXPECT_TRUE(d.FromBitmap(s.ConstView(), true));
    EXPECT_EQ(Pixel(d, 2, 1), 0x12u);
    EXPECT_FALSE(d.FromBitmap(s.ConstView(), false));
}

TEST(DIBSection, BlendMixesColourBytesOnly)
{
    CDIBSection a, b, out;
    ASSERT_TRUE(a.Create(3, 2));
    ASSERT_TRUE(b.Create(3, 2));
    ASSERT_TRUE(out.Create(3, 2));
    Fill(a, 0x11C8640Au);   // bytes 10, 100, 200, 0x11
    Fill(b, 0x22FF0001u);   // bytes 1, 0, 255, 0x22
    struct Case {
        int factor;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0x77C8640Au},     // the first picture exactly
        {1, 0x77C76309u},     // (x * 254 + y) / 256
        {255, 0x77FE0000u},   // second x 255 / 256: 1 -> 0, 255 -> 254
        {128, 0x77E23105u},
    };
    for (const Case& c : cases) {
        Fill(out, 0x77000000u);
        out.Blend(a, b, c.factor);
        EXPECT_EQ(Pixel(out, 2, 1), c.expected) << c.factor;
    }
    // A smaller second buffer limits the area; the rest of this buffer is left as it was.
    CDIBSection small;
    ASSERT_TRUE(small.Create(1, 1));
    Fill(out, 0x77000000u);
    out.Blend(a, small, 128);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(out.Row(0))[0], 0x77633104u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(out.Row(0))[1], 0x77000000u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(out.Row(1))[0], 0x77000000u);
}

TEST(DIBSection, CompositeStateImageMixesTheStateOverTheDevice)
{
    // 4 x 4 RGB image of 2 x 2 quadrants. State pictures: 0 red, 1 green, 2 blue. Masks: per
    // pixel the red, green and blue bytes are the opacities of states 0, 1, 2.
    std::vector<uint8_t> rgb(4 * 4 * 3, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgb[size_t(y * 4 + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            put(x, y, 200, 0, 0);
            put(x + 2, y, 0, 200, 0);
            put(x, y + 2, 0, 0, 200);
        }
    // Mask rows top to bottom: (255, 0, 128) (0, 255, 64) / (128, 64, 255) (64, 128, 0).
    put(2, 2, 255, 0, 128);
    put(3, 2, 0, 255, 64);
    put(2, 3, 128, 64, 255);
    put(3, 3, 64, 128, 0);
    const uint32_t ground = 0x00646464;   // 100, 100, 100
    auto mix = [](int picture, int captured, int a) { return (picture * a + captured * (255 - a)) / 256; };
    struct Case {
        int state;
        int alpha[2][2];
        int channel;   // byte of the state's colour: 2 red, 1 green, 0 blue
    };
    const Case cases[] = {{0, {{255, 0}, {128, 64}}, 2}, {1, {{0, 255}, {64, 128}}, 1}, {2, {{128, 64}, {255, 0}}, 0}};
    for (const Case& c : cases) {
        CSurface s(4, 3, ground);
        ASSERT_TRUE(CDIBSection::CompositeStateImage(s.View(), 1, 1, rgb.data(), 4, 4, c.state));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const int a = c.alpha[y][x];
                const uint32_t p = s.at(1 + x, 1 + y);
                for (int ch = 0; ch < 3; ++ch) {
                    const int expected = a == 255 ? (ch == c.channel ? 200 : 0)
                                         : a == 0 ? 100
                                                  : mix(ch == c.channel ? 200 : 0, 100, a);
                    EXPECT_EQ(int((p >> (8 * ch)) & 0xFF), expected) << "state " << c.state << " at " << x << "," << y;
                }
            }
        EXPECT_EQ(s.at(0, 0), ground);
        EXPECT_EQ(s.at(3, 2), ground);
    }
    CSurface s(4, 3, ground);
    EXPECT_FALSE(CDIBSection::CompositeStateImage(s.View(), 0, 0, nullptr, 4, 4, 0));
    EXPECT_FALSE(CDIBSection::CompositeStateImage(s.View(), 0, 0, rgb.data(), 1, 4, 0));
    EXPECT_FALSE(CDIBSection::CompositeStateImage(s.View(), 0, 0, rgb.data(), 4, 4, 3));
    EXPECT_EQ(s.px, std::vector<uint32_t>(12, ground));
}

} // namespace
} // namespace qlx
