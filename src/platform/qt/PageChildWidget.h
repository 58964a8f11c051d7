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

// The event the player window's widget receives when the page moves or scales under its child
// widgets without the widget being resized (the scale of a maximised or full-screen window).
inline QEvent::Type PagePlacementChangedEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Calls back when the page's place in the watched widget changes: the widget is resized, or the
// page moved or scaled inside it.
class CResizeWatch : public QObject {
public:
    explicit CResizeWatch(std::function<void()> onResize) : m_onResize(std::move(onResize)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Resize || event->type() == PagePlacementChangedEvent()) && m_onResize)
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
