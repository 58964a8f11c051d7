#pragma once
// The host window of an external program window: a child window over the page into which the
// top-level window of another program is taken, so that the program shows inside the page. The
// player finds the program's window among the desktop's top-level windows (by the process that
// owns it), hands it to the host and places it; the host follows it until it is gone (closed,
// destroyed, its program ended) and paints the page under it while it holds none.
//
// Rectangles given to the host for the program's window are host-relative; the host's own place
// and window region are those of every child window (ChildWindows.h).

#include "platform/ChildWindows.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

// A top-level window of a program on the desktop, as the window search sees it.
struct SProgramWindow {
    uint32_t id = 0;          // the display's window handle
    pid_t process = 0;        // the process that made it; 0 when the display cannot tell
    std::string title;        // UTF-8; empty when it has none
    bool owned = false;       // it belongs to another window of its program (a dialog)
    bool captioned = true;    // the desktop gives it a caption of its own
};

// The sizes of what surrounds a program window's client area where the host shows it: the
// sizing frame on each side, the caption and a menu bar above; and the thickness of its scroll
// bars.
struct SProgramFrame {
    int frameX = 0;
    int frameY = 0;
    int caption = 0;
    int menu = 0;
    int scrollBar = 16;
};

class IProgramWindowHost : public IChildWindow {
public:
    EChildWindowKind Kind() const override { return EChildWindowKind::ExternalWindow; }

    // The desktop's top-level windows, topmost first, that are shown (or minimised): the order
    // in which the window search visits them.
    virtual std::vector<SProgramWindow> ProgramWindows() = 0;
    // What surrounds a client area once a window is inside the host.
    virtual SProgramFrame Frame() const = 0;
    // The host's size in the desktop's pixels (its page rectangle at the view's scale): the
    // program's window is placed in these.
    virtual SSize ClientSize() const = 0;

    // Takes the window into the host at `place`, at the bottom of the host's stacking order,
    // and shows it. False when the window is gone already.
    virtual bool Embed(uint32_t window, const SRect& place) = 0;
    // The window inside the host; none before one was embedded and once it is gone.
    virtual std::optional<uint32_t> Embedded() const = 0;
    virtual void PlaceEmbedded(const SRect& place) = 0;
    // Brings the embedded window to the front of the host.
    virtual void RaiseEmbedded() = 0;
    // Asks the embedded window's program to close it (as its close box would); false when the
    // window takes no such request.
    virtual bool RequestClose() = 0;
    // Destroys the embedded window.
    virtual void DestroyEmbedded() = 0;

    // A left-button press on the host.
    virtual void SetPressListener(std::function<void()> listener) = 0;
    // The embedded window went away by itself (its program closed it or ended).
    virtual void SetGoneListener(std::function<void()> listener) = 0;
};

} // namespace qlx
