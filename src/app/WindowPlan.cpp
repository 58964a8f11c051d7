/*
 * Works out the player window's style, layer, full-screen mode, position, view scale and shape
 * from the project's data and the screen's measurements. The functions keep no state and touch no
 * window; each returns a value for the caller to apply. BuildWindowRegion does the most work,
 * turning a mask or an outline into small rectangles and uniting them into one region.
 */
#include "app/WindowPlan.h"

#include "platform/Clipping.h"

#include <algorithm>

#include <cstdlib>

namespace qlx {

SWindowStyle WindowStyleFor(const CProjectSettings& settings)
{
    SWindowStyle style;
    style.caption = settings.caption;
    style.systemMenu = settings.caption;
    style.minimizeBox = settings.minimizeButton;
    style.maximizeBox = settings.maximizeButton;
    style.resizable = settings.caption && settings.resizable;
    return style;
}

EWindowLayer WindowLayerFor(const CProjectSettings& settings)
{
    if (settings.desktopMode)
        return EWindowLayer::Bottom;
    return settings.windowLayer != 0 ? EWindowLayer::TopMost : EWindowLayer::Normal;
}

SSize ScreenModeSize(int32_t screenMode)
{
    switch (screenMode) {
    case 1: return {800, 600};
    case 2: return {960, 720};
    case 3: return {1024, 768};
    default: return {640, 480};
    }
}

SFullScreenPlan PlanFullScreen(const CProjectSettings& settings, SSize screen)
{
    SFullScreenPlan plan;
    if (settings.fullScreen == 0)
        return plan;
    // The mode is reported even when the plan stays windowed. Only widths are compared below: for
    // mode 1 (800 wide) a 1920-pixel screen goes full screen, an 800-pixel one does not, and a
    // 640-pixel one does only when forced.
    plan.mode = ScreenModeSize(settings.screenMode);
    const bool force = settings.fullScreen > 1 || settings.fullScreenForce;
    // A screen already at the mode's width needs no change; a narrower one only when forced.
    if (screen.cx == plan.mode.cx)
        return plan;
    if (!force && screen.cx < plan.mode.cx)
        return plan;
    plan.fullScreen = true;
    return plan;
}

SPlacement PlanPlacement(bool rememberPosition, int storedX, int storedY, SSize screen, SSize window)
{
    SPlacement placement;
    // One negative coordinate is enough to centre the window: 640 x 480 on a 1920 x 1080 screen
    // goes to (640, 300).
    if (rememberPosition && storedX >= 0 && storedY >= 0)
        placement.topLeft = {storedX, storedY};
    else
        placement.topLeft = {(screen.cx - window.cx) / 2, (screen.cy - window.cy) / 2};
    // This covers centred places too: a window exactly as large as the screen lands on (0, 0) and
    // is deferred.
    placement.deferred = placement.topLeft == SPoint{0, 0};
    return placement;
}

namespace {

// The pixels of a straight line, both end points included, so that the border of the outline
// belongs to the window.
void AddLinePixels(std::vector<SRect>& rects, SPoint a, SPoint b)
{
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    // Bresenham's algorithm, with dy held negative so that one error term serves all directions.
    // From (0, 0) to (2, 1) the error starts at 2 - 1 = 1 and the pixels are (0, 0), (1, 1) and
    // (2, 1).
    int error = dx + dy;
    for (;;) {
        rects.push_back(SRect::FromSize(a.x, a.y, 1, 1));
        if (a == b)
            break;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            a.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            a.y += sy;
        }
    }
}

} // namespace

int DefaultViewScale(SSize page, SSize available, int dpi)
{
    if (dpi < 144 || page.cx <= 0 || page.cy <= 0)
        return 1;
    // Adding 48 rounds to the nearest integer: 144 gives 2 and 240 gives 3. An 800 x 600 page at
    // 192 starts at 2, but needs 1600 pixels across, so 1500 available pixels bring it down to 1.
    int scale = std::clamp((dpi + 48) / 96, kMinViewScale, kMaxViewScale);
    while (scale > 1 && (int64_t(page.cx) * scale > available.cx || int64_t(page.cy) * scale > available.cy))
        --scale;
    return scale;
}

CRegion BuildWindowRegion(const CPageManager& pages, SSize page)
{
    // The mask counts only when its buffer covers width times height, which keeps the row pointers
    // below inside it; otherwise the outline is tried.
    if (pages.hasMask && pages.maskWidth > 0 && pages.maskHeight > 0
        && pages.mask.size() >= std::size_t(pages.maskWidth) * std::size_t(pages.maskHeight)) {
        // A tolerance of 10 gives 245: values 245 to 255 lie outside the window, 0 to 244 inside.
        const int low = 255 - pages.maskTolerance;
        CRegion region;
        std::vector<SRect> block;
        for (int y = 0; y < pages.maskHeight; ++y) {
            const uint8_t* row = pages.mask.data() + std::size_t(y) * std::size_t(pages.maskWidth);
            int x = 0;
            while (x < pages.maskWidth) {
                while (x < pages.maskWidth && row[x] >= low)
                    ++x;
                // Each run of inside pixels becomes one rectangle with an exclusive right edge:
                // the row 255, 0, 0, 255 gives columns 1 to 3. A row that ends in outside pixels
                // leaves x equal to start and adds nothing.
                int start = x;
                while (x < pages.maskWidth && row[x] < low)
                    ++x;
                if (x > start)
                    block.push_back({start, y, x, y + 1});
            }
            // Combining in blocks keeps each union small.
            if (block.size() >= 2000) {
                region.Unite(CRegion::FromRects(block));
                block.clear();
            }
        }
        if (!block.empty())
            region.Unite(CRegion::FromRects(block));
        return region;
    }
    if (!pages.windowOutline.empty()) {
        // The outline's points may lie anywhere in the 32-bit range: the polygon and its border
        // lines are cut to the page (and its border pixels) before they become pixels.
        const SRect box{-1, -1, AddSaturated(page.cx, 1), AddSaturated(page.cy, 1)};
        const std::vector<SPoint> outline(pages.windowOutline.begin(), pages.windowOutline.end());
        CRegion region = CRegion::FromPolygon(PolygonWithin(outline, box), EFillMode::Alternate);
        std::vector<SRect> border;
        // Border lines join consecutive points only. No line is added from the last point back to
        // the first, and a single point gives no border.
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            SPointF a{double(outline[i].x), double(outline[i].y)};
            SPointF b{double(outline[i + 1].x), double(outline[i + 1].y)};
            if (ClipSegment(a, b, box))
                AddLinePixels(border, RoundPoint(a), RoundPoint(b));
        }
        if (!border.empty())
            region.Unite(CRegion::FromRects(border));
        return region;
    }
    return CRegion();
}

} // namespace qlx
