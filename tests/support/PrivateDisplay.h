#pragma once
// A private X display for real-window tests: an Xvfb of the test's own, on a display number the
// server picks itself (-displayfd), so that tests running side by side never meet, and, when a
// case needs one, a window manager (openbox: it frames windows, sets _NET_FRAME_EXTENTS and
// honours the moves and sizes that clients ask for). Both are stopped when the display goes.
//
// The queries look at the display as the X server sees it, not as the program under test
// believes it is: where a window's frame really is, what its client area really shows. Waits are
// on conditions with a bound in real time; between two looks the harness waits for the server's
// next event (a short bound), never for a fixed time.

#include "platform/Geometry.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace qlx::xtest {

class CPrivateDisplay {
public:
    CPrivateDisplay() = default;
    ~CPrivateDisplay();
    CPrivateDisplay(const CPrivateDisplay&) = delete;
    CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;

    struct SOptions {
        SSize screen{1024, 768};
        int depth = 24;   // bits per pixel of the screen
        bool windowManager = false;
    };
    // Starts the server and, when asked, the window manager, and waits until both are ready.
    // False with the reason in `error` (also when Xvfb or openbox is not installed).
    bool Start(const SOptions& options, std::string& error);
    void Stop();

    // ":N"
    const std::string& Name() const { return m_name; }
    // The base environment with DISPLAY set to this display and Qt told to use it.
    QProcessEnvironment Environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // A mapped client window whose title (_NET_WM_NAME, else WM_NAME) is `title`; 0 when none.
    uint32_t FindWindow(std::string_view title);
    // Waits for such a window; 0 when none came within the bound.
    uint32_t WaitForWindow(std::string_view title, int timeoutMs = 20000);
    // The client area in root coordinates.
    std::optional<SRect> ClientRect(uint32_t window);
    // The window manager's frame extents (left, top, right, bottom), once it has set them.
    std::optional<SRect> FrameExtents(uint32_t window);
    // The outer rectangle in root coordinates: the client area with the frame extents around it.
    std::optional<SRect> FrameRect(uint32_t window);
    // What the client area shows, as RGB32; the null image when the window cannot be read.
    QImage Grab(uint32_t window);

    // The work area the desktop announces (_NET_WORKAREA on the root window), as panels and docks
    // leave it; only without a window manager, which would announce its own.
    void SetWorkArea(const SRect& area);

    // The process a window names as its own (_NET_WM_PID); none when it names none.
    std::optional<pid_t> WindowProcess(uint32_t window);
    // The close box: the window's program is asked to close it (WM_DELETE_WINDOW).
    void RequestClose(uint32_t window);

    // What a user does through the window manager: size the client area, maximise.
    void RequestClientSize(uint32_t window, SSize size);
    void RequestMaximise(uint32_t window);
    // A chord typed on the window: the keys (X key symbols, such as 0xFFE9 Alt_L and 0xFF0D
    // Return) pressed in order and released in reverse, each event with the modifiers of the
    // keys held. False when the keyboard has no key for one of them.
    bool PressKeys(uint32_t window, const std::vector<uint32_t>& keySymbols);

    // Looks at `condition` until it holds or `timeoutMs` of real time have passed; true when it
    // held.
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

private:
    uint32_t Atom(std::string_view name);
    // A client message of 32-bit data about the window: to the window itself, or to the window
    // manager through the root window.
    void SendClientMessage(uint32_t window, std::string_view type, std::array<uint32_t, 5> data,
                           bool toWindowManager);
    std::optional<std::string> TextProperty(uint32_t window, uint32_t property);
    uint32_t SearchTree(uint32_t window, std::string_view title, uint32_t netWmName);
    bool WindowManagerReady();
    void DrainEvents();
    static pid_t Spawn(const std::vector<std::string>& argv, const std::string& logFile, int passFd,
                       const QProcessEnvironment* environment);
    static void End(pid_t& pid);

    QTemporaryDir m_dir;
    std::string m_name;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
};

} // namespace qlx::xtest
