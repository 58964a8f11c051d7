/*
 * Shows a window of another program inside the player's page by making it a child of a native
 * widget's X window. ProgramWindows lists the candidates and Embed takes one: at once when it lies
 * directly on the root window, otherwise after the window manager has released it, which OnXEvent
 * notices and answers with TakeIn. From then on OnXEvent also puts the window back at m_place when
 * it strays and tells the listener when it is destroyed or taken elsewhere. While m_embedded is
 * empty, the calls that place, raise or close the window do nothing. Without XCB, Create gives
 * null.
 */
#include "platform/qt/QtProgramWindowHost.h"

#include "platform/qt/PageChildWidget.h"
#include "platform/qt/QtWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#if defined(QLX_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#if defined(QLX_HAVE_XCB_RES)
#include <xcb/res.h>
#endif
#endif

#include <cstdlib>
#include <cstring>
#include <string>

namespace qlx {

// ---------------------------------------------------------------------------------------------
// The widget

class CQtProgramWindowHost::CHostWidget : public QWidget {
public:
    CHostWidget(CQtProgramWindowHost& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        // The widget needs an X window of its own, since the other program's window becomes a
        // child of it.
        setAttribute(Qt::WA_NativeWindow);
        // paintEvent covers the whole widget, so Qt need not erase it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // What lies under the host on the page (its placeholder), where no program window covers it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QImage& frame = m_owner.m_window.Frame();
        const SRect& r = m_owner.m_rect;
        // Before the first frame exists the area is white. Otherwise the page rectangle is cut
        // from the frame and stretched to the widget: 100 x 50 page pixels fill a widget of 150 x
        // 75 at scale 1.5.
        if (frame.isNull())
            painter.fillRect(rect(), Qt::white);
        else
            painter.drawImage(QRectF(rect()), frame, QRectF(r.left, r.top, r.Width(), r.Height()));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner.Pressed();
    }

private:
    CQtProgramWindowHost& m_owner;
};

// Hears the X events of the embedded window on Qt's connection, and the page's repaints.
class CQtProgramWindowHost::CEventWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit CEventWatch(CQtProgramWindowHost& owner) : m_owner(owner) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t")
            m_owner.OnXEvent(message);
        // False lets Qt and other filters handle the event as well; the host only listens.
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The host's widget shows a piece of the page's frame, so it has to be drawn again
        // whenever the page is. The watch sits on the parent widget, so the host's own paint
        // events do not come through here.
        if (event->type() == QEvent::Paint)
            m_owner.Painted();
        return QObject::eventFilter(watched, event);
    }

private:
    CQtProgramWindowHost& m_owner;
};

#if defined(QLX_HAVE_XCB)

namespace {

// The connection belongs to Qt and must not be closed here. It is null without an application
// object or on a platform other than X11, which is why the callers check it.
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 asks for the atom to be made when it does not exist yet, so
// XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Making one costs seven round trips to the server, one for each name, so a caller makes it once
// and passes it on to the helpers.
struct SAtoms {
    xcb_atom_t wmState, netWmPid, netWmName, utf8String, wmProtocols, wmDeleteWindow, motifHints;
    explicit SAtoms(xcb_connection_t* c)
        : wmState(Atom(c, "WM_STATE")), netWmPid(Atom(c, "_NET_WM_PID")), netWmName(Atom(c, "_NET_WM_NAME")),
          utf8String(Atom(c, "UTF8_STRING")), wmProtocols(Atom(c, "WM_PROTOCOLS")),
          wmDeleteWindow(Atom(c, "WM_DELETE_WINDOW")), motifHints(Atom(c, "_MOTIF_WM_HINTS"))
    {
    }
};

// A property's value, read whole (up to 64 KiB); none when the window lacks it.
struct SProperty {
    // The format is the number of bits in an item (8, 16 or 32). With 32, xcb packs the items at
    // four bytes each, and the readers below step through the bytes accordingly.
    xcb_atom_t type = XCB_ATOM_NONE;
    int format = 0;
    std::string bytes;
};

std::optional<SProperty> ReadProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    // The length is counted in units of four bytes: 16384 of them are 65536 bytes.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384), nullptr);
    std::optional<SProperty> value;
    // A property that exists but is empty still gives a value, with no bytes in it; type
    // XCB_ATOM_NONE means the window has no such property.
    if (reply && reply->type != XCB_ATOM_NONE) {
        value.emplace();
        value->type = reply->type;
        value->format = reply->format;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        value->bytes.assign(bytes, size_t(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
}

// Gives the first 32-bit item of a property, whatever its type, so it serves for window ids and
// states as well as for numbers. The bytes are copied out because a string's buffer need not be
// aligned for a uint32_t.
std::optional<uint32_t> FirstCardinal(const std::optional<SProperty>& property)
{
    if (!property || property->format != 32 || property->bytes.size() < 4)
        return std::nullopt;
    uint32_t value = 0;
    std::memcpy(&value, property->bytes.data(), 4);
    return value;
}

// Asks the X server itself which local process made the window, for windows that do not name their
// process in a property. Gives 0 when the extension is absent or the server has no answer.
pid_t ClientProcess(xcb_connection_t* c, xcb_window_t window)
{
#if defined(QLX_HAVE_XCB_RES)
    // This reply is cached by xcb and belongs to it, so unlike the others it is not freed.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present)
        return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr);
    pid_t pid = 0;
    if (reply) {
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 1)
                pid = pid_t(*xcb_res_client_id_value_value(it.data));
        }
    }
    std::free(reply);
    return pid;
#else
    (void)c;
    (void)window;
    return 0;
#endif
}

