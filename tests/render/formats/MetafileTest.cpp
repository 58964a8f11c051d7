#include "render/formats/MetafilePlayer.h"

#include "render/objects/ObjectDrawers.h"

#include "support/EmfWriter.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::CEmfWriter;
using test::Px;

constexpr TColor kBack = 0x123456, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
constexpr uint32_t kStock = 0x80000000u;

QImage Play(const std::vector<uint8_t>& emf, SRect dest = {0, 0, 40, 40}, bool* played = nullptr)
{
    QImage image = test::Canvas(40, 40, kBack);
    CDrawDevice dc(image);
    const bool ok = CMetafilePlayer::Play(dc, emf, dest);
    if (played)
        *played = ok;
    return image;
}

CEmfWriter RedBrushBluePen()
{
    CEmfWriter w;
    w.Pen(1, 0, 1, kBlue).Brush(2, 0, kRed).Select(1).Select(2);
    return w;
}

TEST(Metafile, HeaderIsReadAndRequired)
{
    const std::vector<uint8_t> emf = CEmfWriter(40, 20).Bytes();
    const auto header = CMetafilePlayer::ReadHeader(emf);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame, (SRect{0, 0, 400, 200}));
    EXPECT_EQ(header->devicePixels, (SSize{1000, 1000}));
    EXPECT_EQ(header->handles, 16);
    std::vector<uint8_t> bad = emf;
    bad[40] = 'X';   // signature
    bool played = true;
    Play(bad, {0, 0, 40, 40}, &played);
    EXPECT_FALSE(played);
    EXPECT_FALSE(CMetafilePlayer::ReadHeader(std::span(emf.data(), 80)));
}

TEST(Metafile, RectanglesEllipsesAndStockObjects)
{
    CEmfWriter w = RedBrushBluePen();
    w.Box(43, 5, 5, 15, 15);                                // rectangle
    w.Select(kStock | 8).Select(kStock | 4);                // null pen, black brush
    w.Box(42, 20, 20, 36, 36);                              // ellipse
    const QImage image = Play(w.Bytes());
    EXPECT_EQ(Px(image, 5, 5), kBlue);
    EXPECT_EQ(Px(image, 14, 10), kBlue);
    EXPECT_EQ(Px(image, 10, 10), kRed);
    EXPECT_EQ(Px(image, 15, 10), kBack);                    // right edge excluded
    EXPECT_EQ(Px(image, 28, 28), 0u);
    EXPECT_EQ(Px(image, 21, 21), kBack);                    // corner outside the ellipse
}

TEST(Metafile, PolygonsPolylinesAndBeziersInBothPointSizes)
{
    for (bool small : {false, true}) {
        CEmfWriter w = RedBrushBluePen();
        w.Points(small ? 86 : 3, {{2, 2}, {18, 2}, {2, 18}}, small);
        w.Points(small ? 87 : 4, {{20, 30}, {35, 30}}, small);
        w.Points(small ? 85 : 2, {{20, 5}, {25, 5}, {30, 5}, {35, 5}}, small);   // a straight Bezier
        const QImage image = Play(w.Bytes());
        EXPECT_EQ(Px(image, 5, 5), kRed) << small;
        EXPECT_EQ(Px(image, 16, 16), kBack) << small;
        EXPECT_EQ(Px(image, 20, 30), kBlue) << small;
        EXPECT_EQ(Px(image, 34, 30), kBlue) << small;
        EXPECT_EQ(Px(image, 35, 30), kBack) << small;      // end pixel excluded
        EXPECT_EQ(Px(image, 27, 5), kBlue) << small;
    }
}

TEST(Metafile, ArcsChordsAndPies)
{
    // The box (0,0)-(40,40); from the ray to the right round to the ray upwards, counter-clockwise.
    CEmfWriter w = RedBrushBluePen();
    w.Record(47, {0, 0, 40, 40, 40, 20, 20, 0});   // pie: the upper right quarter
    const QImage pie = Play(w.Bytes());
    EXPECT_EQ(Px(pie, 28, 12), kRed);
    EXPECT_EQ(Px(pie, 12, 12), kBack);
    EXPECT_EQ(Px(pie, 28, 28), kBack);

    CEmfWriter c = RedBrushBluePen();
    c.Record(57, {2});                             // clockwise: the other three quarters
    c.Record(46, {0, 0, 40, 40, 40, 20, 20, 0});   // chord
    const QImage chord = Play(c.Bytes());
    EXPECT_EQ(Px(chord, 12, 28), kRed);
    EXPECT_EQ(Px(chord, 34, 6), kBack);

    CEmfWriter a = RedBrushBluePen();
    a.Record(45, {0, 0, 40, 40, 40, 20, 20, 0});   // arc: outline only
    const QImage arc = Play(a.Bytes());
    EXPECT_EQ(Px(arc, 28, 12), kBack);
    EXPECT_EQ(Px(arc, 34, 6), kBlue);              // on the circle at 45 degrees
}

