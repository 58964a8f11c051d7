/*
 * Runs a private Xvfb server, with openbox on it when asked, and gives tests an xcb connection
 * through which windows are found, measured, grabbed and sent messages and keys. Start goes from
 * server to display number, connection, root event mask and window manager, and ends what it
 * started when a step fails; Stop goes the other way. FindWindow, PressKeys and WaitUntil check
 * for a connection, while the other calls on windows need a successful Start. Waits test a
 * condition again and again, and use events merely to wake up, so the events themselves are thrown
 * away.
 */
#include "support/PrivateDisplay.h"

#include <QDeadlineTimer>
#include <QDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Spawn hands this to the child when the caller gives no environment, as for the server.
extern char** environ;

namespace qlx::xtest {

namespace {

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// xcb allocates replies with malloc, so they must go back through free. A failed request gives a
// null reply, which the pointer holds without calling free; callers test for it.
template <typename T>
TReply<T> Owned(T* reply)
{
    return TReply<T>(reply, &std::free);
}

// Waits until the file descriptor can be read, at most `timeoutMs`.
bool WaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        // An interrupted poll starts again with the full timeout. A hang-up also counts as
        // readable, so a pipe whose writer has gone ends the wait and the next read returns 0.
        const int n = poll(&p, 1, timeoutMs);
        if (n >= 0 || errno != EINTR)
            return n > 0;
    }
}

} // namespace

CPrivateDisplay::~CPrivateDisplay()
{
    Stop();
}

