#pragma once
// The tooltip bubble's pop-up window: a small borderless window above all others that shows a
// picture (the renderer draws the bubble, text and border included) at a screen position and
// never takes the keyboard focus. The Qt back end shows a real pop-up (platform/qt/QtTooltip.h);
// the headless one keeps what it was asked to show.

#include "platform/Geometry.h"

#include <QImage>

namespace qlx {

class IBubbleWindow {
public:
    virtual ~IBubbleWindow() = default;
    // Places the window with its top-left corner at a screen point, sized to the picture, and
    // shows it without activating it.
    virtual void Show(SPoint screenTopLeft, const QImage& picture) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
};

class CHeadlessBubbleWindow : public IBubbleWindow {
public:
    void Show(SPoint screenTopLeft, const QImage& picture) override
    {
        m_position = screenTopLeft;
        m_picture = picture;
        m_visible = true;
        ++m_shows;
    }
    void Hide() override { m_visible = false; }
    bool IsVisible() const override { return m_visible; }

    SPoint Position() const { return m_position; }
    const QImage& Picture() const { return m_picture; }
    int Shows() const { return m_shows; }

private:
    SPoint m_position;
    QImage m_picture;
    bool m_visible = false;
    int m_shows = 0;
};

} // namespace qlx
