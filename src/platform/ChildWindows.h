#pragma once
// Real child windows placed over the page: the scroll bars of a Bitmap object, list views, web
// views, video surfaces and the hosts of windows of other programs. The player window makes them
// through IChildWindowFactory (Qt widgets in a real window; the headless back end keeps records
// that screenshots and tests read). The renderer only places them, shows or hides them and gives each
// the region of it that stays visible: the page objects painted above a child window are cut out
// of it, so the window never hides them.
//
// Rectangles are page pixels (the window's place on the page); window regions are relative to the
// window's own top-left corner.

#include "platform/Geometry.h"
#include "platform/Region.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace qlx {

enum class EChildWindowKind : uint8_t {
    HorizontalScrollBar,
    VerticalScrollBar,
    ListView,
    WebView,
    FlashView,
    VideoSurface,
    ExternalWindow,
};

class IChildWindow {
public:
    virtual ~IChildWindow() = default;

    virtual EChildWindowKind Kind() const = 0;
    // Place on the page.
    virtual void SetRect(const SRect& pageRect) = 0;
    virtual SRect Rect() const = 0;
    // The part of the window that is not frame or bar, relative to the window (empty when the
    // whole window is frame, as for a scroll bar).
    virtual SRect ClientRect() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // The visible part, window-relative; no region makes the whole window visible again.
    virtual void SetWindowRegion(std::optional<CRegion> region) = 0;
    virtual std::optional<CRegion> WindowRegion() const = 0;
};

// A scroll bar with the range, page and position of the original scroll-bar controls: the thumb
// can move from minimum to maximum - page + 1.
struct SScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
    friend bool operator==(const SScrollInfo&, const SScrollInfo&) = default;
};

class IScrollBarWindow : public IChildWindow {
public:
    virtual void SetScrollInfo(const SScrollInfo& info) = 0;
    virtual SScrollInfo ScrollInfo() const = 0;
    // Called with the new position when the user moves the bar (arrows, track, thumb). Setting the
    // position from code does not call it.
    virtual void SetScrollListener(std::function<void(int position)> listener) = 0;
    // True for a bar that has no picture of its own: the renderer draws it into the page where the
    // window is (headless runs, so that screenshots show it).
    virtual bool PaintsIntoPage() const { return false; }
};

// The surface a video shows on: the picture of the clip's current position, which the renderer
// draws into the page where the window is (stretched over the window, inside its region), so a
// real window, full screen and a headless screenshot show the same frame.
class IVideoSurfaceWindow : public IChildWindow {
public:
    EChildWindowKind Kind() const override { return EChildWindowKind::VideoSurface; }
    // The picture to show now; null when there is none yet (the surface shows black).
    virtual const QImage* CurrentFrame() = 0;
    // The window's own shape (from a mask picture), window-relative; none for the whole window.
    // The window region above stays what the page leaves visible of it.
    virtual std::optional<CRegion> ShapeRegion() const { return std::nullopt; }
};

class IProgramWindowHost;

class IChildWindowFactory {
public:
    virtual ~IChildWindowFactory() = default;
    // A scroll bar over pageRect, hidden until shown. Null when the window cannot be made.
    virtual std::shared_ptr<IScrollBarWindow> CreateScrollBar(bool horizontal, const SRect& pageRect) = 0;
    // Thickness of a scroll bar in pixels (the height of a horizontal one, the width of a vertical
    // one), as the system metric gave it.
    virtual int ScrollBarSize() const { return 16; }
    // The host of an external program window over pageRect, hidden until shown
    // (ProgramWindowHost.h). Null where the desktop lets no window of another program be taken
    // in (no X11, headless): the page then shows the object's placeholder.
    virtual std::shared_ptr<IProgramWindowHost> CreateProgramWindowHost(const SRect& pageRect) { return nullptr; }
};

} // namespace qlx
