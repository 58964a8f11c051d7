// Whole pages composed and compared with reference pictures stored beside this test (in
// screenshots/). A page that differs is written next to its reference as NAME.actual.png; after an
// intended change, tests/render/page/update-screenshots writes the references again. The scenes hold no
// text: fonts differ from one machine to the next, so text is checked by measured boxes elsewhere.

#include "render/page/Compositor.h"

#include "support/DrawingCompositor.h"
#include "support/EmfWriter.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace qlx {
namespace {

using test::Add;
using test::Solid;

// Size of the scenes and of their references. A change here makes the stored pictures count as
// having another size until they are written again.
constexpr int kW = 240, kH = 160;

void Frames(CPageManager& pm, SComposeOptions&)
{
    // Compose adds one page before it calls a scene, so front() is valid here and in the other
    // scenes.
    CPage& page = *pm.pages.front();
    page.backgroundColour = 0xD8D8D8;
    const struct {
        int kind, style;
        SRect rect;
        TColor fill;
    } shapes[] = {
        {kKindRectangle, 1, {10, 10, 70, 50}, 0xC0C0C0},  {kKindRectangle, 2, {90, 10, 150, 50}, 0xFFFFFF},
        {kKindRectangle, 0, {170, 10, 230, 50}, 0xE0F0FF}, {kKindCircle, 1, {10, 64, 70, 124}, 0xC0C0C0},
        {kKindCircle, 2, {90, 64, 150, 124}, 0x80C0FF},    {kKindCircle, 0, {170, 64, 230, 124}, 0x40A040},
    };
    // The outline colour is the same for the six shapes, so they differ by kind, style and fill
    // alone.
    for (const auto& s : shapes) {
        CPageObject& o = Add(page, s.kind, s.rect);
        o.styleValue = s.style;
        o.colour1 = s.fill;
        o.colour2 = 0x804000;
    }
    CPageObject& star = Add(page, kKindPolygon, {10, 130, 60, 158});
    star.styleValue = 1;
    star.colour1 = 0x40A0F0;
    // Ten points, outer and inner in turn. They span 0 to 50 and 0 to 28, which is the width and
    // height of the star's rectangle, not its place on the page.
    star.vertices = {{25, 0}, {31, 10}, {50, 10}, {35, 17}, {41, 28}, {25, 21}, {9, 28}, {15, 17}, {0, 10}, {19, 10}};
    CPageObject& rising = Add(page, kKindLine, {70, 130, 231, 158});
    // Both lines have the same rectangle and differ only in countValue and colour, so swapped
    // diagonals would change the picture.
    rising.countValue = 1;
    rising.colour1 = 0x2040A0;
    CPageObject& falling = Add(page, kKindLine, {70, 130, 231, 158});
    falling.colour1 = 0xA04020;
}

void Pictures(CPageManager& pm, SComposeOptions&)
{
    CPage& page = *pm.pages.front();
    // The dark bar is added first and runs below the next two pictures, so that their see-through
    // parts have something to show.
    Add(page, kKindRectangle, {0, 20, 120, 30}).colour1 = 0x202020;
    CPageObject& glass = Add(page, kKindBitmap, {10, 5, 60, 45});
    glass.pictures[0] = Solid(50, 40, 0xFF8000);
    glass.opacityMode = true;
    glass.opacity = 0.5;
    CPageObject& checker = Add(page, kKindBitmap, {70, 5, 110, 45});
    checker.pictures[0] = Solid(40, 40, 0x0000C0);
    // The mask is much smaller than the 40 x 40 picture, so the scene also covers its repetition.
    // With the opacity at 1.0 the mask alone decides what shows through.
    CPicture mask = Solid(4, 4, 0xFFFFFF);
    for (int i = 0; i < 4; ++i)
        test::SetPixel(mask, i, i, 0);
    checker.pictures[2] = mask;
    checker.opacityMode = true;
    checker.opacity = 1.0;
    CPicture keyed = Solid(30, 30, 0x00FF00);
    // Leaves a green margin of 5 pixels around a 20 x 20 square. The same green is set as colour1
    // below, as the key.
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x)
            test::SetPixel(keyed, x, y, 0x8000FF);
    CPageObject& key = Add(page, kKindBitmap, {120, 10, 150, 40});
    key.pictures[0] = keyed;
    key.flag1 = true;
    key.colour1 = 0x00FF00;
    CPageObject& panned = Add(page, kKindBitmap, {160, 5, 210, 45});
    CPicture wide = Solid(80, 60, 0x30A0A0);
    // A black last column marks the right edge. Moved by -30, column 79 lands on 49, the last
    // column of the 50 wide frame, so a shift by one pixel or an unwanted scaling shows.
    for (int y = 0; y < 60; ++y)
        test::SetPixel(wide, 79, y, 0);
    panned.pictures[0] = wide;
    panned.fitToFrame = false;
    panned.pictureOrigin = {-30, 0};
    panned.frameBackground = true;
    CPageObject& button = Add(page, kKindBitmapButton, {10, 80, 60, 120});
    button.pictures[0] = Solid(30, 20, 0x00A0FF);
    button.kindValues[0] = 1;
    button.mouseState = 2;
    CPageObject& grid = Add(page, kKindMatrix, {80, 80, 200, 140});
    grid.styleValue = 4;
    grid.countValue = 2;
    grid.value3 = 1;
    grid.pictures[0] = Solid(30, 30, 0xE0E0E0);
    grid.pictures[1] = Solid(30, 30, 0x2060F0);
    grid.pictures[2] = Solid(30, 30, 0xF06020);
    // Eight entries for 4 x 2 cells. The last one, 9, goes beyond the three pictures set above, so
    // the scene also covers an index without a picture.
    grid.matrixCells = {1, 2, 3, 1, 3, 2, 1, 9};
}

