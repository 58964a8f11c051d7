// Text output: the reference point and alignment of the original text API, opaque background,
// escapement, and formatted text in a rectangle.

#include "platform/DrawDevice.h"

#include "platform/CodePage.h"
#include "platform/QtColor.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace qlx {

namespace {

// Removes the mnemonic markers: "&&" is one ampersand, a single "&" underlines the next
// character (its index is returned in `underlined`, -1 when none).
QString StripPrefix(const QString& text, int& underlined)
{
    QString out;
    out.reserve(text.size());
    underlined = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&')
                underlined = int(out.size());
        }
        out += text[i];
    }
    return out;
}

} // namespace

QString DecodeWindows1252(std::string_view bytes)
{
    static const CCodePage windows1252;
    return windows1252.ToUnicode(bytes);
}

QString CDrawDevice::Decode(std::string_view bytes) const
{
    return m_codePage ? m_codePage->ToUnicode(bytes) : DecodeWindows1252(bytes);
}

void CDrawDevice::TextOut(int x, int y, std::string_view text)
{
    TextOut(x, y, Decode(text));
}

void CDrawDevice::TextOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    const CFont& font = Font();
    const STextMetrics& m = font.metrics();
    QFontMetrics fm(font.qt());
    const int width = fm.horizontalAdvance(text);

    int left = 0;   // relative to the reference point
    switch (m_state.textAlign & kTaCenter) {
    case kTaCenter: left = -width / 2; break;
    case kTaRight: left = -width; break;
    default: left = 0; break;
    }
    int baseline = m.ascent;
    if ((m_state.textAlign & kTaBaseline) == kTaBaseline)
        baseline = 0;
    else if (m_state.textAlign & kTaBottom)
        baseline = -m.descent;
    // Text that cannot reach the clip box, turned any way around its reference point, is not
    // laid out at all: the point may lie anywhere in the 32-bit range.
    const int64_t reach = int64_t(std::abs(left)) + width + m.height + std::abs(baseline);
    const SRect box = ClipBox();
    if (box.IsEmpty() || x < box.left - reach || x >= box.right + reach || y < box.top - reach || y >= box.bottom + reach)
        return;

    QPainter& p = Painter();
    p.save();
    p.translate(x, y);
    if (font.angle() != 0.0)
        p.rotate(-font.angle());
    if (m_state.bkMode == EBkMode::Opaque)
        p.fillRect(QRect(left, baseline - m.ascent, width, m.height), ToQColor(m_state.bkColor));
    p.setFont(font.qt());
    p.setPen(ToQColor(m_state.textColor));
    p.drawText(QPoint(left, baseline), text);
    p.restore();
}

SSize CDrawDevice::TextExtent(std::string_view text) const
{
    return TextExtent(Decode(text));
}

SSize CDrawDevice::TextExtent(const QString& text) const
{
    const CFont& font = Font();
    QFontMetrics fm(font.qt());
    return {text.isEmpty() ? 0 : fm.horizontalAdvance(text), font.metrics().height};
}

int CDrawDevice::DrawText(const SRect& rect, std::string_view bytes, uint32_t format, SRect* calcRect)
{
    const CFont& font = Font();
    QFontMetrics fm(font.qt());
    const int lineHeight = font.metrics().height;
    const QString text = Decode(bytes);
    const int tabWidth = 8 * std::max(1, font.metrics().averageCharWidth);

    // The parts of a line between tabs, each at the first tab stop after the part before it:
    // visit(part, x) for each, x counted from the line's start. Returns the line's width.
    auto walkTabs = [&](const QString& s, auto&& visit) {
        int x = 0;
        bool first = true;
        for (const QString& part : s.split(u'\t')) {
            if (!first)
                x = ((x / tabWidth) + 1) * tabWidth;
            first = false;
            visit(part, x);
            x += fm.horizontalAdvance(part);
        }
        return x;
    };
    auto widthOf = [&](const QString& s) {
        if (!(format & kDtExpandTabs) || !s.contains(u'\t'))
            return fm.horizontalAdvance(s);
        return walkTabs(s, [](const QString&, int) {});
    };

    // Lines: one for a single line, else split at line ends and, with word breaks, wrapped at
    // blanks to the rectangle's width (a word wider than the rectangle stays whole).
    QStringList lines;
    if (format & kDtSingleLine) {
        QString one = text;
        one.remove(u'\r');
        one.replace(u'\n', u' ');
        lines << one;
    } else {
        QString normal = text;
        normal.remove(u'\r');
        for (const QString& paragraph : normal.split(u'\n')) {
            if (!(format & kDtWordBreak)) {
                lines << paragraph;
                continue;
            }
            QString current;
            for (const QString& word : paragraph.split(u' ')) {
                const QString candidate = current.isEmpty() ? word : current + u' ' + word;
                if (!current.isEmpty() && widthOf(candidate) > rect.Width()) {
                    lines << current;
                    current = word;
                } else {
                    current = candidate;
                }
            }
            lines << current;
        }
    }

    std::vector<int> underlined(size_t(lines.size()), -1);
    if (!(format & kDtNoPrefix))
        for (qsizetype i = 0; i < lines.size(); ++i)
            lines[i] = StripPrefix(lines[i], underlined[size_t(i)]);

    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, widthOf(line));
    // Positions are worked out in 64 bits: the rectangle may lie anywhere in the 32-bit range.
    const int total = SaturateToInt(int64_t(lines.size()) * lineHeight);

    if (format & kDtCalcRect) {
        if (calcRect)
            *calcRect = {rect.left, rect.top, AddSaturated(rect.left, widest), AddSaturated(rect.top, total)};
        return total;
    }

    int64_t top = rect.top;
    if (format & kDtSingleLine) {
        if (format & kDtVCenter)
            top = rect.top + (int64_t(rect.bottom) - rect.top - lineHeight) / 2;
        else if (format & kDtBottom)
            top = int64_t(rect.bottom) - lineHeight;
    }

    SaveState();
    if (!(format & kDtNoClip))
        IntersectClipRect(rect);
    SetTextAlign(kTaLeft | kTaTop);
    // Lines above or below the clip box are skipped without being laid out.
    const SRect box = ClipBox();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int64_t y = top + int64_t(i) * lineHeight;
        if (y >= box.bottom)
            break;
        if (y + lineHeight <= box.top)
            continue;
        const QString& line = lines[i];
        const int64_t w = widthOf(line);
        int64_t x = rect.left;
        if (format & kDtCenter)
            x = rect.left + (int64_t(rect.right) - rect.left - w) / 2;
        else if (format & kDtRight)
            x = rect.right - w;
        if ((format & kDtExpandTabs) && line.contains(u'\t'))
            walkTabs(line, [&](const QString& part, int cx) { TextOut(SaturateToInt(x + cx), int(y), part); });
        else
            TextOut(SaturateToInt(x), int(y), line);
        const int u = underlined[size_t(i)];
        if (u >= 0 && u < line.size()) {
            const int ux = SaturateToInt(x + fm.horizontalAdvance(line.left(u)));
            const int uw = fm.horizontalAdvance(line.mid(u, 1));
            const int uy = SaturateToInt(y + font.metrics().ascent + 1);
            FillRect({ux, uy, AddSaturated(ux, uw), AddSaturated(uy, 1)}, m_state.textColor);
        }
    }
    RestoreState();
    return total;
}

} // namespace qlx
