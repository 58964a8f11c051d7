#pragma once
// The player's top-level window as the platform gives it: caption, frame and buttons, size and
// place, stacking, full screen, a shaped outline, the pointer cursor, mouse capture and the frame
// image the page is painted into. The frame image is the client area: the Qt back end's real
// window shows it multiplied by the view scale from the top-left corner, so a window sized larger
// than the page has more client area around the page (full screen alone fits the page to the
// screen and letterboxes it); input is mapped back to page pixels. The headless window records
// what is asked of it.
//
// Sizes of the client area are page pixels. Positions are screen pixels of the outer window.

#include "platform/Cursor.h"
#include "platform/Geometry.h"
#include "platform/Region.h"

#include <QImage>

#include <string>
#include <string_view>

namespace qlx {

struct SWindowStyle {
    bool caption = true;
    bool systemMenu = true;
    bool minimizeBox = true;
    bool maximizeBox = true;
    bool resizable = false;   // sizing border (only with a caption)
};

enum class EWindowLayer : uint8_t {
    Normal,
    TopMost,   // above normal windows
    Bottom,    // below other windows (the desktop mode)
};

enum class EShowState : uint8_t { Hidden, Normal, Minimized, Maximized, FullScreen };

class IHostWindow {
public:
    virtual ~IHostWindow() = default;

    // The caption text (bytes in the project's code page).
    virtual void SetTitle(std::string_view title) = 0;
    virtual std::string Title() const = 0;
    virtual void SetStyle(const SWindowStyle& style) = 0;
    virtual SWindowStyle Style() const = 0;
    virtual void SetLayer(EWindowLayer layer) = 0;

    // The page size: a normal window's client area is made this size times the view scale.
    virtual void SetClientSize(SSize pageSize) = 0;
    // The client area in page pixels, the frame image's size: the page size, unless the window was
    // sized or maximised since (its content is kept where old and new frame overlap).
    virtual SSize ClientSize() const = 0;
    // Screen pixels per page pixel in a window (a whole number: the page's pixels stay square
    // blocks); 1 by default. The page is always drawn at its own size and shown multiplied.
    virtual void SetViewScale(double scale) = 0;

    // The outer window's top-left corner on the screen.
    virtual void MoveTo(SPoint topLeft) = 0;
    // Outer rectangle in screen pixels.
    virtual SRect WindowRect() const = 0;
    // Size of the primary screen in pixels, and its vertical pixels per inch.
    virtual SSize ScreenSize() const = 0;
    virtual int ScreenDpiY() const = 0;
    // Bits per pixel of the primary screen.
    virtual int ScreenDepth() const = 0;
    // The part of the primary screen that panels and docks leave to windows (screen pixels).
    virtual SRect WorkArea() const = 0;

    virtual void Show(EShowState state) = 0;
    virtual EShowState ShowState() const = 0;
    virtual bool IsVisible() const = 0;

    // Shaped window: only the region's pixels (client coordinates) belong to the window; nullptr
    // or an empty region makes it rectangular again.
    virtual void SetWindowMask(const CRegion* region) = 0;
    // See-through background: the page's background is not painted, so what lies behind the window
    // shows where no object is. Set before the window is first shown (the screen behind it may be
    // copied then). A window that keeps its frame as the page left it does nothing here.
    virtual void SetSeeThrough(bool) {}
    // Called by the message loop before the page paints `region` of the frame: with see-through on,
    // the region gets what lies behind the window again, so nothing the page painted before stays.
    virtual void PrepareBackground(const CRegion&) {}

    virtual void SetCursor(const SCursor& cursor) = 0;
    // While captured, mouse moves and releases outside the window still reach the handler.
    virtual void CaptureMouse(bool capture) = 0;
    // The pointer's position in screen pixels (for dragging the window by its background).
    virtual SPoint CursorScreenPos() const = 0;
    // Page pixel to screen pixel.
    virtual SPoint ClientToScreen(SPoint point) const = 0;
    virtual void SetFocus() = 0;

    // The page-size picture the window shows; paint handlers draw into it (through the device the
    // message loop hands them) and screenshots read it.
    virtual QImage& Frame() = 0;
};

// The frame image at a new page size, for SetClientSize: where the old and the new frame overlap
// the old pixels are kept (copied as they are, four bytes a pixel), the rest is fill. A size
// without pixels gives the null image.
QImage ResizedFrame(const QImage& frame, int width, int height, QImage::Format format, uint32_t fill);

} // namespace qlx
