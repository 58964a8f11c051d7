#include "render/objects/Paragraph.h"

#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

#include <cmath>

namespace qlx {

namespace {

constexpr int kBarWidth = 15;
constexpr int kMinThumb = 6;
constexpr TColor kBarColour = 0xE0E0E0;
constexpr TColor kTrackPressedColour = 0xC6C6C6;

} // namespace

std::vector<std::string> CParagraphLayout::Words(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    bool afterBreak = false;   // inside the spaces that follow a tab, carriage return or line feed
    for (char c : text) {
        if (c == ' ') {
            if (!afterBreak && (clean.empty() || clean.back() != ' '))
                clean += ' ';
            continue;
        }
        if (c == '\t' || c == '\r') {
            if (clean.empty() || clean.back() != ' ')
                clean += ' ';
            afterBreak = true;
            continue;
        }
        clean += c;
        afterBreak = c == '\n';
    }
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] == ' ') {
            words.push_back(clean.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < clean.size())
        words.push_back(clean.substr(start));
    return words;
}

void CParagraphLayout::SetText(std::string_view text)
{
    if (hasText && text == sourceText)
        return;
    sourceText = std::string(text);
    hasText = true;
    words = Words(text);
    lines.clear();
}

void CParagraphLayout::SetBox(const SRect& r)
{
    boxLeft = r.left;
    boxTop = r.top;
    const auto width = uint16_t(std::clamp<int64_t>(int64_t(r.right) - r.left - kBarWidth, 0, 65535));
    const auto height = uint16_t(std::clamp<int64_t>(int64_t(r.bottom) - r.top, 0, 65535));
    if (width != boxWidth || height != boxHeight)
        lines.clear();
    boxWidth = width;
    boxHeight = height;
}

void CParagraphLayout::AddLine(std::string line, const TWidth& width)
{
    for (;;) {
        if (line.empty())
            return;
        if (line.front() == '\n')
            line.erase(0, 1);
        if (width(line) + 2 <= boxWidth) {
            lines.push_back(std::move(line));
            return;
        }
        // The longest prefix that fits; a box narrower than one character still takes one, so
        // that every pass makes progress.
        size_t fit = 1;
        for (size_t n = 1; n < line.size(); ++n) {
            if (width(std::string_view(line).substr(0, n)) + 2 > boxWidth)
                break;
            fit = n;
        }
        lines.push_back(line.substr(0, fit));
        line.erase(0, fit);
    }
}

void CParagraphLayout::Layout(const TWidth& width)
{
    if (!lines.empty())
        return;
    std::string running;
    int runningWidth = 2;
    for (const std::string& word : words) {
        const int w = width(word);
        if (word.find('\n') != std::string::npos || int(boxWidth) < runningWidth + w) {
            AddLine(std::move(running), width);
            running.clear();
            runningWidth = 2;
        }
        running += word;
        runningWidth += w;
    }
    if (!running.empty())
        AddLine(std::move(running), width);
}

void CParagraphLayout::Fit(int height)
{
    lineHeight = std::max(1, height);
    visibleCount = boxHeight / lineHeight;
    firstLine = std::max(0, std::min(firstLine, LineCount() - visibleCount));
    barPresent = LineCount() > visibleCount;
    thumb = barPresent ? ThumbRect() : SRect{};
}

SRect CParagraphLayout::ThumbRect() const
{
    // The box may lie anywhere in the 32-bit range: positions are worked out in 64 bits and
    // saturate at its ends.
    const int count = std::max(1, LineCount());
    const double step = double(TrackLength()) / count;
    const int64_t trackTop = int64_t(boxTop) + kBarWidth;
    const int64_t trackBottom = int64_t(boxTop) + boxHeight - kBarWidth;
    const int64_t length = std::max(kMinThumb, int(step * visibleCount));
    int64_t top = trackTop + int64_t(step * firstLine);
    top = std::max(trackTop, std::min(top, trackBottom - length));
    const int64_t bottom = std::min(trackBottom, top + length);
    const int64_t x = int64_t(boxLeft) + boxWidth;
    return {SaturateToInt(x), SaturateToInt(top), SaturateToInt(x + kBarWidth), SaturateToInt(bottom)};
}

SParagraphResponse CParagraphLayout::Press(SPoint p, const SRect& r)
{
    SParagraphResponse response;
    if (int64_t(p.x) - r.left > int64_t(r.right) - r.left - kBarWidth) {
        const int before = firstLine;
        if (int64_t(p.y) - r.top < kBarWidth) {
            firstLine = std::max(0, firstLine - 1);
            upPressed = true;
            response.startTimer = 200;
        } else if (p.y >= int64_t(r.top) + boxHeight - kBarWidth) {
            firstLine = std::min(MaxFirstLine(), firstLine + 1);
            downPressed = true;
            response.startTimer = 200;
        } else if (p.y >= thumb.top && p.y < thumb.bottom) {
            dragging = true;
        } else if (p.y < thumb.top) {
            firstLine = std::max(0, firstLine - visibleCount);
            pageUpPressed = true;
        } else {
            firstLine = std::min(MaxFirstLine(), firstLine + visibleCount);
            pageDownPressed = true;
        }
        response.invalidate = firstLine != before || upPressed || downPressed || pageUpPressed || pageDownPressed;
        return response;
    }
    dragging = true;
    response.holdsPointer = true;
    return response;
}

