#pragma once
// Scroll-bar windows of the headless back end: each bar keeps what it was given (place,
// visibility, range, region), so tests and screenshots see it, and takes the user's moves from the
// test or runner. The renderer draws it into the page, as the real bar would show.

#include "platform/ChildWindows.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qlx {

// The highest position the thumb can reach: maximum - page + 1, never below the minimum.
inline int ScrollBarTop(const SScrollInfo& info)
{
    return std::max(info.minimum, info.maximum - std::max(0, info.page - 1));
}

class CHeadlessScrollBar : public IScrollBarWindow {
public:
    CHeadlessScrollBar(bool horizontal, const SRect& rect) : m_horizontal(horizontal), m_rect(rect) {}

    EChildWindowKind Kind() const override
    {
        return m_horizontal ? EChildWindowKind::HorizontalScrollBar : EChildWindowKind::VerticalScrollBar;
    }
    void SetRect(const SRect& pageRect) override { m_rect = pageRect; }
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override { return {}; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void SetWindowRegion(std::optional<CRegion> region) override { m_region = std::move(region); }
    std::optional<CRegion> WindowRegion() const override { return m_region; }
    void SetScrollInfo(const SScrollInfo& info) override { m_info = info; }
    SScrollInfo ScrollInfo() const override { return m_info; }
    void SetScrollListener(std::function<void(int position)> listener) override { m_listener = std::move(listener); }
    bool PaintsIntoPage() const override { return true; }

    bool Horizontal() const { return m_horizontal; }

    // The user moves the thumb: the position is kept inside the range, as a real bar keeps it, and
    // the listener hears of it only when the bar really moved.
    void UserScroll(int position)
    {
        position = std::clamp(position, m_info.minimum, ScrollBarTop(m_info));
        if (position == m_info.position)
            return;
        m_info.position = position;
        if (m_listener)
            m_listener(position);
    }

private:
    bool m_horizontal;
    SRect m_rect;
    bool m_visible = false;
    std::optional<CRegion> m_region;
    SScrollInfo m_info;
    std::function<void(int)> m_listener;
};

class CHeadlessChildWindowFactory : public IChildWindowFactory {
public:
    std::shared_ptr<IScrollBarWindow> CreateScrollBar(bool horizontal, const SRect& pageRect) override
    {
        auto bar = std::make_shared<CHeadlessScrollBar>(horizontal, pageRect);
        std::erase_if(m_made, [](const auto& made) { return made.expired(); });
        m_made.push_back(bar);
        return bar;
    }
    // The bars that still exist, oldest first.
    const std::vector<std::weak_ptr<CHeadlessScrollBar>>& Made() const { return m_made; }

private:
    std::vector<std::weak_ptr<CHeadlessScrollBar>> m_made;
};

} // namespace qlx
