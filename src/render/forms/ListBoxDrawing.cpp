// The picture of a list view for windows that have none of their own (headless runs): rows in the
// list's font and colours, the selected rows in the selection colour, a scroll bar when the rows
// do not fit, all clipped by the window's region as the real window would be.

#include "render/forms/ListBox.h"
#include "render/page/ClassicControls.h"
#include "render/page/Compositor.h"

#include <algorithm>
#include <cstdio>

namespace qlx {

// Returns before touching the device when the list has no window, or when that window is hidden or
// does not paint into the page. All later changes to clip, font and colours lie between SaveState
// and RestoreState, so the next object drawn does not inherit them.
void DrawListBox(SDrawContext& ctx, CPageObject& object)
{
    if (!object.listBox || !object.listBox->Window())
        return;
    const CListBoxOb& list = *object.listBox;
    const IListViewWindow& window = *list.Window();
    if (!window.PaintsIntoPage() || !window.IsVisible())
        return;
    CDrawDevice& dc = ctx.dc;
    const SRect rect = window.Rect();
    dc.SaveState();
    dc.IntersectClipRect(rect);
    // The region is relative to the window's own corner, so it is shifted to the window's place on
    // the page before it narrows the clip.
    if (const std::optional<CRegion> region = window.WindowRegion())
        dc.IntersectClipRegion(region->Translated(rect.left, rect.top));

    const CFont& font = ctx.compositor.FontFor(list.font);
    const int rowHeight = font.metrics().height + 2;
    const bool bar = window.HasVerticalScrollBar();
    const int barWidth = bar ? window.VerticalScrollBarWidth() : 0;
    const SRect client{rect.left, rect.top, rect.right - barWidth, rect.bottom};
    dc.FillRect(client, list.colours.background);
    dc.SelectFont(font);
    dc.SetBkMode(EBkMode::Transparent);

    const int numberWidth = list.showNumbers ? kListNumberColumnWidth : 0;
    const int timeWidth = list.showTimes ? kListTimeColumnWidth : 0;
    // The columns carry only left and right; cell supplies top and bottom for each row. In a
    // narrow list the time column gives way to the numbers: with a client 60 wide, numbers 30 and
    // times 50, it starts at max(30, 10) = 30 and the title gets no width.
    const SRect numberColumn{client.left, 0, client.left + numberWidth, 0};
    const SRect timeColumn{std::max(numberColumn.right, client.right - timeWidth), 0, client.right, 0};
    const SRect titleColumn{numberColumn.right, 0, timeColumn.left, 0};
    const size_t first = size_t(std::max(0, window.TopRow()));
    char number[16];
    for (size_t row = first; row < list.RowCount(); ++row) {
        // With a row height of 16, a client top of 100 and row 3 on top, row 5 is drawn at 132. A
        // last row that fits only in part is still drawn and cut by the clip.
        const int top = client.top + int(row - first) * rowHeight;
        if (top >= client.bottom)
            break;
        // The selection may hold fewer entries than there are rows; a row beyond its end counts as
        // not selected.
        const bool selected = row < list.Selection().size() && list.Selection()[row];
        if (selected)
            dc.FillRect({client.left, top, client.right, top + rowHeight}, list.colours.selection);
        dc.SetTextColor(selected ? TColor(0xFFFFFF) : list.colours.text);
        const SListItem& item = list.ItemOfRow(row);
        auto cell = [&](const SRect& column, std::string_view text, uint32_t align) {
            // Two pixels are kept free on each side, so a column of 4 or less has no room for
            // text.
            if (column.Width() > 4)
                dc.DrawText({column.left + 2, top, column.right - 2, top + rowHeight}, text,
                            align | kDtSingleLine | kDtVCenter | kDtNoPrefix);
        };
        std::snprintf(number, sizeof number, "%d.", int(row + 1));
        if (numberWidth)
            cell(numberColumn, number, kDtRight);
        cell(titleColumn, item.title, kDtLeft);
        if (timeWidth)
            cell(timeColumn, item.time, kDtRight);
    }
    if (bar) {
        const SRect track{client.right, rect.top, rect.right, rect.bottom};
        dc.FillRect(track, 0xE0E0E0);
        DrawScrollArrow(dc, {track.left, track.top, track.right, track.top + barWidth}, EArrow::Up, kLookRaised);
        DrawScrollArrow(dc, {track.left, track.bottom - barWidth, track.right, track.bottom}, EArrow::Down, kLookRaised);
    }
    dc.RestoreState();
}

} // namespace qlx
