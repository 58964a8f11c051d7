/*
 * Hit-tests mouse events against the list views and scroll bars the two factories have made and
 * turns them into the calls a user's click would cause. Route is the entry: a press finds its
 * window through BarAt, then ListAt, and goes on to PressBar or PressList. A press on a thumb only
 * records the grip; the moves that follow scroll through DragThumb until the release clears the
 * state. The windows are held weakly between events, so a held press does not keep one alive.
 */
#include "platform/headless/HeadlessChildInput.h"

#include "platform/ListViewWindow.h"
#include "platform/ScrollBarWindow.h"

#include <algorithm>

namespace qlx {

namespace {

// Whether the point lies on the window: inside its rectangle and its region.
template <class TWindow>
bool OnWindow(const TWindow& window, SPoint point)
{
    if (!window.IsVisible())
        return false;
    const SRect r = window.Rect();
    if (!r.Contains(point))
        return false;
    const std::optional<CRegion> region = window.WindowRegion();
    // The region is relative to the window's corner, so the point is shifted before the test; a
    // window without a region counts with its whole rectangle.
    return !region || region->Contains(SPoint{point.x - r.left, point.y - r.top});
}

// The topmost window of the list at the point: the one made last.
template <class TWindow>
std::shared_ptr<TWindow> WindowAt(const std::vector<std::weak_ptr<TWindow>>& made, SPoint point)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (std::shared_ptr<TWindow> window = it->lock(); window && OnWindow(*window, point))
            return window;
    return nullptr;
}

} // namespace

std::shared_ptr<CHeadlessListView> CHeadlessChildInput::ListAt(SPoint point) const
{
    return WindowAt(m_lists.Made(), point);
}

std::shared_ptr<CHeadlessScrollBar> CHeadlessChildInput::BarAt(SPoint point) const
{
    return WindowAt(m_bars.Made(), point);
}

bool CHeadlessChildInput::Route(const SInputEvent& event)
{
    using EKind = SInputEvent::EKind;
    switch (event.kind) {
    case EKind::MouseDown:
    case EKind::MouseDoubleClick: {
        if (std::shared_ptr<CHeadlessScrollBar> bar = BarAt(event.point)) {
            // Remembered for any button, so that the matching release is taken too; only the left
            // button acts on the bar.
            m_pressed = bar;
            if (event.button == EMouseButton::Left)
                PressBar(bar, event.point);
            return true;
        }
        if (std::shared_ptr<CHeadlessListView> list = ListAt(event.point)) {
            m_pressed = list;
            if (event.button == EMouseButton::Left)
                PressList(*list, event.point, event.kind == EKind::MouseDoubleClick);
            return true;
        }
        return false;
    }
    case EKind::MouseMove:
        // A held thumb follows the mouse even when the pointer has left the bar.
        if (std::shared_ptr<CHeadlessScrollBar> bar = m_dragged.lock()) {
            DragThumb(*bar, event.point);
            return true;
        }
        return !m_pressed.expired() || BarAt(event.point) || ListAt(event.point);
    case EKind::MouseUp: {
        // Read before the reset, which would make every release look untaken.
        const bool taken = !m_pressed.expired();
        m_pressed.reset();
        m_dragged.reset();
        return taken;
    }
    default:
        return false;
    }
}

void CHeadlessChildInput::PressList(CHeadlessListView& list, SPoint point, bool doubleClick)
{
    // A press beside the rows (below the last, or on the list's own scroll bar) selects nothing.
    const SRect r = list.Rect();
    if (point.x - r.left >= list.ClientRect().right)
        return;
    // With the top row 5, rows 20 high and a point 45 below the top edge, this is 5 + 2 = row 7.
    const int row = list.TopRow() + (point.y - r.top) / std::max(1, list.RowHeight());
    const bool onRow = row >= 0 && row < int(list.Rows().size());
    std::vector<bool> selected(list.Rows().size(), false);
    if (onRow)
        selected[size_t(row)] = true;
    // A press below the last row leaves all flags false and so clears the selection; an unchanged
    // selection is not reported again.
    if (selected != list.Selection())
        list.UserSelect(selected);
    if (doubleClick && onRow)
        list.UserDoubleClick(row);
}

void CHeadlessChildInput::PressBar(const std::shared_ptr<CHeadlessScrollBar>& pressed, SPoint point)
{
    CHeadlessScrollBar& bar = *pressed;
    const SRect r = bar.Rect();
    const bool horizontal = bar.Horizontal();
    const SScrollInfo info = bar.ScrollInfo();
    const SScrollBarParts parts = ScrollBarPartsOf(r, horizontal, info);
    const int along = horizontal ? point.x - r.left : point.y - r.top;
    // The steps of the window's own bar: a tenth of the page for an arrow, a page for the track.
    const int line = std::max(1, info.page / 10), page = std::max(1, info.page);
    if (along < parts.arrow) {
        bar.UserScroll(info.position - line);
    } else if (along >= parts.length - parts.arrow) {
        bar.UserScroll(info.position + line);
    } else if (parts.thumb > 0) {
        // Measured from the end of the first arrow, as thumbAt is. Without a thumb, a press
        // between the arrows does nothing.
        const int inTrack = along - parts.arrow;
        if (inTrack < parts.thumbAt) {
            bar.UserScroll(info.position - page);
        } else if (inTrack >= parts.thumbAt + parts.thumb) {
            bar.UserScroll(info.position + page);
        } else {
            // Where in the thumb it was caught: thumbAt 20 and a press at 26 give 6, which
            // DragThumb subtracts so the thumb does not jump to the pointer.
            m_grip = inTrack - parts.thumbAt;
            m_dragged = pressed;
        }
    }
}

void CHeadlessChildInput::DragThumb(CHeadlessScrollBar& bar, SPoint point)
{
    const SRect r = bar.Rect();
    const bool horizontal = bar.Horizontal();
    const SScrollInfo info = bar.ScrollInfo();
    const SScrollBarParts parts = ScrollBarPartsOf(r, horizontal, info);
    // The pixels the thumb can travel; the return on zero also keeps the division below valid.
    const int room = parts.track - parts.thumb;
    if (room <= 0)
        return;
    const int along = (horizontal ? point.x - r.left : point.y - r.top) - parts.arrow - m_grip;
    const int top = ScrollBarTop(info);
    const int64_t at = std::clamp(along, 0, room);
    // Adding half the room rounds to the nearest position: minimum 0, top 10, room 40 and at 6
    // give (60 + 20) / 40 = 2. The product is taken in 64 bits so a wide range cannot overflow it.
    bar.UserScroll(info.minimum + int((at * (int64_t(top) - info.minimum) + room / 2) / room));
}

} // namespace qlx
