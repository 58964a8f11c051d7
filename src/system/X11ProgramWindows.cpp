/*
 * Finds a program's window on an X11 display by its process id and changes how it is shown and
 * stacked. ArrangeFirstWindow walks the window manager's client list, compares each window's
 * process id with the wanted ones and passes the first match to Arrange. CreateX11ProgramWindows
 * opens the connection and gives it to the object, which closes it when destroyed. The result is
 * null without a usable display or without XCB in the build, so callers must test it.
 */
#include "system/ProgramWindows.h"

#ifdef QLX_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#endif

namespace qlx {

#ifdef QLX_HAVE_XCB

namespace {

// Window manager requests follow the EWMH conventions: state changes are client messages to the
// root window, which the window manager carries out.
class CX11ProgramWindows : public IProgramWindows {
public:
    // Takes over the connection, which must be open and free of errors.
    explicit CX11ProgramWindows(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection), m_root(root)
    {
    }
    ~CX11ProgramWindows() override { xcb_disconnect(m_connection); }

    // False means that no listed window belongs to the processes yet; the caller may try again
    // later.
    bool ArrangeFirstWindow(const std::set<pid_t>& processes, EShowMode show, ERaiseMode raise) override
    {
        for (const xcb_window_t window : ClientList()) {
            // A window that does not state its process id cannot be matched and is passed over.
            const std::optional<uint32_t> pid = Cardinal(window, Atom("_NET_WM_PID"));
            if (!pid || !processes.contains(pid_t(*pid)))
                continue;
            Arrange(window, show, raise);
            // XCB buffers requests, so without the flush the changes could stay unsent after the
            // return.
            xcb_flush(m_connection);
            return true;
        }
        return false;
    }

private:
    // Waits for the server's answer. The 0 asks for the atom to be created if it is new, so
    // XCB_ATOM_NONE comes back only when the request fails.
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::vector<xcb_window_t> ClientList()
    {
        std::vector<xcb_window_t> windows;
        // The length counts 32-bit units, so at most 4096 windows are read.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            // The value length is in bytes: 12 bytes are 3 windows.
            windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }

    std::optional<uint32_t> Cardinal(xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<uint32_t> value;
        // A property that is absent or of another type comes back with no value bytes; the length
        // test keeps the read inside the reply.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    void ClientMessage(xcb_window_t window, xcb_atom_t type, uint32_t a, uint32_t b = 0, uint32_t c = 0)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        // The event names the window to change but is sent to the root, where the window manager
        // listens.
        event.window = window;
        event.type = type;
        event.data.data32[0] = a;
        event.data.data32[1] = b;
        event.data.data32[2] = c;
        event.data.data32[3] = 1;   // from a normal application
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    void Arrange(xcb_window_t window, EShowMode show, ERaiseMode raise)
    {
        constexpr uint32_t kAdd = 1;
        const xcb_atom_t state = Atom("_NET_WM_STATE");
        switch (show) {
        case EShowMode::Hidden:
            // Unmapping goes straight to the window instead of through a client message.
            xcb_unmap_window(m_connection, window);
            break;
        case EShowMode::Maximized:
            // One message carries both directions, so the window grows in height and width
            // together.
            ClientMessage(window, state, kAdd, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
            break;
        case EShowMode::Minimized:
        case EShowMode::MinimizedActive:
            ClientMessage(window, Atom("WM_CHANGE_STATE"), 3 /* IconicState */);
            break;
        case EShowMode::Normal:
            break;
        }
        // Top raises the window once, and others may cover it later; TopMost asks for a lasting
        // state above other windows.
        if (raise == ERaiseMode::Top) {
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        } else if (raise == ERaiseMode::TopMost) {
            ClientMessage(window, state, kAdd, Atom("_NET_WM_STATE_ABOVE"));
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

} // namespace

std::unique_ptr<IProgramWindows> CreateX11ProgramWindows()
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and
    // even a failed connection must be released.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A display of ":0.1" gives screen number 1, so one step reaches the second screen. The test
    // of rem stops the walk at the end of the list.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<CX11ProgramWindows>(connection, screens.data->root);
}

#else

// Keeps callers the same in builds without XCB; show and raise modes are then not applied.
std::unique_ptr<IProgramWindows> CreateX11ProgramWindows()
{
    return nullptr;
}

#endif

} // namespace qlx
