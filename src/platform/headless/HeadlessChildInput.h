#pragma once
// The mouse over the list views and scroll bars of a headless run. In a window these are widgets
// of their own that take the clicks where they lie; headless they are pictures in the page, so the
// events reach them here before the page: a press on a row selects it, a double click on it is the
// list's double click, a press on a bar's arrow moves it a tenth of a page, on its track a page,
// and its thumb can be dragged. What a window over the page took never reaches the page, nor does
// the release of a press it took.

#include "platform/headless/HeadlessMessageLoop.h"

#include <memory>

namespace qlx {

class CHeadlessChildWindowFactory;
class CHeadlessListViewFactory;
class CHeadlessListView;
class CHeadlessScrollBar;

class CHeadlessChildInput : public IInputRouter {
public:
    CHeadlessChildInput(const CHeadlessListViewFactory& lists, const CHeadlessChildWindowFactory& bars)
        : m_lists(lists), m_bars(bars)
    {
    }

    bool Route(const SInputEvent& event) override;

private:
    std::shared_ptr<CHeadlessListView> ListAt(SPoint point) const;
    std::shared_ptr<CHeadlessScrollBar> BarAt(SPoint point) const;
    void PressList(CHeadlessListView& list, SPoint point, bool doubleClick);
    void PressBar(const std::shared_ptr<CHeadlessScrollBar>& bar, SPoint point);
    void DragThumb(CHeadlessScrollBar& bar, SPoint point);

    const CHeadlessListViewFactory& m_lists;
    const CHeadlessChildWindowFactory& m_bars;
    // The window that took the last press, until its release.
    std::weak_ptr<void> m_pressed;
    std::weak_ptr<CHeadlessScrollBar> m_dragged;   // a thumb held, and where along it
    int m_grip = 0;
};

} // namespace qlx
