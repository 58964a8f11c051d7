// Composes a 1024 x 768 page (background picture, 30 objects of the kinds that draw, master page
// and master layer objects) and compares the time with one copy of a frame of the same size, in
// the same run. Also composes a small dirty rectangle, to show that the cost follows the area.
// Prints "ratio compose_vs_copy VALUE" last; "--png FILE" also saves the composed page.

#include "render/objects/ObjectDrawers.h"
#include "render/page/Compositor.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qlx;

namespace {

constexpr int kW = 1024, kH = 768;

// The pixels are packed R, G, B rows without padding. Each byte wraps at 256, so with seed 0 the
// red at x = 300 is 44.
CPicture Gradient(int w, int h, int seed)
{
    CPicture p;
    p.width = w;
    p.height = h;
    p.rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &p.rgb[(size_t(y) * w + x) * 3];
            d[0] = uint8_t(x + seed);
            d[1] = uint8_t(y * 2 + seed);
            d[2] = uint8_t((x ^ y) + seed);
        }
    return p;
}

// The caller sets the rest of the object through the returned reference, and a colour set there
// replaces this default. Each caller is done with it before the next Add, so nothing here relies
// on it outliving another insertion.
CPageObject& Add(CPage& page, int kind, SRect r)
{
    CPageObject& o = page.AddObject(kind, {}, r);
    o.colour1 = 0x3366CC;
    return o;
}

void BuildProject(CPageManager& pm)
{
    CPage& page = pm.AddPage("Bench");
    page.hasPicture = true;
    page.picture = Gradient(kW, kH, 0);
    for (int i = 0; i < 30; ++i) {
        // Six columns by five rows: i = 29 gives x = 845 and y = 600, so the last box ends at 995
        // x 720, inside the page. That bottom row reaches past y = 700 and overlaps the master
        // page's bar.
        const int x = 20 + (i % 6) * 165, y = 20 + (i / 6) * 145;
        const SRect r{x, y, x + 150, y + 120};
        // Each case comes up three times with i ten apart, so i % 3 takes the values 0, 1 and 2
        // within a case: case 5 sees 5, 15 and 25, which give 2, 0 and 1.
        switch (i % 10) {
        case 0: Add(page, kKindRectangle, r).styleValue = i % 3; break;
        case 1: Add(page, kKindCircle, r).styleValue = 1; break;
        case 2: Add(page, kKindLine, r); break;
        case 3: {
            CPageObject& o = Add(page, kKindPolygon, r);
            o.vertices = {{0, 0}, {150, 20}, {75, 120}, {10, 90}};
            break;
        }
        case 4: {
            CPageObject& o = Add(page, kKindText, r);
            o.text = "Quillanex compose\r\nsecond line of text";
            o.kindValues[0] = (i / 10) % 2;   // every other one anti-aliased
            o.colour1 = 0;
            break;
        }
        case 5: {
            CPageObject& o = Add(page, kKindTextButton, {x, y, x + 120, y + 30});
            o.text = "Button";
            o.colour1 = 0xC0C0C0;
            o.mouseState = i % 3;
            break;
        }
        case 6: {
            CPageObject& o = Add(page, kKindParagraph, r);
            o.text = "A paragraph of several words that wraps over lines in its box and needs a bar "
                     "because there are more lines than fit into the box at this size of font.";
            o.colour1 = 0;
            break;
        }
        case 7: {
            CPageObject& o = Add(page, kKindBitmap, r);
            o.pictures[0] = Gradient(150, 120, i * 7);
            o.flag1 = true;
            o.colour1 = 0;
            break;
        }
        case 8: {
            CPageObject& o = Add(page, kKindBitmap, r);
            o.pictures[0] = Gradient(150, 120, i * 5);
            o.opacityMode = true;
            o.opacity = 0.6;
            break;
        }
        default: {
            CPageObject& o = Add(page, kKindBitmapButton, r);
            o.pictures[0] = Gradient(150, 120, i);
            break;
        }
        }
    }
    Add(*pm.masterPage, kKindRectangle, {0, 700, kW, kH}).colour1 = 0x202020;
    CPageObject& title = Add(*pm.masterLayer, kKindText, {10, 710, 400, 740});
    title.text = "Master layer caption";
    title.colour1 = 0xFFFFFF;
    Add(*pm.masterLayer, kKindRectangle, {900, 710, 1000, 750}).styleValue = 2;
}

// Averages over reps calls to get above the clock's resolution, then keeps the fastest round,
// since other work on the machine only adds time. reps must be above zero.
template <typename F>
double BestSeconds(int rounds, int reps, F&& f)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i)
            f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count() / reps);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plug-in while the application object is constructed, so this must come
    // first. The offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    CPageManager pm;
    BuildProject(pm);
    CCompositor compositor;
    RegisterDrawers(compositor);
    SComposeOptions options;
    options.pageWidth = kW;
    options.pageHeight = kH;
    QImage frame(kW, kH, QImage::Format_RGB32);
    QImage copy(kW, kH, QImage::Format_RGB32);
    frame.fill(0);

    // The frame is not cleared between calls, so each compose paints over the previous result. The
    // same rectangle goes to the device and to the compositor.
    auto compose = [&](SRect clip) {
        CDrawDevice dc(frame);
        dc.SetClipRect(clip);
        compositor.ComposePage(dc, pm, options, clip);
    };
    compose({0, 0, kW, kH});   // warm up: fonts, background cache, paragraph layout
    // Saved before the timed runs, while the frame holds exactly one full compose.
    if (argc > 2 && std::strcmp(argv[1], "--png") == 0)
        frame.save(QString::fromLocal8Bit(argv[2]));

    const double full = BestSeconds(5, 20, [&] { compose({0, 0, kW, kH}); });
    const double frameCopy = BestSeconds(5, 200, [&] {
        std::memcpy(copy.bits(), frame.constBits(), size_t(frame.sizeInBytes()));
        // Tells the compiler that memory may be read here, so it cannot drop the copy as unused
        // work.
        asm volatile("" ::: "memory");
    });
    const SRect small{400, 300, 528, 428};
    const double part = BestSeconds(5, 200, [&] { compose(small); });
    // 128 * 128 of 1024 * 768 pixels is 0.0208, about 2.08% of the page.
    const double areaShare = double(small.Width() * small.Height()) / (kW * kH);

    std::printf("full page compose   %.3f ms\n", full * 1e3);
    std::printf("frame copy          %.3f ms\n", frameCopy * 1e3);
    std::printf("128x128 compose     %.3f ms (%.2f%% of the page area)\n", part * 1e3, areaShare * 100);
    std::printf("ratio compose_small_vs_full %.4f\n", part / full);
    // 1 means the cost shrinks exactly with the area; a part / full of 0.05 would give 2.4, the
    // excess being cost that does not depend on the area.
    std::printf("ratio compose_small_cost_per_area %.2f\n", (part / full) / areaShare);
    std::printf("ratio compose_vs_copy %.2f\n", full / frameCopy);
    return 0;
}
