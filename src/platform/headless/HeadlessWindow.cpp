/*
 * Stands in for a desktop window with plain state and an in-memory frame image. The client size
 * and the frame are in page pixels; the view scale comes in only when a rectangle or point is
 * turned into screen coordinates. In see-through mode a region of the frame can be refilled with
 * the desktop colour.
 */
#include "platform/headless/HeadlessWindow.h"

#include <algorithm>
#include <cmath>

namespace qlx {

CHeadlessWindow::CHeadlessWindow() = default;

void CHeadlessWindow::SetClientSize(SSize pageSize)
{
    const int w = std::max(pageSize.cx, 0);
    const int h = std::max(pageSize.cy, 0);
    m_clientSize = {w, h};
    m_frame = ResizedFrame(m_frame, w, h, QImage::Format_RGB32, 0xFF000000u);
}

void CHeadlessWindow::PrepareBackground(const CRegion& region)
{
    if (!m_seeThrough || m_frame.isNull())
        return;
    const SRect bounds{0, 0, m_frame.width(), m_frame.height()};
    for (const SRect& r : region.Rects()) {
        // Region rectangles may reach past the frame, and the raw row writes below would then
        // leave the image.
        const SRect area = SRect::Intersect(r, bounds);
        for (int y = area.top; y < area.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(m_frame.scanLine(y));
            std::fill(row + area.left, row + area.right, 0xFF000000u | m_desktop);
        }
    }
}

SRect CHeadlessWindow::WindowRect() const
{
    // A headless window has no decorations: the outer rectangle is the scaled client area.
    const int w = int(std::lround(m_clientSize.cx * m_scale));
    // At scale 1.5 a height of 101 becomes 151.5 and rounds to 152.
    const int h = int(std::lround(m_clientSize.cy * m_scale));
    return SRect::FromSize(m_position.x, m_position.y, w, h);
}

SRect CHeadlessWindow::WorkArea() const
{
    return {0, 0, m_screen.cx, std::max(0, m_screen.cy - m_panelHeight)};
}

void CHeadlessWindow::SetWindowMask(const CRegion* region)
{
    m_mask = region ? *region : CRegion();
}

void CHeadlessWindow::SetCursor(const SCursor& cursor)
{
    // The player sets the cursor on every pointer move; the history keeps only the changes.
    const bool same = cursor.shape == m_cursor.shape && cursor.image == m_cursor.image && cursor.tag == m_cursor.tag;
    m_cursor = cursor;
    // The empty check records the first cursor even when it equals the default one.
    if (!same || m_cursors.empty())
        m_cursors.push_back(cursor);
}

SPoint CHeadlessWindow::ClientToScreen(SPoint point) const
{
    return {m_position.x + int(std::lround(point.x * m_scale)), m_position.y + int(std::lround(point.y * m_scale))};
}

} // namespace qlx