// Starts a program found through PATH, with its output and errors in logFile, which is emptied
// first. Returns the process id, or -1 when it could not be started; the caller must pass the id
// to End, which also reaps the process.
pid_t CPrivateDisplay::Spawn(const std::vector<std::string>& argv, const std::string& logFile, int passFd,
                             const QProcessEnvironment* environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so descriptor 1 must already be the log when
    // 2 is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The descriptor arrives as 3, without close-on-exec.
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passFd, 3);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    std::vector<char*> env;
    if (environment) {
        for (const QString& entry : environment->toStringList())
            envText.push_back(entry.toStdString());
        // A second pass, because adding to envText can move its strings and leave earlier pointers
        // dangling.
        for (std::string& e : envText)
            env.push_back(e.data());
        env.push_back(nullptr);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment ? env.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

void CPrivateDisplay::End(pid_t& pid)
{
    // The guard matters: kill with 0 would signal the test's own process group, and with -1 every
    // process it may signal. Since the id is set to -1 at the end, a second call does nothing.
    if (pid <= 0)
        return;
    // Asked to end, a server or window manager ends at once; one that hangs is killed after a
    // bound. The wait is on the process itself (its pidfd), not on time.
    kill(pid, SIGTERM);
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    // A pidfd becomes readable when its process exits. Where the kernel cannot give one, the 5
    // second bound is skipped and waitpid below waits for as long as the process takes.
    if (pidfd >= 0) {
        if (!WaitReadable(pidfd, 5000))
            kill(pid, SIGKILL);
        close(pidfd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

bool CPrivateDisplay::Start(const SOptions& options, std::string& error)
{
    // Makes a second Start on the same object begin afresh instead of losing the ids of running
    // processes.
    Stop();
    if (!m_dir.isValid()) {
        error = "no temporary folder for the display";
        return false;
    }
    const std::string folder = m_dir.path().toStdString();

    // The server writes the display number it took to the descriptor once it accepts connections.
    int numberPipe[2];
    // Close-on-exec keeps both ends out of the children; the server gets its own copy as
    // descriptor 3.
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string screen =
        std::to_string(options.screen.cx) + "x" + std::to_string(options.screen.cy) + "x" + std::to_string(options.depth);
    // With -displayfd the server picks a free number itself, so tests running side by side do not
    // collide. -noreset keeps it from resetting when its last client leaves.
    m_server = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                     folder + "/xvfb.log", numberPipe[1], nullptr);
    // The server must hold the last write end: if it dies, the read below then returns 0 at once
    // instead of running into the 20 second timeout.
    close(numberPipe[1]);
    if (m_server < 0) {
        close(numberPipe[0]);
        error = "Xvfb cannot be started (bash scripts/setup installs it)";
        return false;
    }
    std::string number;
    char c = 0;
    // Reads up to the line end, so "99" and a newline give the display name ":99". The timeout
    // applies to each byte, not to the whole number.
    while (WaitReadable(numberPipe[0], 20000) && read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(numberPipe[0]);
    if (number.empty()) {
        error = "Xvfb did not start; see its log in " + folder;
        End(m_server);
        return false;
    }
    m_name = ":" + number;

    m_connection = xcb_connect(m_name.c_str(), nullptr);
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        error = "cannot connect to the private display " + m_name;
        Stop();
        return false;
    }
    const xcb_screen_t* first = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = first->root;
    // Changes of top-level windows and of root properties wake the waits.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Event masks are kept per client, so this selection does not get in the way of the window
    // manager's own on the root.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);

    if (options.windowManager) {
        // The window manager reads its settings from the system only, never from the user's.
        QProcessEnvironment environment = Environment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            const QString path = m_dir.path() + "/wm/" + name;
            QDir().mkpath(path);
            environment.insert(name, path);
        }
        m_windowManager = Spawn({"openbox", "--sm-disable"}, folder + "/openbox.log", -1, &environment);
        if (m_windowManager < 0) {
            error = "openbox cannot be started (bash scripts/setup installs it)";
            Stop();
            return false;
        }
        // Windows shown before the window manager has taken over might be looked at without a
        // frame, so Start returns after it has announced itself.
        if (!WaitUntil([this] { return WindowManagerReady(); })) {
            error = "openbox did not take the display; see its log in " + folder;
            Stop();
            return false;
        }
    }
    return true;
}

// Clients go before their server: window manager, own connection, then Xvfb. The temporary folder
// is left alone, so the logs named in Start's errors can still be read afterwards.
void CPrivateDisplay::Stop()
{
    End(m_windowManager);
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    End(m_server);
    m_name.clear();
    m_root = 0;
}

void CPrivateDisplay::SetWorkArea(const SRect& area)
{
    // The property holds position and size, not corners: {10, 20, 800, 600} is written as 10, 20,
    // 790, 580.
    const uint32_t values[4] = {uint32_t(area.left), uint32_t(area.top), uint32_t(area.Width()),
                                uint32_t(area.Height())};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4,
                        values);
    xcb_flush(m_connection);
}

QProcessEnvironment CPrivateDisplay::Environment(QProcessEnvironment base) const
{
    base.insert("DISPLAY", QString::fromStdString(m_name));
    base.insert("QT_QPA_PLATFORM", "xcb");
    // Without these two, a program could turn to the user's Wayland session or use an authority
    // file that belongs to another display.
    base.remove("WAYLAND_DISPLAY");
    base.remove("XAUTHORITY");
    return base;
}

// Creates the atom when the server does not know it yet. Returns 0, which is no atom, when the
// request fails; each call is a round trip.
uint32_t CPrivateDisplay::Atom(std::string_view name)
{
    auto reply = Owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : 0;
}

std::optional<std::string> CPrivateDisplay::TextProperty(uint32_t window, uint32_t property)
{
    // The length counts units of four bytes, so text is cut after 16384 bytes.
    auto reply = Owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply || reply->format != 8 || reply->type == XCB_NONE)
        return std::nullopt;
    const char* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, size_t(xcb_get_property_value_length(reply.get())));
}

bool CPrivateDisplay::WindowManagerReady()
{
    auto reply = Owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One window id is four bytes; a property that is not set yet has length 0.
    return reply && xcb_get_property_value_length(reply.get()) == 4;
}