// Gives UTF-8 in each case: _NET_WM_NAME is preferred, then WM_NAME, which is read as Latin-1
// unless its type says UTF-8. A window with neither has an empty title.
std::string TitleOf(xcb_connection_t* c, const SAtoms& atoms, xcb_window_t window)
{
    if (std::optional<SProperty> name = ReadProperty(c, window, atoms.netWmName); name && name->type == atoms.utf8String)
        return name->bytes;
    if (std::optional<SProperty> name = ReadProperty(c, window, XCB_ATOM_WM_NAME)) {
        if (name->type == atoms.utf8String)
            return name->bytes;
        return QString::fromLatin1(name->bytes.data(), qsizetype(name->bytes.size())).toStdString();
    }
    return {};
}

// The mere presence of the property marks a client window, whatever state it holds. The state is
// written even when the property is missing, as 0.
bool HasWmState(xcb_connection_t* c, const SAtoms& atoms, xcb_window_t window, uint32_t* state = nullptr)
{
    const std::optional<SProperty> property = ReadProperty(c, window, atoms.wmState);
    if (state)
        *state = FirstCardinal(property).value_or(0);
    return property.has_value();
}

// Keeps the server's stacking order, bottom first. A window that has vanished meanwhile gives an
// empty list.
std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t window)
{
    std::vector<xcb_window_t> children;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
        const xcb_window_t* ids = xcb_query_tree_children(tree);
        children.assign(ids, ids + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

// The client window inside a window manager's frame: the first window below it that has
// WM_STATE.
std::optional<xcb_window_t> ClientInside(xcb_connection_t* c, const SAtoms& atoms, xcb_window_t frame, int depth)
{
    // Searches depth first. Started with 0, it looks at windows up to four levels below the frame,
    // which bounds the number of round trips.
    if (depth > 3)
        return std::nullopt;
    for (const xcb_window_t child : Children(c, frame)) {
        if (HasWmState(c, atoms, child))
            return child;
        if (std::optional<xcb_window_t> inner = ClientInside(c, atoms, child, depth + 1))
            return inner;
    }
    return std::nullopt;
}

} // namespace

// Null means that programs cannot be embedded on this desktop, for instance when Qt runs on
// Wayland, so the caller has to be ready for it.
std::shared_ptr<CQtProgramWindowHost> CQtProgramWindowHost::Create(CQtWindow& window, const SRect& pageRect,
                                                                   int scrollBarSize)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !Connection() || !window.widget())
        return nullptr;
    return std::make_shared<CQtProgramWindowHost>(window, pageRect, scrollBarSize);
}

