/*
 * Measures, places and paints a bubble of one or two lines and passes the finished picture to the
 * pop-up window. Show runs the whole path: it hides the old bubble, then calls SizeFor, Place and
 * Render before the window gets the picture. SizeFor and Render both cut the text with Split and
 * use the same font, so what is painted matches what was measured. A device on a one-pixel image
 * serves only for text extents, so a size is known before its picture exists.
 */
#include "render/forms/Tooltip.h"

#include "platform/DrawDevice.h"

#include <cmath>

namespace qlx {

SLogFont CBubble::BubbleFont(int dpiY)
{
    SLogFont f;
    // Points become pixels at 72 points to the inch: at 96 dpi, 8 points are 10.67, rounded to 11
    // and stored as -11. The negative sign asks for character height rather than cell height.
    f.height = -int(std::lround(8.0 * dpiY / 72.0));
    f.charSet = kDefaultCharSet;
    f.clipPrecision = 18;
    f.pitchAndFamily = 32;
    return f;
}

CBubble::CBubble(IBubbleWindow* window, int dpiY, const CCodePage* codePage)
    : m_window(window), m_codePage(codePage), m_font(BubbleFont(dpiY)), m_measureImage(1, 1, QImage::Format_RGB32),
      m_measure(std::make_unique<CDrawDevice>(m_measureImage))
{
    m_measure->SetCodePage(m_codePage);
    m_measure->SelectFont(m_font);
}

// Defined here because CDrawDevice is only declared in the header, and the unique_ptr needs the
// full type to delete it.
CBubble::~CBubble() = default;

int CBubble::LineHeight() const
{
    return m_font.metrics().height + m_font.metrics().externalLeading + 6 * kBorderHeight;
}

SSize CBubble::Measure(std::string_view line) const
{
    return m_measure->TextExtent(line);
}

void CBubble::Split(std::string_view text, std::string_view& first, std::string_view& second, int& count) const
{
    const size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
        first = text;
        second = {};
        count = 1;
        return;
    }
    first = text.substr(0, feed);
    // A carriage return before the line feed is part of the line end, not of the line.
    if (first.ends_with('\r'))
        first.remove_suffix(1);
    // Later line feeds are not split again; they stay in the second part.
    second = text.substr(feed + 1);
    count = 2;
}

SSize CBubble::SizeFor(std::string_view text) const
{
    std::string_view first, second;
    int count = 1;
    Split(text, first, second, count);
    const SSize measured = Measure(second.size() > first.size() ? second : first);
    // A single line measuring 100 by 13 gives a window of 106 by 17.
    return {measured.cx + 6 * kBorderWidth, measured.cy * count + 4};
}

SPoint CBubble::Place(int x, int y, SSize size, SSize desktop)
{
    if (y < 0)
        y = 0;
    if (y + size.cy > desktop.cy)
        y = desktop.cy - size.cy - 1;
    // For x = -100 and a width of 60 the left edge becomes 100 - 30 = 70.
    if (x < 0)
        x = -x - size.cx / 2;
    if (x + size.cx > desktop.cx)
        x = desktop.cx - size.cx - 1;
    return {x, y};
}

QImage CBubble::Render(std::string_view text, SSize size) const
{
    // A QImage without width or height would be null and could not be painted on, hence at least
    // one pixel each way.
    QImage picture(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
    CDrawDevice dc(picture);
    dc.SetCodePage(m_codePage);
    const SRect window{0, 0, size.cx, size.cy};
    dc.FillRect(window, tooltip_colours::kBackground);
    dc.FrameRect(window, tooltip_colours::kBorder);
    // The client area lies inside the border; the lines are placed in its coordinates.
    const SRect client = window.Inflated(-kBorderWidth, -kBorderHeight);
    dc.SetClipRect(client);
    dc.SelectFont(m_font);
    dc.SetTextColor(tooltip_colours::kText);
    dc.SetBkMode(EBkMode::Transparent);
    dc.SetTextAlign(kTaCenter | kTaTop);
    std::string_view first, second;
    int count = 1;
    Split(text, first, second, count);
    const int centre = client.left + client.Width() / 2;
    if (count == 1) {
        dc.TextOut(centre, client.top + (client.Height() - Measure(first).cy) / 2, first);
    } else {
        dc.TextOut(centre, client.top, first);
        dc.TextOut(centre, client.top + LineHeight(), second);
    }
    return picture;
}

void CBubble::Show(int x, int y, std::string_view text, SSize desktop)
{
    if (!m_window)
        return;
    Hide();
    m_text = std::string(text);
    m_size = SizeFor(text);
    m_position = Place(x, y, m_size, desktop);
    m_window->Show(m_position, Render(text, m_size));
    m_visible = true;
}

void CBubble::Hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    if (m_window)
        m_window->Hide();
}

} // namespace qlx
