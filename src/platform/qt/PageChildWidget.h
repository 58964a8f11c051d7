#pragma once
// Helpers shared by the Qt widgets placed over the page (list views, scroll bars): following the
// page's place in the window, and clipping a widget by its window region at the page's scale.

#include "platform/Region.h"

#include <QEvent>
#include <QObject>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>

namespace qlx {

// Calls back when the watched widget is resized (the page's place in the window changes).
class CResizeWatch : public QObject {
public:
    explicit CResizeWatch(std::function<void()> onResize) : m_onResize(std::move(onResize)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_onResize)
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

// Masks the widget by a window-relative region given in page pixels; no region shows it whole.
inline void ApplyScaledRegion(QWidget& widget, const std::optional<CRegion>& region, double scale)
{
    if (!region) {
        widget.clearMask();
        return;
    }
    QRegion scaled;
    for (const SRect& r : region->Rects()) {
        const int l = int(std::floor(r.left * scale)), t = int(std::floor(r.top * scale));
        scaled += QRect(l, t, int(std::ceil(r.right * scale)) - l, int(std::ceil(r.bottom * scale)) - t);
    }
    // An empty mask would show the whole widget: a window covered everywhere gets a null pixel.
    widget.setMask(scaled.isEmpty() ? QRegion(-1, -1, 1, 1) : scaled);
}

} // namespace qlx
