#pragma once
// The host of an external program window on an X11 desktop: a native child widget over the
// player window's page, into which the program's top-level X window is reparented. The program's
// window leaves its window manager's frame (the manager lets go of a window taken away from it),
// so inside the host it has no frame and no caption of the desktop; menus are part of the X
// window. The host follows the window's end by the X events of Qt's own connection to the server.
//
// Windows of programs are found by _NET_WM_PID, and for programs that do not set it by the
// process of their X client as the X resource extension tells it.

#include "platform/ProgramWindowHost.h"

#include <QPointer>

#include <memory>

class QObject;
class QWidget;

namespace qlx {

class CQtWindow;

class CQtProgramWindowHost : public IProgramWindowHost {
public:
    // The height of a menu bar of a Windows program (the system metric at 96 dots per inch).
    static constexpr int kMenuBarHeight = 19;
    // How often an embedded window that something else moved or sized is put back in place.
    static constexpr int kMaxCorrections = 8;

    // Null when the desktop is no X11 one.
    static std::shared_ptr<CQtProgramWindowHost> Create(CQtWindow& window, const SRect& pageRect, int scrollBarSize);

    CQtProgramWindowHost(CQtWindow& window, const SRect& pageRect, int scrollBarSize);
    ~CQtProgramWindowHost() override;
    CQtProgramWindowHost(const CQtProgramWindowHost&) = delete;
    CQtProgramWindowHost& operator=(const CQtProgramWindowHost&) = delete;

    // IChildWindow
    void SetRect(const SRect& pageRect) override;
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override { return {0, 0, m_rect.Width(), m_rect.Height()}; }
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetWindowRegion(std::optional<CRegion> region) override;
    std::optional<CRegion> WindowRegion() const override { return m_region; }

    // IProgramWindowHost
    std::vector<SProgramWindow> ProgramWindows() override;
    SProgramFrame Frame() const override;
    SSize ClientSize() const override;
    bool Embed(uint32_t window, const SRect& place) override;
    std::optional<uint32_t> Embedded() const override { return m_embedded; }
    void PlaceEmbedded(const SRect& place) override;
    void RaiseEmbedded() override;
    bool RequestClose() override;
    void DestroyEmbedded() override;
    void SetPressListener(std::function<void()> listener) override { m_onPress = std::move(listener); }
    void SetGoneListener(std::function<void()> listener) override { m_onGone = std::move(listener); }

    // The X window of the host (tests).
    uint32_t HostWindowId() const;

private:
    class CHostWidget;
    class CEventWatch;
    friend class CHostWidget;
    friend class CEventWatch;

    void Place();
    // Puts the embedded window where it goes.
    void Configure();
    // Reparents the window to be embedded into the host and shows it there.
    void TakeIn();
    void OnXEvent(const void* event);
    void Pressed();
    void Painted();

    CQtWindow& m_window;
    // A child of the player window's widget, which may be destroyed first and take it along.
    QPointer<QWidget> m_widget;
    std::unique_ptr<QObject> m_resizeWatch;
    std::unique_ptr<CEventWatch> m_events;
    SRect m_rect;
    std::optional<CRegion> m_region;
    int m_scrollBarSize = 16;
    std::optional<uint32_t> m_embedded;
    // Where the embedded window goes, and how often more it is put back there when something else
    // (the window manager letting go of it) moves or sizes it.
    SRect m_place;
    int m_corrections = 0;
    // The window manager is letting go of the window to be embedded.
    bool m_withdrawing = false;
    std::function<void()> m_onPress;
    std::function<void()> m_onGone;
};

} // namespace qlx
