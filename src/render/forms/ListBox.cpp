#include "render/forms/ListBox.h"

#include "model/KindValues.h"
#include "model/PageObject.h"
#include "render/forms/EditBox.h"
#include "render/page/Compositor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <numeric>
#include <utility>

namespace qlx {

CListBoxOb::CListBoxOb(const CPageObject& object) : addDropped(ListBoxAddsDroppedFiles(object)), font(object.font) {}

std::vector<size_t> CListBoxOb::SelectedRows() const
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i])
            rows.push_back(i);
    return rows;
}

void CListBoxOb::Clear()
{
    m_items.clear();
    m_rows.clear();
    m_selected.clear();
}

void CListBoxOb::Append(SListItem item)
{
    m_items.push_back(std::move(item));
    m_rows.push_back(m_items.size() - 1);
    m_selected.push_back(false);
}

namespace {

// Each place in turn takes, with equal chance, one of the indices not yet placed.
std::vector<size_t> RandomOrder(size_t count, const TListRandom& random)
{
    std::vector<size_t> left(count);
    std::iota(left.begin(), left.end(), size_t(0));
    std::vector<size_t> order;
    order.reserve(count);
    while (!left.empty()) {
        const size_t k = random ? std::min<size_t>(random(uint32_t(left.size())), left.size() - 1) : 0;
        order.push_back(left[k]);
        left.erase(left.begin() + std::ptrdiff_t(k));
    }
    return order;
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(uint8_t(a[i]));
        const int cb = std::tolower(uint8_t(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Minutes and seconds sort before hours, minutes and seconds: the shorter form gets a blank in
// front, which is below every digit.
std::string TimeKey(const std::string& time)
{
    return std::count(time.begin(), time.end(), ':') <= 1 ? " " + time : time;
}

} // namespace

bool ListTitleLess(const SListItem& a, const SListItem& b) { return CompareNoCase(a.title, b.title) < 0; }
bool ListTimeLess(const SListItem& a, const SListItem& b) { return CompareNoCase(TimeKey(a.time), TimeKey(b.time)) < 0; }
bool ListValueLess(const SListItem& a, const SListItem& b) { return LeadingDecimal(a.title) < LeadingDecimal(b.title); }

void CListBoxOb::Shuffle(const TListRandom& random)
{
    std::vector<SListItem> shuffled;
    shuffled.reserve(m_items.size());
    for (size_t i : RandomOrder(m_items.size(), random))
        shuffled.push_back(std::move(m_items[i]));
    m_items = std::move(shuffled);
    RebuildRows();
}

void CListBoxOb::ShowInRandomOrder(const TListRandom& random)
{
    m_rows = RandomOrder(m_items.size(), random);
    m_selected.assign(m_rows.size(), false);
}

void CListBoxOb::Sort(EListSort key)
{
    switch (key) {
    case EListSort::Name: std::sort(m_items.begin(), m_items.end(), ListTitleLess); break;
    case EListSort::Time: std::sort(m_items.begin(), m_items.end(), ListTimeLess); break;
    case EListSort::Value: std::sort(m_items.begin(), m_items.end(), ListValueLess); break;
    case EListSort::Reverse: std::reverse(m_items.begin(), m_items.end()); break;
    }
    RebuildRows();
}

void CListBoxOb::RebuildRows()
{
    m_rows.resize(m_items.size());
    std::iota(m_rows.begin(), m_rows.end(), size_t(0));
    m_selected.assign(m_rows.size(), false);
}

bool CListBoxOb::DeleteRow(size_t row)
{
    if (row >= m_rows.size())
        return false;
    const size_t item = m_rows[row];
    m_items.erase(m_items.begin() + std::ptrdiff_t(item));
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(row));
    m_selected.erase(m_selected.begin() + std::ptrdiff_t(row));
    for (size_t& r : m_rows)
        if (r > item)
            --r;
    return true;
}

bool CListBoxOb::SetSelected(size_t row, bool selected)
{
    if (row >= m_selected.size())
        return false;
    m_selected[row] = selected;
    return true;
}

void CListBoxOb::SetAllSelected(bool selected)
{
    m_selected.assign(m_rows.size(), selected);
}

bool CListBoxOb::MoveSelectedTo(size_t row)
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.size() != 1 || row >= m_rows.size())
        return false;
    const size_t from = selected.front();
    const size_t item = m_rows[from];
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(from));
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(row), item);
    m_selected.assign(m_rows.size(), false);
    m_selected[row] = true;
    return true;
}

// ---- window ---------------------------------------------------------------------------------------

void CListBoxOb::AttachWindow(std::shared_ptr<IListViewWindow> window)
{
    m_window = std::move(window);
    Refresh();
}

std::shared_ptr<IListViewWindow> CListBoxOb::DetachWindow()
{
    return std::exchange(m_window, nullptr);
}

void CListBoxOb::Refresh()
{
    RefreshLook();
    RefreshRows();
}

void CListBoxOb::RefreshRows()
{
    if (!m_window)
        return;
    std::vector<SListViewRow> rows;
    rows.reserve(m_rows.size());
    char number[16];
    for (size_t i = 0; i < m_rows.size(); ++i) {
        std::snprintf(number, sizeof number, "%d.", int(i + 1));
        const SListItem& item = m_items[m_rows[i]];
        rows.push_back({number, item.title, item.time});
    }
    m_window->SetColumns(showNumbers, showTimes);
    m_window->SetRows(rows, m_selected);
}

void CListBoxOb::RefreshLook()
{
    if (!m_window)
        return;
    m_window->SetFont(font);
    m_window->SetColours(colours);
    m_window->SetAcceptDrops(acceptDrops);
}

void CListBoxOb::TakeSelection(const std::vector<bool>& selected)
{
    m_selected = selected;
    m_selected.resize(m_rows.size(), false);
}

CListBoxOb& ListBoxOf(CPageObject& object)
{
    if (!object.listBox)
        object.listBox = std::make_shared<CListBoxOb>(object);
    return *object.listBox;
}

} // namespace qlx