void Layers(CPageManager& pm, SComposeOptions& options)
{
    CPage& page = *pm.pages.front();
    CPicture tile = Solid(16, 16, 0xF0E8D8);
    // The diagonal leaves the tile at its top-right corner and goes on in the neighbouring tiles,
    // so it forms unbroken lines across the page and a wrong tile step would break them.
    for (int i = 0; i < 16; ++i)
        test::SetPixel(tile, i, 15 - i, 0xC0B090);
    page.hasPicture = true;
    page.tilePicture = true;
    page.picture = tile;
    Add(*pm.masterPage, kKindRectangle, {0, 140, kW, kH}).colour1 = 0x5A3A1E;
    CPageObject& source = Add(page, kKindCircle, {10, 10, 50, 50});
    source.name = "Src";
    source.styleValue = 1;
    source.colour1 = 0x60C0F0;
    // Starts as 1 x 1 and is drawn with the source's size. The page name in its text must match
    // the one that Compose gives to AddPage.
    CPageObject& link = Add(page, kKindCircle, {60, 10, 61, 11});
    link.linked = true;
    link.text = "Page 1::Src";
    test::CEmfWriter emf(40, 40);
    // Pen 1 and brush 2 are made before they are selected, and the figures after that use them.
    // The triangle and the box moved 20 to the right are uneven in both directions, so a flip
    // cannot pass unseen.
    emf.Pen(1, 0, 2, 0x204080).Brush(2, 0, 0x80E0FF).Select(1).Select(2);
    emf.Points(3, {{0, 0}, {39, 20}, {0, 39}}, false);
    emf.Transform(1, 0, 0, 1, 20, 0).Box(42, 0, 0, 18, 18);
    for (int flip = 0; flip < 3; ++flip) {
        // The three copies start at x = 110, 154 and 198, and the last one ends at 238, just
        // inside the 240 wide page.
        CPageObject& m = Add(page, kKindMetafile, SRect::FromSize(110 + flip * 44, 10, 40, 40));
        m.countValue = flip;
        m.metafile.emplace();
        m.metafile->bits = emf.Bytes();
    }
    CPageObject& over = Add(*pm.masterLayer, kKindRectangle, {20, 60, 220, 120});
    over.styleValue = 2;
    over.colour1 = 0xFFFFFF;
    options.windowFrame = true;
}

QImage Compose(const std::function<void(CPageManager&, SComposeOptions&)>& build)
{
    CPageManager pm;
    pm.AddPage("Page 1");
    SComposeOptions options;
    options.pageWidth = kW;
    options.pageHeight = kH;
    // Runs after the page and its size are set, so a scene can rely on both and still change the
    // options.
    build(pm, options);
    QImage image = test::Canvas(kW, kH, 0);
    CDrawDevice dc(image);
    CDrawingCompositor compositor;
    compositor.ComposePage(dc, pm, options, {0, 0, kW, kH});
    return image;
}

TEST(Screenshot, PagesLookAsTheirReferences)
{
    const struct {
        const char* name;
        std::function<void(CPageManager&, SComposeOptions&)> build;
    } scenes[] = {{"frames", Frames}, {"pictures", Pictures}, {"layers", Layers}};
    const std::string folder = QLX_SCREENSHOT_DIR;
    // Only the presence of the variable counts, not its value. In this mode the references are
    // written and nothing is compared.
    const bool update = std::getenv("QLX_UPDATE_SCREENSHOTS") != nullptr;
    for (const auto& scene : scenes) {
        const QImage actual = Compose(scene.build);
        const std::string reference = folder + "/" + scene.name + ".png";
        const std::string written = folder + "/" + scene.name + ".actual.png";
        if (update) {
            ASSERT_TRUE(actual.save(QString::fromStdString(reference))) << reference;
            continue;
        }
        // A missing file loads as a null image with size 0 x 0, so it fails the size check below
        // and differing stays -1.
        const QImage expected = QImage(QString::fromStdString(reference)).convertToFormat(QImage::Format_RGB32);
        int differing = -1;
        if (expected.size() == actual.size()) {
            differing = 0;
            // Counts pixels that differ in colour; the mask drops the fourth byte, which carries
            // none.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    differing += (expected.pixel(x, y) & 0xFFFFFF) != (actual.pixel(x, y) & 0xFFFFFF);
        }
        // True for -1 as well, so the picture is also written when there is no reference to
        // compare it with.
        if (differing != 0)
            actual.save(QString::fromStdString(written));
        EXPECT_EQ(differing, 0) << scene.name << ": compare " << written << " with " << reference
                                << " (-1: the reference is missing or of another size)";
    }
}

} // namespace
} // namespace qlx
