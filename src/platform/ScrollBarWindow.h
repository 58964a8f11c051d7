#pragma once
// Scroll-bar windows of the headless back end: each bar keeps what it was given (place,
// visibility, range, region), so tests and screenshots see it, and takes the user's moves from the
// test or runner. The renderer draws it into the page, as the real bar would show.

#include "platform/ChildWindows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace qlx {

// The highest position the thumb can reach: maximum - page + 1, never below the minimum.
inline int ScrollBarTop(const SScrollInfo& info)
{
    return std::max(info.minimum, info.maximum - std::max(0, info.page - 1));
}

// Where the parts of a bar window lie along it, in page pixels from its start, as the classic
// desktop laid them out: an arrow button at each end, the track between them, and in the track a
// thumb sized by the page, when the range is larger than a page (thumb 0 otherwise).
struct SScrollBarParts {
    int length = 0;    // of the whole bar
    int arrow = 0;     // of each arrow button
    int track = 0;     // between the arrows
    int thumbAt = 0;   // from the track's start
    int thumb = 0;
};

inline SScrollBarParts ScrollBarPartsOf(const SRect& rect, bool horizontal, const SScrollInfo& info)
{
    SScrollBarParts parts;
    const int64_t length = horizontal ? int64_t(rect.right) - rect.left : int64_t(rect.bottom) - rect.top;
    const int64_t thick = horizontal ? int64_t(rect.bottom) - rect.top : int64_t(rect.right) - rect.left;
    if (length <= 0 || thick <= 0 || length > std::numeric_limits<int>::max())
        return parts;
    parts.length = int(length);
    parts.arrow = int(std::min(thick, length / 2));
    parts.track = parts.length - 2 * parts.arrow;
    const int64_t range = int64_t(info.maximum) - info.minimum + 1;
    const int top = ScrollBarTop(info);
    if (parts.track <= 0 || range <= 0 || info.page >= range || top <= info.minimum)
        return parts;
    parts.thumb = int(std::clamp<int64_t>(info.page > 0 ? int64_t(parts.track) * info.page / range : thick,
                                          std::min(8, parts.track), parts.track));
    parts.thumbAt = int(int64_t(parts.track - parts.thumb) *
                        (int64_t(std::clamp(info.position, info.minimum, top)) - info.minimum) /
                        (int64_t(top) - info.minimum));
    return parts;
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