// Lists the windows topmost first, since the stack is walked backwards. Each window is asked about
// separately and may disappear between two requests; a missing reply then counts as a missing
// property or as not viewable.
std::vector<SProgramWindow> CQtProgramWindowHost::ProgramWindows()
{
    std::vector<SProgramWindow> windows;
    xcb_connection_t* c = Connection();
    if (!c)
        return windows;
    const SAtoms atoms(c);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<xcb_window_t> stack = Children(c, root);   // bottom to top
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        xcb_get_window_attributes_reply_t* top =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *it), nullptr);
        // Windows with override_redirect, such as menus and tooltips, bypass the window manager
        // and are not listed. One that gives no reply is skipped along with them.
        const bool popup = !top || top->override_redirect;
        std::free(top);
        if (popup)
            continue;
        // Under a window manager the client sits in its frame; without one it is the top window.
        uint32_t state = 0;
        xcb_window_t client = *it;
        // When a client is found inside the frame, the state is read again, because the first call
        // left the frame's 0 in it. With no client found, the top window itself is taken.
        if (!HasWmState(c, atoms, client, &state)) {
            if (std::optional<xcb_window_t> inner = ClientInside(c, atoms, client, 0)) {
                client = *inner;
                HasWmState(c, atoms, client, &state);
            }
        }
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, client), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        constexpr uint32_t kIconicState = 3;
        // A minimised window is not viewable but is still listed, by its state; a window that is
        // neither shown nor minimised is left out.
        if (!viewable && state != kIconicState)
            continue;
        SProgramWindow window;
        window.id = client;
        // The property is set by the program itself and may be missing, so the X server is asked
        // as a second source.
        window.process = pid_t(FirstCardinal(ReadProperty(c, client, atoms.netWmPid)).value_or(0));
        if (window.process == 0)
            window.process = ClientProcess(c, client);
        window.title = TitleOf(c, atoms, client);
        // A window that names another as the one it is transient for, as dialogs do, counts as
        // owned.
        window.owned = FirstCardinal(ReadProperty(c, client, XCB_ATOM_WM_TRANSIENT_FOR)).value_or(0) != 0;
        // _MOTIF_WM_HINTS: flags, functions, decorations ...; decorations 0 asks for no caption.
        if (std::optional<SProperty> hints = ReadProperty(c, client, atoms.motifHints);
            hints && hints->format == 32 && hints->bytes.size() >= 12) {
            uint32_t fields[3];
            std::memcpy(fields, hints->bytes.data(), sizeof fields);
            constexpr uint32_t kDecorationsGiven = 2;
            // The decorations field counts only when its flag is set: flags 2 with decorations 0
            // clears captioned, while flags 0 with decorations 0 says nothing.
            if ((fields[0] & kDecorationsGiven) && fields[2] == 0)
                window.captioned = false;
        }
        windows.push_back(std::move(window));
    }
    return windows;
}

// True means that the window was accepted, not that it is already inside: one held by a window
// manager arrives later through OnXEvent, so events must keep being processed. False leaves the
// host's earlier state as it was.
bool CQtProgramWindowHost::Embed(uint32_t window, const SRect& place)
{
    xcb_connection_t* c = Connection();
    if (!c || !m_widget)
        return false;
    // Told when it is destroyed, taken elsewhere, moved or sized.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form waits for the server's verdict, so an id whose window no longer exists is
    // refused here.
    xcb_void_cookie_t watched = xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(c, watched)) {
        std::free(error);
        return false;
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return false;
    // A parent other than the root window is taken to be a window manager's frame.
    const bool managed = tree->parent != tree->root;
    const xcb_window_t root = tree->root;
    std::free(tree);
    // All three are set before TakeIn or any event needs them: TakeIn reads the window and its
    // place, and OnXEvent compares against both.
    m_embedded = window;
    m_place = place;
    m_corrections = kMaxCorrections;
    if (!managed) {
        TakeIn();
        return true;
    }
    // A window in a window manager's frame is withdrawn first, as a program withdraws its own
    // (unmapped, and the manager told): the manager lets go of it and puts it back on the root
    // window, and it is taken in from there (OnXEvent). Taken from the frame directly, the
    // manager could put it back on the root window after it was taken in.
    m_withdrawing = true;
    xcb_unmap_window(c, window);
    xcb_unmap_notify_event_t unmapped{};
    // The unmapping alone would say nothing when the window was already unmapped, as a minimised
    // one is. This notice, sent to the root window, reaches the window manager in that case too.
    unmapped.response_type = XCB_UNMAP_NOTIFY;
    unmapped.event = root;
    unmapped.window = window;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&unmapped));
    xcb_flush(c);
    return true;
}

// Called by Embed for a window on the root, or by OnXEvent once the manager has let go. It uses
// the latest m_place, so a place given during the wait is respected.
void CQtProgramWindowHost::TakeIn()
{
    xcb_connection_t* c = Connection();
    if (!c || !m_embedded || !m_widget)
        return;
    // Lowered before Configure, so that OnXEvent corrects the place from now on and takes a later
    // move to another parent as a loss.
    m_withdrawing = false;
    xcb_reparent_window(c, *m_embedded, xcb_window_t(m_widget->winId()), int16_t(m_place.left), int16_t(m_place.top));
    Configure();
    // The window enters beneath any others in the host and comes to the front only with
    // RaiseEmbedded.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, *m_embedded, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    // Withdrawing unmapped the window, and a new parent does not map it again.
    xcb_map_window(c, *m_embedded);
    xcb_flush(c);
}

