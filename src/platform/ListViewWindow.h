#pragma once
// The list view a ListBox object shows: a report-style list of rows with three columns (row
// number, title, time) over the page, made through IListViewFactory. The Qt back end shows a real
// list widget (platform/qt/QtListView.h); the headless one (below) keeps what it was given, so tests
// and screenshots see the list, and takes the user's actions from the test or runner.
//
// Texts are bytes in the project's code page. Rows are counted from 0 here; scripts count from 1.

#include "platform/ChildWindows.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

struct SListViewRow {
    std::string number;   // "1.", "2.", ...
    std::string title;
    std::string time;     // empty: the time column stays blank
    friend bool operator==(const SListViewRow&, const SListViewRow&) = default;
};

struct SListViewColours {
    TColor background = 0xFFFFFF;
    TColor text = 0x000000;
    TColor selection = 0x6A240A;   // the highlight of the classic desktop
    friend bool operator==(const SListViewColours&, const SListViewColours&) = default;
};

// What the user does in the list. Each listener may be empty.
struct SListViewListeners {
    // The rows selected now (one flag per row), after a click or a key in the list.
    std::function<void(const std::vector<bool>& selected)> selectionChanged;
    // A double click on a row; the point is relative to the window.
    std::function<void(int row, SPoint windowPoint)> doubleClicked;
    // Files dropped on the list, as host paths (UTF-8), in the order they came.
    std::function<void(const std::vector<std::string>& hostPaths)> filesDropped;
};

class IListViewWindow : public IChildWindow {
public:
    EChildWindowKind Kind() const override { return EChildWindowKind::ListView; }

    // Replaces every row; the selection is then `selected` (missing flags are false).
    virtual void SetRows(const std::vector<SListViewRow>& rows, const std::vector<bool>& selected) = 0;
    virtual void SetSelection(const std::vector<bool>& selected) = 0;
    // Scrolls so that the row is visible.
    virtual void EnsureVisible(int row) = 0;
    // The number and time columns are shown or hidden (the title column always shows).
    virtual void SetColumns(bool numbers, bool times) = 0;
    // Colours and font; the list is repainted at once.
    virtual void SetColours(const SListViewColours& colours) = 0;
    virtual void SetFont(const SLogFont& font) = 0;
    virtual void SetAcceptDrops(bool accept) = 0;
    virtual void SetListeners(SListViewListeners listeners) = 0;

    // Whether the rows need a vertical scroll bar now, and its width.
    virtual bool HasVerticalScrollBar() const = 0;
    virtual int VerticalScrollBarWidth() const { return 16; }
    // The first row shown.
    virtual int TopRow() const = 0;
    // True for a window that has no picture of its own: the renderer draws the list into the page
    // where the window is (headless runs, so that screenshots show it).
    virtual bool PaintsIntoPage() const { return false; }
};

class IListViewFactory {
public:
    virtual ~IListViewFactory() = default;
    // A list view over pageRect, hidden until shown. Null when the window cannot be made.
    virtual std::shared_ptr<IListViewWindow> CreateListView(const SRect& pageRect) = 0;
};

// Widths of the number and time columns while they are shown; the title takes the rest.
inline constexpr int kListNumberColumnWidth = 32;
inline constexpr int kListTimeColumnWidth = 56;

// Row height of the list for a font: its cell height and a pixel above and below, as the
// report view of the original spaced its rows.
inline int ListViewRowHeight(const SLogFont& font)
{
    return CFont(font).metrics().height + 2;
}

// ---- headless ------------------------------------------------------------------------------------

class CHeadlessListView : public IListViewWindow {
public:
    explicit CHeadlessListView(const SRect& rect) : m_rect(rect), m_rowHeight(ListViewRowHeight(m_font)) {}

    void SetRect(const SRect& pageRect) override { m_rect = pageRect; }
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override
    {
        SRect r{0, 0, m_rect.Width(), m_rect.Height()};
        if (HasVerticalScrollBar())
            r.right -= VerticalScrollBarWidth();
        return r;
    }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void SetWindowRegion(std::optional<CRegion> region) override { m_region = std::move(region); }
    std::optional<CRegion> WindowRegion() const override { return m_region; }