SParagraphResponse CParagraphLayout::Drag(SPoint p, const SRect& r)
{
    SParagraphResponse response;
    if (!dragging || TrackLength() <= 0 || lines.empty())
        return response;
    const double step = double(TrackLength()) / LineCount();
    const double at = (double(p.y) - r.top - kBarWidth) / step;
    const int line = int(std::clamp(at, 0.0, double(INT32_MAX)));
    if (line != firstLine) {
        firstLine = line;
        response.invalidate = true;
    }
    return response;
}

SParagraphResponse CParagraphLayout::Release()
{
    SParagraphResponse response;
    response.invalidate = upPressed || downPressed || pageUpPressed || pageDownPressed || dragging;
    upPressed = downPressed = pageUpPressed = pageDownPressed = dragging = false;
    return response;
}

SParagraphResponse CParagraphLayout::Tick()
{
    SParagraphResponse response;
    if (upPressed)
        firstLine = std::max(0, firstLine - 1);
    else if (downPressed)
        firstLine = std::min(MaxFirstLine(), firstLine + 1);
    else {
        response.killTimer = true;
        return response;
    }
    response.invalidate = true;
    response.startTimer = 50;
    return response;
}

// ---- entry points --------------------------------------------------------------------------------

namespace {

CParagraphLayout* LayoutOf(CPageObject& o)
{
    return o.kind == kKindParagraph ? o.paragraph.get() : nullptr;
}

} // namespace

SParagraphResponse ParagraphMouseDown(CPageObject& o, SPoint p)
{
    CParagraphLayout* layout = LayoutOf(o);
    return layout ? layout->Press(p, o.rect) : SParagraphResponse{};
}

SParagraphResponse ParagraphMouseMove(CPageObject& o, SPoint p)
{
    if (p.x < 0 || p.y < 0)
        return ParagraphMouseUp(o);
    CParagraphLayout* layout = LayoutOf(o);
    return layout ? layout->Drag(p, o.rect) : SParagraphResponse{};
}

SParagraphResponse ParagraphMouseUp(CPageObject& o)
{
    CParagraphLayout* layout = LayoutOf(o);
    return layout ? layout->Release() : SParagraphResponse{};
}

SParagraphResponse ParagraphTimer(CPageObject& o)
{
    CParagraphLayout* layout = LayoutOf(o);
    if (!layout) {
        SParagraphResponse r;
        r.killTimer = true;
        return r;
    }
    return layout->Tick();
}

void InvalidateParagraphLayout(CPageObject& o)
{
    if (CParagraphLayout* layout = LayoutOf(o))
        layout->DropLines();
}

// ---- drawing -------------------------------------------------------------------------------------

namespace {

void DrawBar(CDrawDevice& dc, const CParagraphLayout& p, bool flat)
{
    const int x = AddSaturated(p.boxLeft, p.boxWidth), barRight = AddSaturated(x, kBarWidth);
    const int top = p.boxTop, bottom = AddSaturated(p.boxTop, p.boxHeight);
    const int upEnd = AddSaturated(top, kBarWidth), downStart = SubSaturated(bottom, kBarWidth);
    dc.FillRect({x, top, barRight, bottom}, kBarColour);
    if (p.pageUpPressed)
        dc.FillRect({x, upEnd, barRight, p.thumb.top}, kTrackPressedColour);
    if (p.pageDownPressed)
        dc.FillRect({x, p.thumb.bottom, barRight, downStart}, kTrackPressedColour);
    const uint32_t base = flat ? kLookFlat : kLookRaised;
    DrawScrollArrow(dc, {x, top, barRight, upEnd}, EArrow::Up, p.upPressed ? (kLookPushed | kLookFlat) : base);
    DrawScrollArrow(dc, {x, downStart, barRight, bottom}, EArrow::Down,
                    p.downPressed ? (kLookPushed | kLookFlat) : base);
    uint32_t thumbLook = flat ? kLookFlat : kLookRaised;
    if (flat && p.dragging)
        thumbLook |= kLookMono;
    DrawPushButtonFrame(dc, p.thumb, thumbLook);
}

} // namespace

void DrawParagraph(SDrawContext& ctx, CPageObject& o)
{
    if (!o.paragraph)
        o.paragraph = std::make_shared<CParagraphLayout>();
    CParagraphLayout& p = *o.paragraph;
    CDrawDevice& dc = ctx.dc;
    p.SetText(o.text);
    p.SetBox(DrawRect(o));
    p.alignment = o.styleValue;
    dc.SaveState();
    dc.SelectFont(ctx.compositor.FontFor(o.font));
    dc.SetTextColor(o.colour1);
    dc.SetBkMode(EBkMode::Transparent);
    dc.SetTextAlign(kTaLeft | kTaTop);
    p.Layout([&dc](std::string_view s) { return dc.TextExtent(s).cx; });
    p.Fit(dc.TextExtent(std::string_view("Wy")).cy);
    const int lineHeight = p.lineHeight;
    for (int k = 0; p.firstLine + k < int(p.lines.size()) && k * lineHeight + lineHeight <= p.boxHeight; ++k) {
        const std::string& line = p.lines[size_t(p.firstLine + k)];
        int64_t x = int64_t(p.boxLeft) + 2;
        if (p.alignment == 1 || p.alignment == 2) {
            const int w = dc.TextExtent(line).cx;
            x = p.alignment == 1 ? int64_t(p.boxLeft) + (p.boxWidth - w) / 2 + 2 : int64_t(p.boxLeft) + p.boxWidth - w - 2;
        }
        dc.TextOut(SaturateToInt(x), AddSaturated(p.boxTop, k * lineHeight), line);
    }
    if (p.barPresent)
        DrawBar(dc, p, o.countValue == 1);
    dc.RestoreState();
}

} // namespace qlx
