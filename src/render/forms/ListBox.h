#pragma once
// ListBox objects: a numbered list of items shown in a real list view over the page (three
// columns: row number, title, time). CListBoxOb is the list itself: the items, the order the rows
// show them in, the selection, the columns, colours and font. It lives with the object
// (CPageObject::listBox), so the list survives its window, which exists only while the object's
// page is shown; every change is handed on to the window when there is one.
//
// Rows are counted from 0 here; the commands count from 1.

#include "model/PageObject.h"
#include "platform/ListViewWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qlx {

class CPageObject;
struct SDrawContext;

struct SListItem {
    std::string title;
    std::string time;    // shown in the time column when not empty
    std::string value;   // hidden value (a tag): listed instead of the title when not empty
    friend bool operator==(const SListItem&, const SListItem&) = default;
};

// A uniform random integer from 0 to bound - 1.
using TListRandom = std::function<uint32_t(uint32_t bound)>;

enum class EListSort : uint8_t { Name, Time, Value, Reverse };

class CListBoxOb {
public:
    CListBoxOb() = default;
    explicit CListBoxOb(const CPageObject& object);

    size_t RowCount() const { return m_rows.size(); }
    const std::vector<SListItem>& Items() const { return m_items; }
    // The item shown in a row.
    const SListItem& ItemOfRow(size_t row) const { return m_items[m_rows[row]]; }
    const std::vector<bool>& Selection() const { return m_selected; }
    std::vector<size_t> SelectedRows() const;

    void Clear();
    // A new last item in a new last row.
    void Append(SListItem item);
    // The items in a new order: each in turn is drawn with equal chance from those not yet placed.
    void Shuffle(const TListRandom& random);
    // The rows show the items in a random order drawn the same way; the items keep theirs.
    void ShowInRandomOrder(const TListRandom& random);
    // The items sorted (not stably) or reversed; the rows follow the items again.
    void Sort(EListSort key);
    // False when the row does not exist.
    bool DeleteRow(size_t row);
    bool SetSelected(size_t row, bool selected);
    void SetAllSelected(bool selected);
    // With exactly one row selected, moves it to `row` (it stays selected). False otherwise.
    bool MoveSelectedTo(size_t row);

    // Options.
    bool showNumbers = true;
    bool showTimes = true;
    bool acceptDrops = false;   // the window takes dropped files
    bool addDropped = false;    // dropped files become items
    SListViewColours colours;
    SLogFont font = DefaultObjectFont();

    // The window (none while the object's page is not shown).
    IListViewWindow* Window() const { return m_window.get(); }
    const std::shared_ptr<IListViewWindow>& WindowPtr() const { return m_window; }
    // Takes a window and gives it everything the list holds.
    void AttachWindow(std::shared_ptr<IListViewWindow> window);
    std::shared_ptr<IListViewWindow> DetachWindow();
    // Rows (renumbered), selection, columns, colours, font and drop setting to the window.
    void Refresh();
    void RefreshRows();
    void RefreshLook();
    // The user changed the selection in the window.
    void TakeSelection(const std::vector<bool>& selected);

private:
    void RebuildRows();

    std::vector<SListItem> m_items;
    std::vector<size_t> m_rows;     // item index of each row
    std::vector<bool> m_selected;   // per row
    std::shared_ptr<IListViewWindow> m_window;
};

// Ascending orders of the sorts: titles and times without regard to letter case (a time with at
// most one ":" compares as if a blank stood in front of it), values by the title's leading number.
bool ListTitleLess(const SListItem& a, const SListItem& b);
bool ListTimeLess(const SListItem& a, const SListItem& b);
bool ListValueLess(const SListItem& a, const SListItem& b);

// The item list of a ListBox object, made on first use.
CListBoxOb& ListBoxOf(CPageObject& object);

// The drawer of kind 29. A list view is a window of its own and the page shows nothing of it,
// except where the window has no picture (headless runs): then the list is drawn into the page as
// the window would show it, clipped by the window's region.
void DrawListBox(SDrawContext& context, CPageObject& object);

} // namespace qlx
