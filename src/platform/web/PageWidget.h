#pragma once
// The widget a browser view lives in over the page. In the player's window it is a child of the
// window's client widget, placed and clipped in page pixels at the scale the window shows the page
// with; in headless runs it is a window of its own on the offscreen platform at scale 1, whose
// picture the screenshots lay over the page. It paints a picture of its own (a web host's status
// line) under its children.

#include "platform/Geometry.h"
#include "platform/Region.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace qlx {

class CQtWindow;

class CPageWidget : public QWidget {
public:
    // window: the player's window, or null for a headless run.
    explicit CPageWidget(CQtWindow* window);
    ~CPageWidget() override;

    void SetPageRect(const SRect& rect);
    SRect PageRect() const { return m_rect; }
    // The visible part, relative to the widget's page rectangle.
    void SetRegion(std::optional<CRegion> region);
    const std::optional<CRegion>& Region() const { return m_region; }
    void SetPicture(const QImage& picture);
    void SetShown(bool shown);
    bool Shown() const { return m_shown; }

    // Widget pixels per page pixel.
    double Scale() const;
    // A rectangle relative to the page rectangle, in widget pixels.
    QRect ToWidget(const SRect& inside) const;
    // Called after the widget was placed anew (the window's scale may have changed).
    void SetPlacedListener(std::function<void()> listener) { m_placed = std::move(listener); }

    // What a user would see of the widget, at page scale, clipped by its region (headless
    // screenshots draw it at its page rectangle).
    QImage PagePicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    CQtWindow* m_window;
    QPointer<QWidget> m_parent;
    std::unique_ptr<QObject> m_resizeWatch;
    SRect m_rect;
    std::optional<CRegion> m_region;
    QImage m_picture;
    bool m_shown = false;
    std::function<void()> m_placed;
};

} // namespace qlx
