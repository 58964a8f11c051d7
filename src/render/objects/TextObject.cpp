/*
 * Measures and draws text objects, which may hold several lines. DrawTextObject picks the plain or
 * the anti-aliased way; both cut the text with SplitTextLines, measure each line on the target
 * device and take colour and alignment from the object's mouse state and style value. Drawing also
 * writes the measured size back into the object's rectangle, and CCompositor::DrawObject compares
 * that rectangle before and after the call to notice a resize that reaches outside the clip.
 * TextNaturalSize uses the same splitting but measures through the compositor and draws nothing.
 */
#include "render/objects/TextObject.h"

#include "model/KindValues.h"
#include "render/objects/ObjectDrawers.h"

#include <algorithm>

namespace qlx {

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string_view rest = text;
    for (;;) {
        const size_t lf = rest.find('\n');
        if (lf != std::string_view::npos) {
            // "ab\r\ncd" has its feed at 3, so the line is "ab" and "cd" remains. With the feed at
            // 0 there is no character to drop, and lf - 1 would wrap round and take the whole rest
            // as the line.
            lines.emplace_back(rest.substr(0, lf == 0 ? 0 : lf - 1));
            rest.remove_prefix(lf + 1);
            continue;
        }
        const size_t escape = rest.find("\\n");
        if (escape != std::string_view::npos) {
            lines.emplace_back(rest.substr(0, escape));
            rest.remove_prefix(escape + 2);
            continue;
        }
        // The remainder is added even when empty, so the result has at least one line, and a text
        // ending in a break gets an empty last one.
        lines.emplace_back(rest);
        return lines;
    }
}

SSize TextNaturalSize(CCompositor& compositor, const SLogFont& font, std::string_view text)
{
    SSize size;
    for (const std::string& line : SplitTextLines(text)) {
        const SSize e = compositor.MeasureText(font, line);
        size.cx = std::max(size.cx, e.cx);
        size.cy += e.cy;
    }
    return size;
}

namespace {

TColor TextColourOf(const CPageObject& o)
{
    switch (o.mouseState) {
    case 1: return o.colour2;
    case 2: return o.colour3;
    default: return o.colour1;
    }
}

enum class EAlign { Left, Centre, Right };

EAlign AlignOf(int style)
{
    // Any style other than 1 or 2 aligns left.
    return style == 1 ? EAlign::Centre : style == 2 ? EAlign::Right : EAlign::Left;
}

// Text-out alignment of lines anchored at their top, at the left, centre or right point.
uint32_t TextAlignOf(EAlign align)
{
    return (align == EAlign::Centre ? kTaCenter : align == EAlign::Right ? kTaRight : kTaLeft) | kTaTop;
}

void DrawPlainText(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    const EAlign align = AlignOf(o.styleValue);
    const bool keepWidth = o.value4 != 0;
    dc.SaveState();
    dc.SelectFont(ctx.compositor.FontFor(o.font));
    dc.SetBkMode(EBkMode::Transparent);
    dc.SetTextColor(TextColourOf(o));
    // Measured on the unsplit text and used only for the object's height at the end; the rows
    // below are placed by each line's own extent.
    const int lineHeight = dc.TextExtent(o.text).cy;
    const std::vector<std::string> lines = SplitTextLines(o.text);
    const uint32_t format = kDtSingleLine | kDtVCenter | kDtNoPrefix |
                            (align == EAlign::Centre ? kDtCenter : align == EAlign::Right ? kDtRight : kDtLeft);
    dc.SetTextAlign(TextAlignOf(align));
    // The anchor has to match the alignment just set: a rectangle from 10 to 30 gives 20 for
    // centre, 30 for right and 10 for left.
    const int x = align == EAlign::Centre ? r.left + r.Width() / 2 : align == EAlign::Right ? r.right : r.left;
    // Every line counts for the width; only those that reach the clip box are drawn. The
    // rectangle may lie anywhere in the 32-bit range, so rows are worked out in 64 bits.
    const SRect box = dc.ClipBox();
    int widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SSize e = dc.TextExtent(lines[i]);
        widest = std::max(widest, e.cx);
        const int64_t y = r.top + int64_t(i) * e.cy;
        if (y >= box.bottom || y + e.cy <= box.top)
            continue;
        if (keepWidth)
            dc.DrawText(SRect{r.left, int(y), r.right, int(y + e.cy)}, lines[i], format);
        else
            dc.TextOut(x, int(y), lines[i]);
    }
    dc.RestoreState();
    if (!keepWidth)
        o.rect.right = AddSaturated(o.rect.left, widest);
    // Three lines of 16 make 48. A height of zero becomes 10, so the object keeps some extent.
    const int height = SaturateToInt(int64_t(lines.size()) * lineHeight);
    o.rect.bottom = AddSaturated(o.rect.top, height == 0 ? 10 : height);
}

