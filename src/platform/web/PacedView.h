#pragma once
// What the factory asks of the views it made: their widget (for screenshots and pacing) and for how
// long they have been loading their page or movie (a headless run holds its clock for them, up to a
// bound, so that a page that never finishes loading holds it no longer).

#include "platform/ChildWindows.h"
#include "platform/web/PageWidget.h"

#include <QElapsedTimer>
#include <QPointer>

#include <optional>

namespace qlx {

class IPacedView {
public:
    virtual ~IPacedView() = default;
    virtual CPageWidget* Widget() const = 0;
    // Milliseconds (real time) since the view started loading, or nothing when it is not loading.
    virtual std::optional<qint64> LoadingFor() const = 0;
};

// A view whose child window is its page widget: place, visibility and region are the widget's.
template <typename TWindow>
class CPageWidgetWindow : public TWindow, public IPacedView {
public:
    void SetRect(const SRect& pageRect) override
    {
        if (m_host)
            m_host->SetPageRect(pageRect);
    }
    SRect Rect() const override { return m_host ? m_host->PageRect() : SRect{}; }
    SRect ClientRect() const override
    {
        const SRect r = Rect();
        return {0, 0, r.Width(), r.Height()};
    }
    void SetVisible(bool visible) override
    {
        if (m_host)
            m_host->SetShown(visible);
    }
    bool IsVisible() const override { return m_host && m_host->Shown(); }
    void SetWindowRegion(std::optional<CRegion> region) override
    {
        if (m_host)
            m_host->SetRegion(std::move(region));
    }
    std::optional<CRegion> WindowRegion() const override { return m_host ? m_host->Region() : std::nullopt; }
    CPageWidget* Widget() const override { return m_host.data(); }

protected:
    // The widget is a child of the player window's widget, which may go first and take it along.
    QPointer<CPageWidget> m_host;
};

class CLoadState {
public:
    void Begin()
    {
        m_loading = true;
        m_clock.start();
    }
    void End() { m_loading = false; }
    std::optional<qint64> LoadingFor() const
    {
        return m_loading ? std::optional<qint64>(m_clock.elapsed()) : std::nullopt;
    }

private:
    bool m_loading = false;
    QElapsedTimer m_clock;
};

} // namespace qlx