TEST(Metafile, PathsAreFilledAndStroked)
{
    CEmfWriter w = RedBrushBluePen();
    w.Record(59, {});                                        // begin path
    w.MoveTo(2, 2).LineTo(30, 2).LineTo(2, 30);
    w.Record(61, {});                                        // close figure
    w.Record(60, {});                                        // end path
    w.Record(62, {0, 0, 0, 0});                              // fill path
    w.Record(59, {}).MoveTo(5, 35).LineTo(35, 35).Record(60, {}).Record(64, {0, 0, 0, 0});   // stroke path
    const QImage image = Play(w.Bytes());
    EXPECT_EQ(Px(image, 6, 6), kRed);
    EXPECT_EQ(Px(image, 25, 25), kBack);
    EXPECT_EQ(Px(image, 20, 35), kBlue);
    EXPECT_EQ(Px(image, 20, 2), kRed);   // a filled path is not outlined
}

TEST(Metafile, WorldTransformAndMapModeScaleTheDrawing)
{
    CEmfWriter w = RedBrushBluePen();
    w.Select(kStock | 8);
    w.Transform(2, 0, 0, 2, 5, 5).Box(43, 0, 0, 5, 5);      // becomes (5,5)-(15,15)
    const QImage image = Play(w.Bytes());
    EXPECT_EQ(Px(image, 6, 6), kRed);
    EXPECT_EQ(Px(image, 13, 13), kRed);    // without a pen the fill stops a pixel short, as it did
    EXPECT_EQ(Px(image, 15, 15), kBack);
    EXPECT_EQ(Px(image, 4, 4), kBack);

    CEmfWriter m = RedBrushBluePen();
    m.Select(kStock | 8);
    m.Record(17, {8});                                      // anisotropic
    m.Record(9, {100, 100}).Record(11, {10, 10});           // window extent 100, viewport 10
    m.Record(12, {20, 20});                                 // viewport origin
    m.Box(43, 0, 0, 100, 50);                               // becomes (20,20)-(30,25)
    const QImage scaled = Play(m.Bytes());
    EXPECT_EQ(Px(scaled, 22, 22), kRed);
    EXPECT_EQ(Px(scaled, 22, 26), kBack);
    EXPECT_EQ(Px(scaled, 31, 22), kBack);
}

TEST(Metafile, ClippingWithSaveAndRestore)
{
    CEmfWriter w = RedBrushBluePen();
    w.Select(kStock | 8);
    w.Record(33, {});                                       // save
    w.Box(30, 0, 0, 10, 40);                                // intersect clip
    w.Box(43, 0, 0, 40, 20);
    w.Record(34, {CEmfWriter::I(-1)});                      // restore: no clip
    w.Brush(3, 0, kGreen).Select(3);
    w.Box(29, 0, 20, 10, 40);                               // exclude clip
    w.Box(43, 0, 20, 40, 40);
    const QImage image = Play(w.Bytes());
    EXPECT_EQ(Px(image, 5, 5), kRed);
    EXPECT_EQ(Px(image, 20, 5), kBack);
    EXPECT_EQ(Px(image, 5, 30), kBack);
    EXPECT_EQ(Px(image, 20, 30), kGreen);
}

