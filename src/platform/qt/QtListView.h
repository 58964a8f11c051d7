#pragma once
// The list view of ListBox objects as a real widget over the player window's page: a three-column
// report list (number, title, time) without header, placed and clipped in page pixels and scaled
// with the page when the window shows it scaled. It takes the user's clicks, double clicks and
// dropped files and hands them to the listeners.

#include "platform/CodePage.h"
#include "platform/ListViewWindow.h"

#include <QPointer>

#include <memory>

class QObject;

namespace qlx {

class CQtWindow;

class CQtListView : public IListViewWindow {
public:
    CQtListView(CQtWindow& window, const SRect& pageRect, CCodePage codePage);
    ~CQtListView() override;
    CQtListView(const CQtListView&) = delete;
    CQtListView& operator=(const CQtListView&) = delete;

    void SetRect(const SRect& pageRect) override;
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetWindowRegion(std::optional<CRegion> region) override;
    std::optional<CRegion> WindowRegion() const override { return m_region; }

    void SetRows(const std::vector<SListViewRow>& rows, const std::vector<bool>& selected) override;
    void SetSelection(const std::vector<bool>& selected) override;
    void EnsureVisible(int row) override;
    void SetColumns(bool numbers, bool times) override;
    void SetColours(const SListViewColours& colours) override;
    void SetFont(const SLogFont& font) override;
    void SetAcceptDrops(bool accept) override;
    void SetListeners(SListViewListeners listeners) override { m_listeners = std::move(listeners); }
    bool HasVerticalScrollBar() const override;
    int VerticalScrollBarWidth() const override;
    int TopRow() const override;

    // The widget (for tests).
    QObject* Widget() const;
    // The texts of a row as the widget shows them (for tests).
    std::vector<QString> RowTexts(int row) const;

private:
    class CTree;
    void Place();
    void ApplyFont();
    void ApplyColumns();
    void ReportSelection();

    CQtWindow& m_window;
    CCodePage m_codePage;
    // The widget is a child of the player window's widget, which may be destroyed first and take
    // it along: the guard tells.
    QPointer<CTree> m_tree;
    std::unique_ptr<QObject> m_resizeWatch;
    SRect m_rect;
    std::optional<CRegion> m_region;
    SLogFont m_font;
    bool m_numbers = true;
    bool m_times = true;
    bool m_updating = false;   // selection set from code: the listener is not told
    SListViewListeners m_listeners;
};

class CQtListViewFactory : public IListViewFactory {
public:
    CQtListViewFactory(CQtWindow& window, CCodePage codePage) : m_window(window), m_codePage(std::move(codePage)) {}
    std::shared_ptr<IListViewWindow> CreateListView(const SRect& pageRect) override
    {
        return std::make_shared<CQtListView>(m_window, pageRect, m_codePage);
    }

private:
    CQtWindow& m_window;
    CCodePage m_codePage;
};

} // namespace qlx