// Text drawn in black at twice the size on white; each output pixel averages its 2 x 2 block,
// where white samples bring the background and the others the text colour.
void DrawAntiAliasedText(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    SLogFont big = o.font;
    big.height = SaturateToInt(int64_t(big.height) * 2);
    const CFont& font = ctx.compositor.FontFor(big);
    const EAlign align = AlignOf(o.styleValue);
    const bool keepWidth = o.value4 != 0;
    const TColor colour = TextColourOf(o);
    const std::vector<std::string> lines = SplitTextLines(o.text);

    std::vector<SSize> extents;
    int64_t w2 = 0, h2 = 0;
    dc.SaveState();
    dc.SelectFont(font);
    for (const std::string& line : lines) {
        SSize e = dc.TextExtent(line);
        // An empty line adds no width but still takes a row, as high as "Mj" in this font.
        if (line.empty())
            e = SSize{0, dc.TextExtent(std::string_view("Mj")).cy};
        extents.push_back(e);
        w2 = std::max<int64_t>(w2, e.cx);
        h2 += e.cy;
    }
    dc.RestoreState();
    // Back to output pixels: 101 samples give 50 + 2 = 52. The extra 2 outweighs the half lost in
    // rounding down, so 2 * w samples always hold the widest line.
    const int w = SaturateToInt(w2 / 2 + 2), h = SaturateToInt(h2 / 2 + 2);
    // The rectangle is fitted before DrawRect reads it and before the early returns, so the size
    // is updated even when nothing is drawn.
    if (!keepWidth)
        o.rect.right = AddSaturated(o.rect.left, w);
    o.rect.bottom = AddSaturated(o.rect.top, h);
    const SRect r = DrawRect(o);
    // A kept width of 100 with w = 52 leaves 48: centre moves by 24, right by 48. Text wider than
    // the rectangle makes this negative and starts left of it.
    const int64_t room = int64_t(r.right) - w - r.left;
    const int64_t offset = align == EAlign::Centre ? room / 2 : align == EAlign::Right ? room : 0;
    const SRect area = SRect::FromSize(SaturateToInt(r.left + offset), r.top, w, h);
    // Only the part the clip lets through is sampled and mixed: each pixel needs nothing but its
    // own four samples and the background under it, so the samples cover that part alone.
    const SRect visible = SRect::Intersect(area, dc.ClipBox());
    if (visible.IsEmpty() || !dc.RectVisible(area))
        return;
    // The samples are counted in ints at twice the size: a text a billion pixels across is not drawn.
    if (int64_t(w) * 2 > INT32_MAX || int64_t(h) * 2 > INT32_MAX)
        return;
    // The visible piece counted from the text's own corner, the base for both the sample and the
    // output coordinates.
    const SRect part = visible.RelativeTo(area.left, area.top);
    const QImage background = dc.Capture(visible);

    QImage samples(2 * part.Width(), 2 * part.Height(), QImage::Format_RGB32);
    // The mixing below reads white as background, so the samples must start white and the text be
    // drawn in black.
    samples.fill(Qt::white);
    {
        CDrawDevice sd(samples);
        // Puts the first visible sample at column 0 and row 0, so the lines can be placed as if
        // the whole text were drawn.
        sd.SetOrigin({2 * part.left, 2 * part.top});
        sd.SetCodePage(ctx.compositor.CodePage());
        sd.SelectFont(font);
        sd.SetTextColor(0);
        sd.SetBkMode(EBkMode::Transparent);
        sd.SetTextAlign(TextAlignOf(align));
        const int x = align == EAlign::Centre ? w : align == EAlign::Right ? 2 * w : 0;
        int64_t y = 0;
        // y grows by the height of line i before i moves on; the other order would read past the
        // last extent.
        for (size_t i = 0; i < lines.size(); y += extents[i].cy, ++i)
            if (y < 2 * int64_t(part.bottom) && y + extents[i].cy > 2 * int64_t(part.top))
                sd.TextOut(x, int(y), lines[i]);
    }
    QImage out(part.Width(), part.Height(), QImage::Format_RGB32);
    const uint32_t ink = ColorToPixel32(colour);
    for (int y = part.top; y < part.bottom; ++y) {
        const auto* s0 = reinterpret_cast<const uint32_t*>(samples.constScanLine(2 * (y - part.top)));
        const auto* s1 = reinterpret_cast<const uint32_t*>(samples.constScanLine(2 * (y - part.top) + 1));
        const auto* bg = reinterpret_cast<const uint32_t*>(background.constScanLine(y - part.top));
        auto* d = reinterpret_cast<uint32_t*>(out.scanLine(y - part.top));
        for (int x = part.left; x < part.right; ++x) {
            const int sx = 2 * (x - part.left);
            const uint32_t block[4] = {s0[sx], s0[sx + 1], s1[sx], s1[sx + 1]};
            uint32_t sum[3] = {0, 0, 0};
            for (uint32_t s : block) {
                // Glyph edges make this as good as random: a mask, not branches.
                const uint32_t white = uint32_t(0) - uint32_t((((s >> 16) & 0xFF) > 250) & (((s >> 8) & 0xFF) > 250) &
                                                              ((s & 0xFF) > 250));
                // One ink sample of 0 and three white ones over a background of 200 sum to 600 in
                // a channel, which gives 150.
                const uint32_t c = (bg[x - part.left] & white) | (ink & ~white);
                sum[0] += (c >> 16) & 0xFF;
                sum[1] += (c >> 8) & 0xFF;
                sum[2] += c & 0xFF;
            }
            d[x - part.left] = 0xFF000000u | ((sum[0] / 4) << 16) | ((sum[1] / 4) << 8) | (sum[2] / 4);
        }
    }
    dc.Blit(visible.left, visible.top, SBitmapView::FromImage(out));
}

} // namespace

void DrawTextObject(SDrawContext& context, CPageObject& object)
{
    // An empty text leaves the rectangle as it was.
    if (object.text.empty())
        return;
    if (TextIsAntiAliased(object))
        DrawAntiAliasedText(context, object);
    else
        DrawPlainText(context, object);
}

} // namespace qlx