// Searches depth first and returns the first match, or 0. The server lists siblings from bottom to
// top, so of two siblings with the same title the lower one is found. A window that vanishes
// during the search gives a null reply and is passed over.
uint32_t CPrivateDisplay::SearchTree(uint32_t window, std::string_view title, uint32_t netWmName)
{
    auto tree = Owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        auto attributes = Owned(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, child), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        std::optional<std::string> name = TextProperty(child, netWmName);
        // The older property counts when the newer one is absent or not 8-bit text, not when it
        // holds a different title.
        if (!name)
            name = TextProperty(child, XCB_ATOM_WM_NAME);
        if (name && *name == title)
            return child;
        // A window manager's frame holds the client window.
        if (uint32_t found = SearchTree(child, title, netWmName))
            return found;
    }
    return 0;
}

uint32_t CPrivateDisplay::FindWindow(std::string_view title)
{
    if (!m_connection)
        return 0;
    return SearchTree(m_root, title, Atom("_NET_WM_NAME"));
}

uint32_t CPrivateDisplay::WaitForWindow(std::string_view title, int timeoutMs)
{
    uint32_t window = 0;
    WaitUntil([&] { return (window = FindWindow(title)) != 0; }, timeoutMs);
    return window;
}

std::optional<SRect> CPrivateDisplay::ClientRect(uint32_t window)
{
    auto geometry = Owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Geometry gives a position relative to the parent, which may be a frame, so the origin is
    // translated to the root. A client at 5, 25 in a borderless frame at 100, 100 comes out at
    // 105, 125.
    auto origin = Owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return SRect::FromSize(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<SRect> CPrivateDisplay::FrameExtents(uint32_t window)
{
    auto reply = Owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // The property lists left, right, top, bottom.
    const uint32_t* e = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The result carries border widths in the fields of a rectangle: 1, 1, 20, 5 becomes left 1,
    // top 20, right 1, bottom 5.
    return SRect{int(e[0]), int(e[2]), int(e[1]), int(e[3])};
}

std::optional<SRect> CPrivateDisplay::FrameRect(uint32_t window)
{
    std::optional<SRect> client = ClientRect(window);
    if (!client)
        return std::nullopt;
    // A window without the property counts as having no border, and its frame is then its client
    // area.
    const SRect e = FrameExtents(window).value_or(SRect{});
    return SRect{client->left - e.left, client->top - e.top, client->right + e.right, client->bottom + e.bottom};
}

QImage CPrivateDisplay::Grab(uint32_t window)
{
    std::optional<SRect> client = ClientRect(window);
    if (!client || client->IsEmpty())
        return {};
    // The server refuses a window that is not viewable or reaches past the screen; the reply is
    // then null and the picture empty.
    auto image = Owned(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(client->Width()),
                      uint16_t(client->Height()), ~0u),
        nullptr));
    const size_t bytes = size_t(client->Width()) * size_t(client->Height()) * 4;
    if (!image || image->depth != 24 || size_t(xcb_get_image_data_length(image.get())) != bytes)
        return {};
    // A 24-bit server sends four bytes a pixel, blue, green, red and a pad byte.
    QImage picture(client->Width(), client->Height(), QImage::Format_RGB32);
    const auto* source = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        // The pad byte is overwritten with full opacity, so its content cannot make two equal
        // pictures differ.
        for (int x = 0; x < picture.width(); ++x)
            row[x] = 0xFF000000u | source[size_t(y) * size_t(picture.width()) + size_t(x)];
    }
    return picture;
}

