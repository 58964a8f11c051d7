#include "render/page/Compositor.h"

#include "render/objects/BitmapObject.h"
#include "render/pixels/PictureOps.h"

#include <algorithm>
#include <cstring>

namespace qlx {

CCompositor::CCompositor() = default;

CCompositor::~CCompositor() = default;

void CCompositor::SetDrawer(int kind, TObjectDrawer drawer)
{
    if (kind >= 0 && kind <= kMaxKind)
        m_drawers[size_t(kind)] = std::move(drawer);
}

bool CCompositor::HasDrawer(int kind) const
{
    return kind >= 0 && kind <= kMaxKind && bool(m_drawers[size_t(kind)]);
}

const CFont& CCompositor::FontFor(const SLogFont& record)
{
    return m_fonts.FontFor(record);
}

namespace {

// The smallest rectangle of `area` (image coordinates) holding the pixels whose fourth byte is set.
QRect SetPixelBounds(const QImage& image, const QRect& area)
{
    int left = area.right() + 1, right = area.left() - 1, top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (row[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void CCompositor::DrawCachedShape(CDrawDevice& dc, const SShapeKey& keyIn, const std::function<void(CDrawDevice&)>& draw)
{
    SShapeKey key = keyIn;
    key.origin = dc.Origin();
    const SRect& r = key.rect;
    // The painter's outlines of flat ellipses reach well past their rectangle, and its arithmetic
    // depends on where a shape lies on the device: the shape is drawn at the very device pixels
    // it is shown at, on a canvas from the device's corner reaching far past the shape, and the
    // pixels it set are kept. Big shapes, and shapes whose canvas would be big, are drawn directly.
    const int margin = 32 + std::max(r.Width(), r.Height()) / 2;
    const SRect reach = r.Inflated(margin, margin).RelativeTo(key.origin.x, key.origin.y);
    constexpr int64_t kMostCanvasPixels = 2048 * 2048, kMostShapePixels = 512 * 512;
    if (r.Width() <= 0 || r.Height() <= 0 || reach.right <= 0 || reach.bottom <= 0 ||
        int64_t(reach.right) * reach.bottom > kMostCanvasPixels || int64_t(r.Width()) * r.Height() > kMostShapePixels) {
        draw(dc);
        return;
    }
    auto found = std::find_if(m_shapes.begin(), m_shapes.end(), [&](const SShapeEntry& e) { return e.key == key; });
    if (found == m_shapes.end()) {
        if (m_shapes.size() >= 32)
            m_shapes.erase(m_shapes.begin());
        QImage canvas(reach.right, reach.bottom, QImage::Format_RGB32);
        std::memset(canvas.bits(), 0, size_t(canvas.sizeInBytes()));
        {
            CDrawDevice canvasDc(canvas);
            canvasDc.SetOrigin(key.origin);
            draw(canvasDc);
        }
        const QRect kept = SetPixelBounds(canvas, QRect(0, 0, reach.right, reach.bottom)
                                                      .intersected(QRect(reach.left, reach.top, reach.Width(), reach.Height())));
        SShapeEntry entry{key, kept.isEmpty() ? QImage() : canvas.copy(kept),
                          {kept.left() + key.origin.x, kept.top() + key.origin.y}};
        m_shapes.push_back(std::move(entry));
        found = m_shapes.end() - 1;
    }
    if (!found->pixels.isNull())
        dc.BlitSetPixels(found->at.x, found->at.y, SBitmapView::FromImage(found->pixels));
}

SSize CCompositor::MeasureText(const SLogFont& record, std::string_view text)
{
    if (!m_measure) {
        m_measureImage = QImage(1, 1, QImage::Format_RGB32);
        m_measure = std::make_unique<CDrawDevice>(m_measureImage);
    }
    m_measure->SetCodePage(m_codePage);
    m_measure->SelectFont(FontFor(record));
    return m_measure->TextExtent(text);
}

// ---- window paint and page layers ---------------------------------------------------------------

void CCompositor::ComposePage(CDrawDevice& dc, CPageManager& pages, const SComposeOptions& options,
                              const SRect& clip)
{
    m_resizedOutsideClip = {};
    CPage* current = pages.CurrentPage();
    if (options.transitionRunning || !current)
        return;
    const SRect area = SRect::Intersect(clip, dc.ClipBox());
    if (area.IsEmpty())
        return;
    dc.SaveState();
    dc.IntersectClipRect(area);
    if (m_codePage)
        dc.SetCodePage(m_codePage);
    if (!options.noBackgroundFill) {
        // The page itself is filled again by its background below (or covered by its picture);
        // only the part of the area beyond the page keeps this colour.
        const SRect page{0, 0, options.pageWidth, options.pageHeight};
        for (const SRect& band : {SRect{area.left, area.top, area.right, page.top},
                                  SRect{area.left, page.bottom, area.right, area.bottom},
                                  SRect{area.left, page.top, page.left, page.bottom},
                                  SRect{page.right, page.top, area.right, page.bottom}}) {
            const SRect part = SRect::Intersect(band, area);
            if (!part.IsEmpty())
                dc.FillRect(part, current->backgroundColour);
        }
    }
    DrawPageLayers(dc, pages, options, options.noBackgroundFill);
    if (options.windowFrame) {
        // Along the client area's edges, wherever the page ends; drawn with the right and bottom
        // coordinates one inside the edge, the line stands one pixel in from the right and bottom.
        const SSize client = options.client.cx > 0 && options.client.cy > 0
            ? options.client
            : SSize{options.pageWidth, options.pageHeight};
        dc.SetPen(0);
        dc.SetNullBrush();
        dc.Rectangle(SRect{0, 0, client.cx - 1, client.cy - 1});
    }
    dc.RestoreState();
}

void CCompositor::DrawPageLayers(CDrawDevice& dc, CPageManager& pages, const SComposeOptions& options,
                                 bool skipBackground)
{
    CPage* current = pages.CurrentPage();
    if (!current)
        return;
    CPage* master = pages.masterPage.get();
    CPage* layer = pages.masterLayer.get();
    CPage* first = pages.pages.empty() ? nullptr : pages.pages.front().get();
    for (CPage* p : {current, master, layer, first}) {
        if (p) {
            p->pageWidth = options.pageWidth;
            p->pageHeight = options.pageHeight;
        }
    }
    if (!skipBackground) {
        CPage* source = current;
        if (current->masterBackground && master)
            source = master;
        else if (current->sameBackgroundAsFirstPage && first)
            source = first;
        DrawPageBackground(dc, *source, options);
    }
    if (master && master != current && master != layer)
        DrawPageObjects(dc, &pages, *master, options.printer);
    DrawPageObjects(dc, &pages, *current, options.printer);
    if (layer && layer != current && layer != master)
        DrawPageObjects(dc, &pages, *layer, options.printer);
    // Child windows come from more than one factory (list views have their own), so every page is
    // clipped; pages without child windows cost a look at each object.
    for (CPage* p : {master, current, layer})
        if (p)
            ClipChildWindows(&pages, *p);
}

namespace {

// What a page keeps of its background picture between paints: the picture converted once to the
// device's pixel format, and which picture it was made from.
struct SBackgroundCache {
    const uint8_t* source = nullptr;
    int width = 0;
    int height = 0;
    QImage image;
};

const QImage& BackgroundImage(CPage& page)
{
    auto* cache = static_cast<SBackgroundCache*>(page.displayCache.get());
    const CPicture& pic = page.picture;
    if (cache && cache->source == pic.rgb.data() && cache->width == pic.width && cache->height == pic.height)
        return cache->image;
    auto fresh = std::make_shared<SBackgroundCache>();
    fresh->source = pic.rgb.data();
    fresh->width = pic.width;
    fresh->height = pic.height;
    fresh->image = QImage(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* s = pic.rgb.data() + size_t(y) * size_t(pic.width) * 3;
        auto* d = reinterpret_cast<uint32_t*>(fresh->image.scanLine(y));
        for (int x = 0; x < pic.width; ++x, s += 3)
            d[x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    }
    page.displayCache = fresh;
    return fresh->image;
}

} // namespace

void CCompositor::DrawPageBackground(CDrawDevice& dc, CPage& page, const SComposeOptions& options)
{
    const int pw = options.pageWidth, ph = options.pageHeight;
    const CPicture& pic = page.picture;
    const bool hasPicture = page.hasPicture && PicturePresent(pic);
    // A picture placed once that reaches past the page's right and bottom covers every pixel the
    // fill would have set.
    const bool pictureCovers = hasPicture && !page.tilePicture && !options.printer && pic.width >= pw && pic.height >= ph;
    if (!pictureCovers)
        dc.FillRect(SRect{0, 0, pw, ph}, page.backgroundColour);
    if (!hasPicture)
        return;
    const SBitmapView view = options.printer ? SBitmapView::Rgb(pic.rgb.data(), pic.width, pic.height)
                                             : SBitmapView::FromImage(BackgroundImage(page));
    if (!page.tilePicture) {
        if (options.printer)
            dc.StretchBlit(SRect{0, 0, pw, ph}, view);
        else
            dc.Blit(0, 0, view);
        return;
    }
    const int columns = (pw + pic.width + 1) / pic.width;
    const int rows = (ph + pic.height + 1) / pic.height;
    // Only the tiles that meet the clip are copied; the others would be cut off anyway.
    const SRect box = dc.ClipBox();
    const int c0 = std::max(0, box.left / pic.width), c1 = std::min(columns, box.right / pic.width + 1);
    const int r0 = std::max(0, box.top / pic.height), r1 = std::min(rows, box.bottom / pic.height + 1);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            dc.Blit(c * pic.width, r * pic.height, view);
    dc.FillRect(SRect{0, ph + 1, pw + 1, ph + pic.height}, 0xFFFFFF);
    dc.FillRect(SRect{pw + 1, 0, pw + pic.width, ph + pic.height}, 0xFFFFFF);
}

// ---- object pass --------------------------------------------------------------------------------

void CCompositor::DrawPageObjects(CDrawDevice& dc, CPageManager* pages, CPage& page, bool printer)
{
    SDrawContext context{dc, *this, pages, printer};
    // Index loop: a drawer must not change the list, but a stale iterator would be worse.
    for (size_t i = 0; i < page.objects.size(); ++i) {
        CPageObject& object = *page.objects[i];
        if (object.linked)
            DrawLinked(context, object);
        else
            DrawObject(context, object);
    }
}

void CCompositor::DrawLinked(SDrawContext& context, CPageObject& linked)
{
    if (linked.hidden || !context.pages)
        return;
    CPageObject* source = context.pages->FindObject(linked.text);
    if (!source || source == &linked)
        return;
    linked.rect.right = AddSaturated(linked.rect.left, source->rect.Width());
    linked.rect.bottom = AddSaturated(linked.rect.top, source->rect.Height());
    const CPoint offset = source->drawOffset;
    const bool hidden = source->hidden;
    const bool wasLinked = source->linked;
    source->drawOffset = {SubSaturated(linked.rect.left, source->rect.left), SubSaturated(linked.rect.top, source->rect.top)};
    source->hidden = false;
    source->linked = true;
    DrawObject(context, *source);
    source->drawOffset = offset;
    source->hidden = hidden;
    source->linked = wasLinked;
}

void CCompositor::DrawObject(SDrawContext& context, CPageObject& object, bool force)
{
    if (!force && (object.hidden || !object.drawable))
        return;
    if (object.kind < 0 || object.kind > kMaxKind)
        return;
    const TObjectDrawer& drawer = m_drawers[size_t(object.kind)];
    if (!drawer)
        return;
    const SRect bounds = PaintedBounds(object).Offset(object.drawOffset.x, object.drawOffset.y);
    if (!context.dc.RectVisible(bounds))
        return;
    const SRect before = object.rect;
    drawer(context, object);
    if (object.rect == before)
        return;
    const SRect covered =
        SRect::Union(bounds, PaintedBounds(object).Offset(object.drawOffset.x, object.drawOffset.y));
    const SRect clipBox = context.dc.ClipBox();
    if (SRect::Intersect(covered, clipBox) != covered)
        m_resizedOutsideClip = SRect::Union(m_resizedOutsideClip, covered);
}

// ---- child-window clipping -----------------------------------------------------------------------

SRect PaintedBounds(const CPageObject& object)
{
    SRect r = object.rect.Normalized();
    if (object.kind == kKindRectangle) {
        r.right = AddSaturated(r.right, 1);
        r.bottom = AddSaturated(r.bottom, 1);
    }
    r = SRect::Union(r, RectWithScrollBars(object));
    // A video window takes the clip's size, which the object's rectangle need not have.
    if (object.kind == kKindVideo && object.childWindow && object.childWindow->IsVisible())
        r = SRect::Union(r, object.childWindow->Rect());
    return r;
}

CRegion RegionAbove(CPageManager* pages, const CPage& page, size_t index)
{
    CRegion above;
    auto add = [&above](const CPage& p, size_t from) {
        for (size_t j = from; j < p.objects.size(); ++j) {
            const CPageObject& o = *p.objects[j];
            if (o.hidden || o.kind == kKindScript || o.kind == kKindGroup)
                continue;
            above.Unite(PaintedBounds(o));
        }
    };
    add(page, index + 1);
    if (!pages)
        return above;
    const CPage* current = pages->CurrentPage();
    const CPage* master = pages->masterPage.get();
    const CPage* layer = pages->masterLayer.get();
    if (&page == current && layer && layer != &page)
        add(*layer, 0);
    if (&page == master && master != current) {
        if (layer)
            add(*layer, 0);
        if (current)
            add(*current, 0);
    }
    return above;
}

namespace {

void SetRegionIfChanged(IChildWindow& window, const CRegion& region)
{
    const std::optional<CRegion> had = window.WindowRegion();
    if (!had || !(*had == region))
        window.SetWindowRegion(region);
}

} // namespace

bool ShowsChildWindow(int kind)
{
    return kind == kKindVideo || kind == kKindExternalWindow || kind == kKindWebBrowser || kind == kKindFlash ||
           kind == kKindListBox;
}

void CCompositor::ClipChildWindows(CPageManager* pages, CPage& page)
{
    for (size_t i = 0; i < page.objects.size(); ++i) {
        CPageObject& object = *page.objects[i];
        const bool bars = object.kind == kKindBitmap && (object.scrollBars[0] || object.scrollBars[1]);
        const bool window = ShowsChildWindow(object.kind) && object.childWindow;
        if (!bars && !window)
            continue;
        const CRegion above = RegionAbove(pages, page, i);
        if (window) {
            // A video window has the clip's size, which its object's rectangle need not have.
            const SRect r = object.kind == kKindVideo ? object.childWindow->Rect() : object.rect.Normalized();
            CRegion visible = CRegion(r).Subtracted(above).RelativeTo(r.left, r.top);
            SetRegionIfChanged(*object.childWindow, visible);
        }
        for (const auto& bar : object.scrollBars) {
            if (!bar)
                continue;
            const SRect w = bar->Rect();
            const SRect client = bar->ClientRect().Offset(w.left, w.top);
            CRegion visible = CRegion(w).Subtracted(CRegion(client)).Subtracted(above).RelativeTo(w.left, w.top);
            SetRegionIfChanged(*bar, visible);
        }
    }
}

void FrameLineStrips(const SSize& client, SRect& right, SRect& bottom)
{
    right = SRect{client.cx - 2, 0, client.cx, client.cy};
    bottom = SRect{0, client.cy - 2, client.cx, client.cy};
}

} // namespace qlx