TEST(Metafile, StretchedBitmapsAndMirroredDestinations)
{
    // A 2 x 2 bitmap: red, green on top; blue, white below.
    CEmfWriter w;
    w.StretchDib(0, 0, 20, 20, 2, 2, {kRed, kGreen, kBlue, 0xFFFFFF});
    const std::vector<uint8_t> emf = w.Bytes();
    const QImage image = Play(emf);
    EXPECT_EQ(Px(image, 5, 5), kRed);
    EXPECT_EQ(Px(image, 15, 5), kGreen);
    EXPECT_EQ(Px(image, 5, 15), kBlue);
    EXPECT_EQ(Px(image, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(Px(image, 25, 5), kBack);

    // Flip values of a Metafile object: 1 vertical, 2 horizontal, 3 both.
    const struct {
        int flip;
        SPoint red;
    } flips[] = {{0, {2, 2}}, {1, {2, 37}}, {2, {37, 2}}, {3, {37, 37}}};
    for (const auto& f : flips) {
        CPageObject o;
        o.kind = kKindMetafile;
        o.rect = {0, 0, 40, 40};
        o.countValue = f.flip;
        o.metafile.emplace();
        o.metafile->bits = emf;
        const QImage shown = test::DrawOne(o, 40, 40, kBack);
        EXPECT_EQ(Px(shown, f.red.x, f.red.y), kRed) << f.flip;
    }
}

TEST(Metafile, TextIsDrawnAtItsReferencePoint)
{
    CEmfWriter w;
    std::vector<uint32_t> font = {1, CEmfWriter::I(-16), 0, 0, 0, 700, 0};
    font.resize(1 + 5 + 2 + 16, 0);   // the face name: "Arial" as UTF-16
    const std::u16string face = u"Arial";
    for (size_t i = 0; i < face.size(); ++i)
        font[8 + i / 2] |= uint32_t(face[i]) << (16 * (i % 2));
    w.Record(82, font).Select(1);
    w.Record(24, {kBlue});                                  // text colour
    w.Record(18, {1});                                      // transparent background
    w.TextW(20, 10, u"Hi");
    const QImage image = Play(w.Bytes());
    int blue = 0, left = 40;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (Px(image, x, y) == kBlue) {
                ++blue;
                left = std::min(left, x);
            }
    EXPECT_GT(blue, 10);
    EXPECT_GE(left, 20);
}

TEST(Metafile, CoordinatesFarBeyondTheDeviceAreCutNearIt)
{
    CEmfWriter w = RedBrushBluePen();
    w.Box(42, -5000000, -5000000, 5000000, 5000000);   // an ellipse around everything, filled red
    w.MoveTo(-10000000, 20).LineTo(10000000, 20);
    w.Points(3, {{-9000000, 30}, {9000000, 30}, {0, 9000000}}, false);
    w.StretchDib(-(1 << 21), 0, 1 << 22, 10, 2, 2, {kRed, kGreen, kBlue, 0xFFFFFF});
    const QImage image = Play(w.Bytes());
    EXPECT_EQ(Px(image, 0, 20), kBlue);
    EXPECT_EQ(Px(image, 39, 20), kBlue);
    EXPECT_EQ(Px(image, 20, 35), kRed);
    EXPECT_EQ(Px(image, 5, 2), kGreen);    // the right half of the source starts at x = 0
    EXPECT_EQ(Px(image, 5, 7), 0xFFFFFFu);
    EXPECT_EQ(Px(image, 20, 15), kRed);    // inside the huge ellipse
}

// Values at the ends of the 32-bit range: the segment count of an ellipse whose perimeter no int
// holds, and the rows of a bottom-up bitmap counted from a source origin near the bottom of the
// range. Neither may overflow; the ellipse still fills the middle, the bitmap copies nothing.
TEST(Metafile, FullRangeValuesNeitherOverflowNorDrawWrongly)
{
    CEmfWriter ellipse = RedBrushBluePen();
    ellipse.Box(42, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(Px(Play(ellipse.Bytes()), 20, 20), kRed);

    CEmfWriter bitmap;
    bitmap.StretchDib(0, 0, 20, 20, 2, 2, {kRed, kGreen, kBlue, 0xFFFFFF}, std::array{0, -2147483646, 2, 2});
    EXPECT_EQ(Px(Play(bitmap.Bytes()), 5, 5), kBack);
}

TEST(Metafile, UnknownAndDamagedRecordsAreSkippedOrEndThePicture)
{
    CEmfWriter w = RedBrushBluePen();
    w.Raw(120, {1, 2, 3, 4, 5, 6, 7, 8});                  // a record type nobody knows
    w.Record(3, {0, 0, 0, 0, 0xFFFFFFFFu, 1, 1});          // a polygon claiming 4 billion points
    w.Record(37, {});                                      // too short to hold its handle
    w.Box(43, 5, 5, 15, 15);
    const std::vector<uint8_t> emf = w.Bytes();
    EXPECT_EQ(Px(Play(emf), 10, 10), kRed);

    // Cut anywhere, the data draws what it still holds and never more.
    for (size_t cut = 0; cut < emf.size(); cut += 3) {
        std::vector<uint8_t> part(emf.begin(), emf.begin() + std::ptrdiff_t(cut));
        Play(part);
    }
    // A record size beyond the data ends the picture before it.
    std::vector<uint8_t> bad = emf;
    const size_t firstAfterHeader = 88;
    bad[firstAfterHeader + 4] = 0xF0;
    bad[firstAfterHeader + 5] = 0xFF;
    EXPECT_EQ(Px(Play(bad), 10, 10), kBack);
}

} // namespace
} // namespace qlx