    void SetRows(const std::vector<SListViewRow>& rows, const std::vector<bool>& selected) override
    {
        m_rows = rows;
        SetSelection(selected);
        m_top = std::min(m_top, std::max(0, int(m_rows.size()) - 1));
    }
    void SetSelection(const std::vector<bool>& selected) override
    {
        m_selected = selected;
        m_selected.resize(m_rows.size(), false);
    }
    void EnsureVisible(int row) override
    {
        const int shown = std::max(1, VisibleRows());
        if (row < m_top)
            m_top = row;
        else if (row >= m_top + shown)
            m_top = row - shown + 1;
        m_top = std::max(0, m_top);
    }
    void SetColumns(bool numbers, bool times) override
    {
        m_numbers = numbers;
        m_times = times;
    }
    void SetColours(const SListViewColours& colours) override
    {
        m_colours = colours;
        ++m_repaints;
    }
    void SetFont(const SLogFont& font) override
    {
        m_font = font;
        m_rowHeight = ListViewRowHeight(font);
        ++m_repaints;
    }
    void SetAcceptDrops(bool accept) override { m_acceptDrops = accept; }
    void SetListeners(SListViewListeners listeners) override { m_listeners = std::move(listeners); }
    bool HasVerticalScrollBar() const override { return int(m_rows.size()) > VisibleRows(); }
    int TopRow() const override { return m_top; }
    bool PaintsIntoPage() const override { return true; }

    // What the list holds, for tests and screenshots.
    const std::vector<SListViewRow>& Rows() const { return m_rows; }
    const std::vector<bool>& Selection() const { return m_selected; }
    bool ShowsNumbers() const { return m_numbers; }
    bool ShowsTimes() const { return m_times; }
    const SListViewColours& Colours() const { return m_colours; }
    const SLogFont& Font() const { return m_font; }
    bool AcceptsDrops() const { return m_acceptDrops; }
    int Repaints() const { return m_repaints; }
    int RowHeight() const { return m_rowHeight; }
    int VisibleRows() const { return m_rect.Height() / std::max(1, m_rowHeight); }

    // The user's actions, as the runner or a test plays them.
    void UserSelect(const std::vector<bool>& selected)
    {
        SetSelection(selected);
        if (m_listeners.selectionChanged)
            m_listeners.selectionChanged(m_selected);
    }
    void UserDoubleClick(int row)
    {
        if (m_listeners.doubleClicked)
            m_listeners.doubleClicked(row, {2, (row - m_top) * m_rowHeight + 1});
    }
    // Dropped files reach the list only while it accepts them, as with a real window.
    void UserDropFiles(const std::vector<std::string>& hostPaths)
    {
        if (m_acceptDrops && m_listeners.filesDropped)
            m_listeners.filesDropped(hostPaths);
    }

private:
    SRect m_rect;
    bool m_visible = false;
    std::optional<CRegion> m_region;
    std::vector<SListViewRow> m_rows;
    std::vector<bool> m_selected;
    int m_top = 0;
    bool m_numbers = true;
    bool m_times = true;
    SListViewColours m_colours;
    SLogFont m_font;
    int m_rowHeight = 16;
    bool m_acceptDrops = false;
    int m_repaints = 0;
    SListViewListeners m_listeners;
};

class CHeadlessListViewFactory : public IListViewFactory {
public:
    std::shared_ptr<IListViewWindow> CreateListView(const SRect& pageRect) override
    {
        auto view = std::make_shared<CHeadlessListView>(pageRect);
        m_made.push_back(view);
        return view;
    }
    // Every list made so far (tests look at the newest).
    const std::vector<std::weak_ptr<CHeadlessListView>>& Made() const { return m_made; }

private:
    std::vector<std::weak_ptr<CHeadlessListView>> m_made;
};

} // namespace qlx
