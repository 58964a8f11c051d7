/*
 * Shows rows of number, title and time in a tree widget laid over the player window's page.
 * Rectangle, region, font and column widths are kept in page units and scaled afresh by Place,
 * which the resize watch calls. Changes made from code raise a flag that keeps the selection
 * listener quiet, while the user's own selection goes through to it. The parent widget may delete
 * the tree first, so the methods check that it still exists before they use it.
 */
#include "platform/qt/QtListView.h"

#include "platform/qt/PageChildWidget.h"

#include "platform/Font.h"
#include "platform/QtColor.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>
#include <functional>

namespace qlx {

// The widget: a tree without branches used as a report list, taking dropped files.
class CQtListView::CTree : public QTreeWidget {
public:
    CTree(CQtListView& owner, QWidget* parent) : QTreeWidget(parent), m_owner(owner) {}

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Without acceptance here Qt sends no move or drop events for the drag; one that carries
        // no URLs is left unaccepted.
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // Only local files are passed on; a drop of web links alone leaves this empty and the
        // listener uncalled.
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        event->acceptProposedAction();
        if (!paths.empty() && m_owner.m_listeners.filesDropped)
            m_owner.m_listeners.filesDropped(paths);
    }

private:
    CQtListView& m_owner;
};

CQtListView::CQtListView(CQtWindow& window, const SRect& pageRect, CCodePage codePage)
    : m_window(window), m_codePage(std::move(codePage)), m_rect(pageRect)
{
    m_tree = new CTree(*this, window.widget());
    CTree& tree = *m_tree;
    tree.setColumnCount(3);
    tree.setHeaderHidden(true);
    tree.setRootIsDecorated(false);
    tree.setItemsExpandable(false);
    tree.setUniformRowHeights(true);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setFrameShape(QFrame::StyledPanel);
    tree.header()->setStretchLastSection(false);
    // The title column takes the width the other two leave, so ApplyColumns sets widths only for
    // columns 0 and 2.
    tree.header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tree.setAutoFillBackground(true);
    tree.hide();
    QObject::connect(&tree, &QTreeWidget::itemSelectionChanged, [this] { ReportSelection(); });
    QObject::connect(&tree, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* item, int) {
        if (!m_listeners.doubleClicked || !item)
            return;
        // The row's middle, in the list's own page pixels.
        const QRect r = m_tree->visualItemRect(item);
        // Widget pixels become page pixels by division, and the lower limit keeps a scale of 0
        // from dividing. A row centred at 30 with scale 1.5 reports y = 20.
        const double scale = std::max(0.01, m_window.Mapping().scale);
        m_listeners.doubleClicked(m_tree->indexOfTopLevelItem(item),
                                  {int(std::floor((r.left() + 2) / scale)), int(std::floor(r.center().y() / scale))});
    });
    m_resizeWatch = std::make_unique<CResizeWatch>([this] { Place(); });
    if (QWidget* parent = window.widget())
        parent->installEventFilter(m_resizeWatch.get());
    ApplyFont();
    ApplyColumns();
    Place();
}

CQtListView::~CQtListView()
{
    // Null when the parent widget has already deleted the tree, and deleting null does nothing.
    delete m_tree.data();
}

QObject* CQtListView::Widget() const { return m_tree.data(); }

// Font and column widths depend on the scale just as the geometry does, so they are applied again
// with it.
void CQtListView::Place()
{
    if (!m_tree)
        return;
    const SViewMapping mapping = m_window.Mapping();
    m_tree->setGeometry(mapping.ToWidget(m_rect));
    ApplyFont();
    ApplyColumns();
    SetWindowRegion(m_region);
}

void CQtListView::SetRect(const SRect& pageRect)
{
    m_rect = pageRect;
    Place();
}

// In page pixels from 0, 0: a list 200 wide with a scroll bar of 16 gives a right edge of 184.
SRect CQtListView::ClientRect() const
{
    SRect r{0, 0, m_rect.Width(), m_rect.Height()};
    if (HasVerticalScrollBar())
        r.right -= VerticalScrollBarWidth();
    return r;
}

void CQtListView::SetVisible(bool visible)
{
    if (m_tree)
        m_tree->setVisible(visible);
}
// isHidden tells what SetVisible last asked for, even while the player window itself is not shown.
bool CQtListView::IsVisible() const { return m_tree && !m_tree->isHidden(); }

void CQtListView::SetWindowRegion(std::optional<CRegion> region)
{
    if (!m_tree)
        return;
    m_region = std::move(region);
    ApplyScaledRegion(*m_tree, m_region, m_window.Mapping().scale);
}

