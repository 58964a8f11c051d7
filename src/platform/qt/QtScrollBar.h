#pragma once
// The scroll bars of Bitmap objects as real widgets over the player window's page: placed and
// clipped in page pixels and scaled with the page when the window shows it scaled. The user's
// moves (arrows, track, thumb) reach the listener; positions set from code do not.

#include "platform/ChildWindows.h"

#include <QPointer>

#include <memory>

class QObject;
class QScrollBar;

namespace qlx {

class CQtWindow;

class CQtScrollBar : public IScrollBarWindow {
public:
    CQtScrollBar(CQtWindow& window, bool horizontal, const SRect& pageRect);
    ~CQtScrollBar() override;
    CQtScrollBar(const CQtScrollBar&) = delete;
    CQtScrollBar& operator=(const CQtScrollBar&) = delete;

    EChildWindowKind Kind() const override
    {
        return m_horizontal ? EChildWindowKind::HorizontalScrollBar : EChildWindowKind::VerticalScrollBar;
    }
    void SetRect(const SRect& pageRect) override;
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override { return {}; }
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetWindowRegion(std::optional<CRegion> region) override;
    std::optional<CRegion> WindowRegion() const override { return m_region; }
    void SetScrollInfo(const SScrollInfo& info) override;
    SScrollInfo ScrollInfo() const override { return m_info; }
    void SetScrollListener(std::function<void(int position)> listener) override { m_listener = std::move(listener); }

    // The widget (for tests).
    QScrollBar* Widget() const;

private:
    void Place();

    CQtWindow& m_window;
    bool m_horizontal;
    // A child of the player window's widget, which may be destroyed first and take it along.
    QPointer<QScrollBar> m_bar;
    std::unique_ptr<QObject> m_resizeWatch;
    SRect m_rect;
    std::optional<CRegion> m_region;
    SScrollInfo m_info;
    bool m_updating = false;   // range or position set from code: the listener is not told
    std::function<void(int)> m_listener;
};

class CQtChildWindowFactory : public IChildWindowFactory {
public:
    explicit CQtChildWindowFactory(CQtWindow& window) : m_window(window) {}
    std::shared_ptr<IScrollBarWindow> CreateScrollBar(bool horizontal, const SRect& pageRect) override
    {
        return std::make_shared<CQtScrollBar>(m_window, horizontal, pageRect);
    }
    // The style's bar thickness, in page pixels.
    int ScrollBarSize() const override;
    // On X11 desktops only (QtProgramWindowHost.h).
    std::shared_ptr<IProgramWindowHost> CreateProgramWindowHost(const SRect& pageRect) override;

private:
    CQtWindow& m_window;
};

} // namespace qlx