// The place is in the host widget's own pixels. While the window is being withdrawn it is only
// stored, and TakeIn applies it. A new place also renews the number of corrections OnXEvent may
// make.
void CQtProgramWindowHost::PlaceEmbedded(const SRect& place)
{
    xcb_connection_t* c = Connection();
    if (!c || !m_embedded)
        return;
    m_place = place;
    m_corrections = kMaxCorrections;
    if (!m_withdrawing)
        Configure();
}

void CQtProgramWindowHost::Configure()
{
    xcb_connection_t* c = Connection();
    if (!c || !m_embedded)
        return;
    const SRect& place = m_place;
    // The order of the values must follow the order of the mask's bits. A negative position passes
    // through int32_t, so -5 goes out as 0xFFFFFFFB and keeps its sign. Width and height are at
    // least 1, because X refuses a size of 0.
    const uint32_t values[] = {uint32_t(int32_t(place.left)), uint32_t(int32_t(place.top)),
                               uint32_t(std::max(1, place.Width())), uint32_t(std::max(1, place.Height())), 0};
    xcb_configure_window(c, *m_embedded,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
                             | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                         values);
    xcb_flush(c);
}

void CQtProgramWindowHost::RaiseEmbedded()
{
    xcb_connection_t* c = Connection();
    if (!c || !m_embedded)
        return;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, *m_embedded, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

// Asks the program to close its window, as a title bar's close button does. True means only that
// the request was sent: the program may prompt the user or keep the window, and the end shows up
// as a destroy event. False means that the window does not take such requests.
bool CQtProgramWindowHost::RequestClose()
{
    xcb_connection_t* c = Connection();
    if (!c || !m_embedded)
        return false;
    const SAtoms atoms(c);
    const std::optional<SProperty> protocols = ReadProperty(c, *m_embedded, atoms.wmProtocols);
    bool takesClose = false;
    // The property is a list of atoms of four bytes each: 12 bytes are three atoms, read at
    // offsets 0, 4 and 8.
    if (protocols && protocols->format == 32)
        for (size_t i = 0; i + 4 <= protocols->bytes.size(); i += 4) {
            uint32_t atom = 0;
            std::memcpy(&atom, protocols->bytes.data() + i, 4);
            takesClose = takesClose || atom == atoms.wmDeleteWindow;
        }
    if (!takesClose)
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = *m_embedded;
    event.type = atoms.wmProtocols;
    event.data.data32[0] = atoms.wmDeleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window.
    xcb_send_event(c, 0, *m_embedded, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return true;
}

void CQtProgramWindowHost::DestroyEmbedded()
{
    xcb_connection_t* c = Connection();
    if (!c || !m_embedded)
        return;
    const xcb_window_t window = *m_embedded;
    // Emptied before the window is destroyed, so OnXEvent ignores the destroy event and the
    // listener is not told of an end the host itself brought about.
    m_embedded.reset();
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

void CQtProgramWindowHost::OnXEvent(const void* message)
{
    if (!m_embedded)
        return;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool gone = false;
    // The top bit only marks events sent by another client; without it such an event has the same
    // number as a genuine one.
    switch (event->response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY:
        gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == *m_embedded;
        break;
    case XCB_CONFIGURE_NOTIFY: {
        // The window manager that let go of the window may put it back where it found it.
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        // Skipped while the manager is still giving the window back, since its place then is not
        // the host's concern. The count limits the corrections, so a program that insists on its
        // own size cannot keep the two sides moving the window forever.
        if (configure->window == *m_embedded && !m_withdrawing && m_corrections > 0
            && (configure->x != m_place.left || configure->y != m_place.top || configure->width != m_place.Width()
                || configure->height != m_place.Height())) {
            --m_corrections;
            Configure();
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        // A move into the host's own window is the result of TakeIn and needs no answer.
        if (reparent->window != *m_embedded || !m_widget || reparent->parent == xcb_window_t(m_widget->winId()))
            break;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
        // The same event means two things: during the withdrawal, arriving on the root window is
        // the awaited release; afterwards, any other parent means that someone took the window
        // away.
        if (m_withdrawing && reparent->parent == root)
            TakeIn();   // the window manager let go of it
        else if (!m_withdrawing)
            gone = true;
        break;
    }
    default:
        break;
    }
    if (!gone)
        return;
    // Emptied before the listener runs, so that it finds the host free and may embed another
    // window.
    m_embedded.reset();
    if (m_widget)
        m_widget->update();
    if (m_onGone)
        m_onGone();
}

#else

// Null from here keeps callers from getting a host at all; the methods below complete the class
// and answer as if no window were there.
std::shared_ptr<CQtProgramWindowHost> CQtProgramWindowHost::Create(CQtWindow&, const SRect&, int)
{
    return nullptr;
}
std::vector<SProgramWindow> CQtProgramWindowHost::ProgramWindows() { return {}; }
bool CQtProgramWindowHost::Embed(uint32_t, const SRect&) { return false; }
void CQtProgramWindowHost::PlaceEmbedded(const SRect&) {}
void CQtProgramWindowHost::Configure() {}
void CQtProgramWindowHost::TakeIn() {}
void CQtProgramWindowHost::RaiseEmbedded() {}
bool CQtProgramWindowHost::RequestClose() { return false; }
void CQtProgramWindowHost::DestroyEmbedded() {}
void CQtProgramWindowHost::OnXEvent(const void*) {}

#endif

// ---------------------------------------------------------------------------------------------
// Common to every desktop

CQtProgramWindowHost::CQtProgramWindowHost(CQtWindow& window, const SRect& pageRect, int scrollBarSize)
    : m_window(window), m_rect(pageRect), m_scrollBarSize(scrollBarSize)
{
    // Native windows for the host alone: the page's other child widgets stay as they are.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    m_widget = new CHostWidget(*this, window.widget());
    m_widget->hide();
    // Asking for the id makes the X window now, while the widget is still hidden, so there is
    // something to embed into before it is first shown.
    m_widget->winId();
    m_events = std::make_unique<CEventWatch>(*this);
    // This filter belongs to the application and sees every native event, so the destructor has to
    // take it out before m_events goes.
    QCoreApplication::instance()->installNativeEventFilter(m_events.get());
    m_resizeWatch = std::make_unique<CResizeWatch>([this] { Place(); });
    if (QWidget* parent = window.widget()) {
        parent->installEventFilter(m_resizeWatch.get());
        // The same object serves twice: as the application's native filter for X events and here
        // as an ordinary filter for the parent's paint events.
        parent->installEventFilter(m_events.get());
    }
    Place();
}

CQtProgramWindowHost::~CQtProgramWindowHost()
{
    // The application object may already be gone when the host is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(m_events.get());
    // No listener may be called while the host is being taken down.
    m_onGone = nullptr;
    m_onPress = nullptr;
    // A window still inside goes with the host's X window.
    delete m_widget.data();
}

// Gives 0 when the parent widget was destroyed first and took the host's widget with it.
uint32_t CQtProgramWindowHost::HostWindowId() const
{
    return m_widget ? uint32_t(m_widget->winId()) : 0;
}

// Moves the host's widget only. The embedded window keeps its m_place inside it until
// PlaceEmbedded is called.
void CQtProgramWindowHost::Place()
{
    if (!m_widget)
        return;
    m_widget->setGeometry(m_window.Mapping().ToWidget(m_rect));
    SetWindowRegion(m_region);
}

void CQtProgramWindowHost::SetRect(const SRect& pageRect)
{
    m_rect = pageRect;
    Place();
}

void CQtProgramWindowHost::SetVisible(bool visible)
{
    if (m_widget)
        m_widget->setVisible(visible);
}

// Tells what SetVisible last asked for, even when the player window is not shown.
bool CQtProgramWindowHost::IsVisible() const
{
    return m_widget && !m_widget->isHidden();
}

// The region is kept in page pixels, and Place passes it through here again so that it follows a
// new scale.
void CQtProgramWindowHost::SetWindowRegion(std::optional<CRegion> region)
{
    m_region = std::move(region);
    if (m_widget)
        ApplyScaledRegion(*m_widget, m_region, m_window.Mapping().scale);
}

SProgramFrame CQtProgramWindowHost::Frame() const
{
    // Inside the host the window has no frame or caption of the window manager's; a menu bar is
    // part of the X window itself.
    SProgramFrame frame;
    frame.menu = kMenuBarHeight;
    frame.scrollBar = m_scrollBarSize;
    return frame;
}

// In widget pixels, the unit PlaceEmbedded works in, not in page pixels: a host 200 page pixels
// wide is 300 here at scale 1.5.
SSize CQtProgramWindowHost::ClientSize() const
{
    if (!m_widget)
        return {};
    return {m_widget->width(), m_widget->height()};
}

void CQtProgramWindowHost::Pressed()
{
    // The listener may launch again and pump messages: it is copied, as the host may change it.
    if (std::function<void()> listener = m_onPress)
        listener();
}

// update() only queues a repaint, so calling it from within the parent's paint event does not
// paint at once.
void CQtProgramWindowHost::Painted()
{
    if (m_widget)
        m_widget->update();
}

} // namespace qlx