std::optional<pid_t> CPrivateDisplay::WindowProcess(uint32_t window)
{
    auto reply = Owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return pid_t(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

void CPrivateDisplay::SendClientMessage(uint32_t window, std::string_view type, std::array<uint32_t, 5> data,
                                        bool toWindowManager)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(type);
    std::copy(data.begin(), data.end(), message.data.data32);
    // The window manager listens on the root with these masks. With an empty mask the event goes
    // to the client that created the window.
    if (toWindowManager)
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    else
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // xcb buffers requests; without the flush the message could sit here while the test waits for
    // its effect.
    xcb_flush(m_connection);
}

void CPrivateDisplay::RequestClose(uint32_t window)
{
    SendClientMessage(window, "WM_PROTOCOLS", {Atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME}, false);
}

void CPrivateDisplay::RequestClientSize(uint32_t window, SSize size)
{
    // Values must follow the order of the mask bits, width before height. A window manager may
    // intercept the request and choose another size, so wait for ClientRect to change.
    const uint32_t values[] = {uint32_t(size.cx), uint32_t(size.cy)};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_connection);
}

void CPrivateDisplay::RequestMaximise(uint32_t window)
{
    constexpr uint32_t kAdd = 1;
    constexpr uint32_t kFromUserTool = 1;
    SendClientMessage(window, "_NET_WM_STATE",
                      {kAdd, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), kFromUserTool},
                      true);
}

// Looks up all keys before sending any, so an unknown symbol returns false with nothing pressed.
// Keys go down in the given order and up in reverse.
bool CPrivateDisplay::PressKeys(uint32_t window, const std::vector<uint32_t>& keySymbols)
{
    if (!m_connection)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, uint8_t(count)), nullptr);
    if (!mapping)
        return false;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    auto codeOf = [&](uint32_t symbol) -> uint8_t {
        for (int i = 0; i < count * perCode; ++i)
            if (symbols[i] == symbol)
                return uint8_t(first + i / perCode);
        return 0;
    };
    auto modifierOf = [](uint32_t symbol) -> uint16_t {
        switch (symbol) {
        case 0xFFE1: case 0xFFE2: return XCB_MOD_MASK_SHIFT;
        case 0xFFE3: case 0xFFE4: return XCB_MOD_MASK_CONTROL;
        case 0xFFE9: case 0xFFEA: return XCB_MOD_MASK_1;
        default: return 0;
        }
    };
    std::vector<uint8_t> codes;
    for (const uint32_t symbol : keySymbols)
        codes.push_back(codeOf(symbol));
    // Freed after the last codeOf call, since symbols points into it.
    std::free(mapping);
    if (std::find(codes.begin(), codes.end(), 0) != codes.end())
        return false;
    // Sent events do not change the server's keyboard state, so the modifiers must be filled in by
    // hand.
    auto send = [&](uint8_t type, uint8_t code, uint16_t state) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = m_root;
        event.event = window;
        event.same_screen = 1;
        event.state = state;
        const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
        xcb_send_event(m_connection, 0, window, mask, reinterpret_cast<const char*>(&event));
    };
    uint16_t held = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        send(XCB_KEY_PRESS, codes[i], held);
        held |= modifierOf(keySymbols[i]);
    }
    // An event's state tells the modifiers held just before it. For Control and S, the press of
    // Control carries 0, and the press of S and both releases carry Control; hence the released
    // modifier is added back for its own event.
    for (size_t i = codes.size(); i-- > 0;) {
        held &= uint16_t(~modifierOf(keySymbols[i]));
        send(XCB_KEY_RELEASE, codes[i], uint16_t(held | modifierOf(keySymbols[i])));
    }
    xcb_flush(m_connection);
    return true;
}

void CPrivateDisplay::DrainEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
}

// Tests the condition before the deadline, so it runs at least once even with a timeout of 0. A
// lost connection ends the wait as false.
bool CPrivateDisplay::WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (!m_connection)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired() || xcb_connection_has_error(m_connection))
            return false;
        // Emptying the queue keeps old events from ending the next wait at once. One that arrives
        // after the condition was tested is lost here, but the condition is tested again within
        // about 10 ms.
        DrainEvents();
        // A change the server reports ends the wait at once; painting is not reported, so it is
        // looked at again after a short bound.
        WaitReadable(xcb_get_file_descriptor(m_connection), int(std::min<qint64>(10, deadline.remainingTime())));
    }
}

} // namespace qlx::xtest