void CQtListView::SetRows(const std::vector<SListViewRow>& rows, const std::vector<bool>& selected)
{
    if (!m_tree)
        return;
    // Clearing can change the selection, and the flag keeps that from the listener. It is lowered
    // before SetSelection, which raises and lowers it for itself.
    m_updating = true;
    m_tree->clear();
    QList<QTreeWidgetItem*> items;
    for (const SListViewRow& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{m_codePage.ToUnicode(row.number), m_codePage.ToUnicode(row.title),
                                                     m_codePage.ToUnicode(row.time)});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items.push_back(item);
    }
    // The tree owns the items from here on; clear() deletes them at the next call.
    m_tree->addTopLevelItems(items);
    m_updating = false;
    SetSelection(selected);
}

// Rows past the end of the vector are deselected: with three rows and {true}, only row 0 ends up
// selected.
void CQtListView::SetSelection(const std::vector<bool>& selected)
{
    if (!m_tree)
        return;
    m_updating = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setSelected(size_t(i) < selected.size() && selected[size_t(i)]);
    m_updating = false;
}

void CQtListView::ReportSelection()
{
    if (!m_tree)
        return;
    if (m_updating || !m_listeners.selectionChanged)
        return;
    // The listener gets one flag for each row, in row order, not just the rows that changed.
    std::vector<bool> selected(size_t(m_tree->topLevelItemCount()), false);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        selected[size_t(i)] = m_tree->topLevelItem(i)->isSelected();
    m_listeners.selectionChanged(selected);
}

void CQtListView::EnsureVisible(int row)
{
    if (!m_tree)
        return;
    if (QTreeWidgetItem* item = m_tree->topLevelItem(row))
        m_tree->scrollToItem(item);
}

void CQtListView::SetColumns(bool numbers, bool times)
{
    m_numbers = numbers;
    m_times = times;
    ApplyColumns();
}

void CQtListView::ApplyColumns()
{
    if (!m_tree)
        return;
    const double scale = m_window.Mapping().scale;
    m_tree->setColumnHidden(0, !m_numbers);
    m_tree->setColumnHidden(2, !m_times);
    m_tree->setColumnWidth(0, int(std::lround(kListNumberColumnWidth * scale)));
    m_tree->setColumnWidth(2, int(std::lround(kListTimeColumnWidth * scale)));
}

void CQtListView::SetColours(const SListViewColours& colours)
{
    if (!m_tree)
        return;
    QPalette palette = m_tree->palette();
    // The inactive group gets the same colours, so the selection looks the same when the list
    // loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, ToQColor(colours.background));
        palette.setColor(group, QPalette::Window, ToQColor(colours.background));
        palette.setColor(group, QPalette::Text, ToQColor(colours.text));
        palette.setColor(group, QPalette::Highlight, ToQColor(colours.selection));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_tree->setPalette(palette);
    m_tree->viewport()->update();
}

void CQtListView::SetFont(const SLogFont& font)
{
    m_font = font;
    ApplyFont();
}

void CQtListView::ApplyFont()
{
    if (!m_tree)
        return;
    // Starts from the unscaled m_font each time, so repeated calls do not add up. A size of 13
    // pixels at scale 1.5 becomes 20; a font without a pixel size keeps its size.
    QFont font = CFont(m_font).qt();
    const double scale = m_window.Mapping().scale;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    m_tree->setFont(font);
    m_tree->viewport()->update();
}

void CQtListView::SetAcceptDrops(bool accept)
{
    if (!m_tree)
        return;
    m_tree->setAcceptDrops(accept);
    // Drag events of a scroll area arrive at its viewport, so that must accept drops too.
    m_tree->viewport()->setAcceptDrops(accept);
    m_tree->setDragDropMode(accept ? QAbstractItemView::DropOnly : QAbstractItemView::NoDragDrop);
}

// Rows that fill the height exactly need no bar: ten rows of 15 in a height of 150 give false.
bool CQtListView::HasVerticalScrollBar() const
{
    if (!m_tree)
        return false;
    // Decided in page pixels from the rows, as the headless list does, so both agree on the width
    // a moved list takes.
    return m_tree->topLevelItemCount() * ListViewRowHeight(m_font) > m_rect.Height();
}

int CQtListView::VerticalScrollBarWidth() const
{
    if (!m_tree)
        return 16;
    const double scale = std::max(0.01, m_window.Mapping().scale);
    // The style answers in widget pixels: 16 at scale 2 is 8 page pixels.
    const int pixels = m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree.data());
    return std::max(1, int(std::lround(pixels / scale)));
}

int CQtListView::TopRow() const
{
    if (!m_tree)
        return 0;
    // The row in the viewport's top left corner counts even when it is partly scrolled out; an
    // empty list gives 0.
    const QModelIndex index = m_tree->indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

std::vector<QString> CQtListView::RowTexts(int row) const
{
    if (!m_tree)
        return {};
    std::vector<QString> texts;
    // Hidden columns are included; a row out of range gives no texts.
    if (QTreeWidgetItem* item = m_tree->topLevelItem(row))
        for (int c = 0; c < 3; ++c)
            texts.push_back(item->text(c));
    return texts;
}

} // namespace qlx
