/*
 * Puts the player's page into a Qt top-level widget: m_frame holds the picture in page pixels,
 * Mapping() tells where it lands on the widget, and mouse points go back to page pixels through
 * the same mapping. Changes of size, scale, page or screen state lead to UpdateFrame, which fits
 * the frame to the widget, invalidates it in the loop and announces a new placement to the widgets
 * over the page. The inner widget turns Qt events into SInputEvent for the message loop or calls
 * the window handler directly. ApplySize derives the widget's size from page and scale and runs
 * before UpdateFrame.
 */
#include "platform/qt/QtWindow.h"

#include "platform/DrawDevice.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/PageChildWidget.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/VirtualKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qlx {

// Takes the smaller of the two ratios, so the whole page fits, and centres it. A 640x480 page in a
// 1920x1080 client has the ratios 3 and 2.25: it is shown at 2.25 as 1440x1080, starting at x =
// 240. With an empty page or client the default mapping is returned.
SViewMapping SViewMapping::Fit(QSize client, SSize page)
{
    SViewMapping m;
    if (page.cx <= 0 || page.cy <= 0 || client.isEmpty())
        return m;
    m.scale = std::min(double(client.width()) / page.cx, double(client.height()) / page.cy);
    const int w = std::max(1, int(std::lround(page.cx * m.scale)));
    const int h = std::max(1, int(std::lround(page.cy * m.scale)));
    m.target = QRect((client.width() - w) / 2, (client.height() - h) / 2, w, h);
    return m;
}

// The frame starts at the widget's corner, without centring. A scale of zero or less counts as 1,
// and a negative frame edge as 0.
SViewMapping SViewMapping::TopLeft(SSize frame, double scale)
{
    SViewMapping m;
    m.scale = scale > 0 ? scale : 1.0;
    m.target = QRect(0, 0, int(std::lround(std::max(frame.cx, 0) * m.scale)),
                     int(std::lround(std::max(frame.cy, 0) * m.scale)));
    return m;
}

// Counts the page pixels needed to cover the widget, rounding up so that a partly visible last
// column or row is still drawn. A width of 801 at scale 2 gives 400.5 and so 401 columns.
SSize FrameSizeFor(QSize widget, double scale)
{
    if (scale <= 0)
        scale = 1.0;
    // The small allowance keeps a width that is an exact multiple from gaining a column.
    return {std::max(0, int(std::ceil(widget.width() / scale - 1e-9))),
            std::max(0, int(std::ceil(widget.height() / scale - 1e-9)))};
}

// Rounds down rather than towards zero, so points left of or above the page become negative. At
// scale 2, one widget pixel left of the target gives -0.5 and so -1; truncation would report it as
// page column 0.
SPoint SViewMapping::ToPage(double x, double y) const
{
    return {int(std::floor((x - target.x()) / scale)), int(std::floor((y - target.y()) / scale))};
}

// Rounds outwards, so the result covers each widget pixel the page rectangle touches and a repaint
// leaves no stale edge. At scale 1.5 with the target at 0, the columns 1 to 3 span 1.5 to 4.5 and
// become 1 to 5. Neighbouring rectangles may therefore overlap by a pixel, and an inverted one
// gets size 0.
QRect SViewMapping::ToWidget(const SRect& page) const
{
    const int l = target.x() + int(std::floor(page.left * scale));
    const int t = target.y() + int(std::floor(page.top * scale));
    const int r = target.x() + int(std::ceil(page.right * scale));
    const int b = target.y() + int(std::ceil(page.bottom * scale));
    return QRect(l, t, std::max(0, r - l), std::max(0, b - t));
}

namespace {

uint32_t ModifierState(Qt::KeyboardModifiers m)
{
    uint32_t s = 0;
    if (m & Qt::ShiftModifier) s |= kStateShift;
    if (m & Qt::ControlModifier) s |= kStateControl;
    if (m & Qt::AltModifier) s |= kStateAlt;
    return s;
}

// Other buttons, such as back and forward, give no value, and Mouse then drops the event.
std::optional<EMouseButton> ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return EMouseButton::Left;
    case Qt::RightButton: return EMouseButton::Right;
    case Qt::MiddleButton: return EMouseButton::Middle;
    default: return std::nullopt;
    }
}

Qt::CursorShape QtShape(ECursorShape shape)
{
    switch (shape) {
    case ECursorShape::Arrow: return Qt::ArrowCursor;
    case ECursorShape::Hand: return Qt::PointingHandCursor;
    case ECursorShape::Wait: return Qt::WaitCursor;
    case ECursorShape::AppStarting: return Qt::BusyCursor;
    case ECursorShape::IBeam: return Qt::IBeamCursor;
    case ECursorShape::Cross: return Qt::CrossCursor;
    case ECursorShape::Help: return Qt::WhatsThisCursor;
    case ECursorShape::No: return Qt::ForbiddenCursor;
    case ECursorShape::UpArrow: return Qt::UpArrowCursor;
    case ECursorShape::SizeAll: return Qt::SizeAllCursor;
    case ECursorShape::SizeNS: return Qt::SizeVerCursor;
    case ECursorShape::SizeWE: return Qt::SizeHorCursor;
    case ECursorShape::SizeNWSE: return Qt::SizeFDiagCursor;
    case ECursorShape::SizeNESW: return Qt::SizeBDiagCursor;
    case ECursorShape::Blank: return Qt::BlankCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

// The widget on the screen. It keeps no page state of its own, reading mapping, frame and loop
// from the owner at each event. The window can exist without a loop, so input and notifications
// are dropped while none is attached.
class CQtWindow::CClientWidget : public QWidget {
public:
    explicit CClientWidget(CQtWindow& owner) : m_owner(owner)
    {
        // Qt then erases no background before a paint, so paintEvent has to fill the bars itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, Qt reports moves only while a button is held, and hovering would go
        // unnoticed.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    IWindowHandler* Handler() const { return m_owner.loop() ? m_owner.loop()->handler() : nullptr; }

    void Deliver(const SInputEvent& e)
    {
        if (CQtMessageLoop* loop = m_owner.loop())
            loop->DeliverInput(e);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // A minimised window shows only its icon, which the desktop draws.
        if (isMinimized())
            return;
        // The loop gets to paint its invalid region before the frame is read below, so the copy
        // can include it. When nothing is invalid, as after a mere uncovering, the existing frame
        // is copied again.
        if (CQtMessageLoop* loop = m_owner.loop(); loop && !loop->InvalidRegion().IsEmpty())
            loop->PaintInvalid();
        QPainter p(this);
        const SViewMapping m = m_owner.Mapping();
        // Only full screen leaves bars beside the page (and a window without a page, all of it).
        QRegion bars = QRegion(event->rect()).subtracted(QRegion(m.target));
        for (const QRect& r : bars)
            p.fillRect(r, Qt::black);
        if (!m_owner.m_frame.isNull())
            p.drawImage(m.target, m_owner.m_frame);   // nearest pixel: square, sharp pixels
    }

    void Mouse(QMouseEvent* event, SInputEvent::EKind kind)
    {
        SInputEvent e;
        e.kind = kind;
        // Qt's move events name no changed button, so asking for one here would drop every move.
        if (kind != SInputEvent::EKind::MouseMove) {
            std::optional<EMouseButton> b = ButtonOf(event->button());
            if (!b)
                return;
            e.button = *b;
        }
        e.point = m_owner.Mapping().ToPage(event->position().x(), event->position().y());
        e.modifiers = ModifierState(event->modifiers());
        Deliver(e);
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, SInputEvent::EKind::MouseDown); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, SInputEvent::EKind::MouseUp); }
    // Qt sends this in place of the second press, so a double click arrives as down, up, double
    // click, up.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, SInputEvent::EKind::MouseDoubleClick); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, SInputEvent::EKind::MouseMove); }

    // One press can yield a KeyDown followed by Char events, in that order. A key without a
    // virtual key code (0) still delivers its text, and a key without text only its KeyDown. The
    // text is split into whole code points, so a character outside the basic plane is one event
    // and not two surrogate halves. Repeats of a held key take the same path.
    void keyPressEvent(QKeyEvent* event) override
    {
        SInputEvent e;
        e.kind = SInputEvent::EKind::KeyDown;
        e.virtualKey = VirtualKeyFromQt(event->key(), event->modifiers());
        e.modifiers = ModifierState(event->modifiers());
        if (e.virtualKey)
            Deliver(e);
        for (char32_t c : event->text().toUcs4()) {
            SInputEvent ch;
            ch.kind = SInputEvent::EKind::Char;
            ch.character = c;
            Deliver(ch);
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (event->isAutoRepeat())
            return;   // a held key repeats its key-down only, as in the original
        SInputEvent e;
        e.kind = SInputEvent::EKind::KeyUp;
        e.virtualKey = VirtualKeyFromQt(event->key(), event->modifiers());
        e.modifiers = ModifierState(event->modifiers());
        if (e.virtualKey)
            Deliver(e);
    }
    // Tab belongs to the project's key bindings, not to focus moves.
    bool focusNextPrevChild(bool) override { return false; }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked) {
            // A modal box takes the input as a disabled window would lose it: the capture ends
            // (else the grab keeps every click from the box) and the releases the box receives
            // no longer count as held buttons and keys here.
            if (QWidget::mouseGrabber() == this)
                releaseMouse();
            if (CQtMessageLoop* loop = m_owner.loop())
                loop->ForgetHeldInput();
        } else if (event->type() == QEvent::WindowUnblocked) {
            // The pointer may have moved while the box had it; a move where it rests now brings
            // the hover state up to date, as the original system's synthetic move did.
            const QPoint at = mapFromGlobal(QCursor::pos());
            // A pointer outside the widget gets no move, since it hovers over nothing here.
            if (rect().contains(at)) {
                SInputEvent e;
                e.kind = SInputEvent::EKind::MouseMove;
                e.point = m_owner.Mapping().ToPage(at.x(), at.y());
                // Asked of the keyboard itself, because keys may have gone down or up while the
                // box received the events.
                e.modifiers = ModifierState(QGuiApplication::queryKeyboardModifiers());
                Deliver(e);
            }
        }
        // The branches above only add to Qt's handling: the base class still gets the event and
        // calls the specific handlers.
        return QWidget::event(event);
    }

    // A file dropped from a file manager: the first local file is handed to the player.
    static QString DroppedFile(const QMimeData* data)
    {
        // An empty result means there is nothing to accept. Entering, moving and dropping use this
        // same test, so a drag that was offered as acceptable is judged alike at the drop.
        // Addresses that are not local files are passed over, even when they come first.
        if (!data || !data->hasUrls())
            return {};
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return url.toLocalFile();
        return {};
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!DroppedFile(event->mimeData()).isEmpty())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!DroppedFile(event->mimeData()).isEmpty())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QString path = DroppedFile(event->mimeData());
        IWindowHandler* handler = Handler();
        if (path.isEmpty() || !handler)
            return;
        event->acceptProposedAction();
        // The path is handed on as UTF-8, which is what toStdString produces.
        handler->OnFileDropped(path.toStdString());
    }

    void closeEvent(QCloseEvent* event) override
    {
        CQtMessageLoop* loop = m_owner.loop();
        // Without a loop there is nobody to ask, and once quitting was requested the decision has
        // been made, so the window closes.
        if (!loop || loop->QuitRequested()) {
            event->accept();
            return;
        }
        // The player decides; it ends the run through the loop when it really closes.
        event->ignore();
        SInputEvent e;
        e.kind = SInputEvent::EKind::Close;
        Deliver(e);
    }
    // Reports the corner of the frame including the caption, the same point that MoveTo takes and
    // WindowRect returns.
    void moveEvent(QMoveEvent*) override
    {
        if (IWindowHandler* h = Handler())
            h->OnMove({frameGeometry().x(), frameGeometry().y()});
    }
    // The frame is brought to the new size before the handler is told, so the handler already
    // finds the matching mapping. OnSize carries widget pixels, unlike input points, which are
    // page pixels.
    void resizeEvent(QResizeEvent*) override
    {
        m_owner.UpdateFrame();
        m_owner.ApplyMask();
        if (IWindowHandler* h = Handler())
            h->OnSize({width(), height()});
    }
    // Full screen uses another mapping and frame size than a window does, so a change of state
    // needs an update even apart from any resize.
    void changeEvent(QEvent* event) override
    {
        // The desktop may take the window to full screen and back by itself.
        if (event->type() == QEvent::WindowStateChange)
            m_owner.UpdateFrame();
        QWidget::changeEvent(event);
    }
    void focusOutEvent(QFocusEvent*) override
    {
        if (IWindowHandler* h = Handler())
            h->OnFocusLost();
    }

private:
    CQtWindow& m_owner;
};

// The widget receives a reference to a window still under construction, which is fine only as long
// as its constructor does no more than store it. ApplyFlags comes last and works on the default
// style and layer.
CQtWindow::CQtWindow() : m_widget(std::make_unique<CClientWidget>(*this))
{
    m_widget->setAcceptDrops(true);
    m_cursorTimer = new QTimer(m_widget.get());
    m_cursorTimer->setSingleShot(true);
    // The timer is a child of the widget and the widget is the context of the connection, so no
    // tick outlives it.
    QObject::connect(m_cursorTimer, &QTimer::timeout, m_widget.get(), [this] { NextCursorFrame(); });
    m_widget->setWindowIcon(PlayerIcon());
    ApplyFlags();
}

CQtWindow::~CQtWindow()
{
    // Detaches first, while the widget still exists, so the loop does not keep a pointer to a
    // destroyed window.
    if (m_loop)
        m_loop->AttachWindow(nullptr);
}

QWidget* CQtWindow::widget() const
{
    return m_widget.get();
}

// Full screen scales the page to fit; any other state keeps m_scale and shows more or less of the
// frame, even when maximised. The windowed mapping relies on m_client, which UpdateFrame sets, so
// it is up to date only after that has run.
SViewMapping CQtWindow::Mapping() const
{
    if (m_widget->isFullScreen())
        return SViewMapping::Fit(m_widget->size(), m_page);
    return SViewMapping::TopLeft(m_client, m_scale);
}

// The undecoded bytes are kept in m_title. Without a decoder set, they are read as Windows-1252.
void CQtWindow::SetTitle(std::string_view title)
{
    m_title = std::string(title);
    m_widget->setWindowTitle(m_decodeTitle ? m_decodeTitle(title) : DecodeWindows1252(title));
}

void CQtWindow::SetStyle(const SWindowStyle& style)
{
    m_style = style;
    ApplyFlags();
    ApplySize();
}

void CQtWindow::SetLayer(EWindowLayer layer)
{
    m_layer = layer;
    ApplyFlags();
}

// Builds the complete set of flags from style and layer each time, so SetStyle and SetLayer cannot
// undo each other's part. Once the customize hint is given, Qt adds no default buttons and each
// has to be asked for; the close button comes with the system menu.
void CQtWindow::ApplyFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    if (!m_style.caption) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_style.systemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_style.minimizeBox)
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_style.maximizeBox)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (m_layer == EWindowLayer::TopMost)
        flags |= Qt::WindowStaysOnTopHint;
    else if (m_layer == EWindowLayer::Bottom)
        flags |= Qt::WindowStaysOnBottomHint;
    // Setting flags hides the window and may recreate its native one, so an unchanged set must not
    // get that far.
    if (m_widget->windowFlags() == flags)
        return;
    // Has to be read before the flags are set, as afterwards the widget is always hidden.
    const bool visible = m_widget->isVisible();
    m_widget->setWindowFlags(flags);   // hides the window
    if (visible)
        m_widget->show();
}

// Negative sizes count as 0. UpdateFrame is called directly because ApplySize may leave the widget
// alone (maximised, full screen, no page), and a hidden widget gets its resize event only when
// shown.
void CQtWindow::SetClientSize(SSize pageSize)
{
    const int w = std::max(pageSize.cx, 0), h = std::max(pageSize.cy, 0);
    m_page = {w, h};
    ApplySize();
    UpdateFrame();
}

void CQtWindow::SetViewScale(double scale)
{
    m_scale = scale > 0 ? scale : 1.0;
    ApplySize();
    UpdateFrame();
}

// In full screen the frame is exactly the page; otherwise it covers the widget at the current
// scale. A 640x480 page at scale 2 has a 640x480 frame in a 1280x960 window and a 960x540 one when
// maximised to 1920x1080. Without a page the frame is empty.
void CQtWindow::UpdateFrame()
{
    SSize client;
    if (m_page.cx > 0 && m_page.cy > 0)
        client = m_widget->isFullScreen() ? m_page : FrameSizeFor(m_widget->size(), m_scale);
    m_widget->update();
    // The frame's own size is compared too, so a first call with an unchanged client size still
    // creates it. A new size invalidates everything, while an unchanged one keeps the picture.
    if (client != m_client || m_frame.size() != QSize(client.cx, client.cy)) {
        m_client = client;
        m_frame = ResizedFrame(m_frame, client.cx, client.cy, FrameFormat(), m_translucent ? 0u : 0xFF000000u);
        if (m_loop)
            m_loop->InvalidateAll();
    }
    // Comes after m_client is set, because Mapping reads it, and runs even when the frame kept its
    // size, since the scale may have changed alone.
    AnnouncePlacement();
}

void CQtWindow::AnnouncePlacement()
{
    const SViewMapping mapping = Mapping();
    // Page rectangles land where the frame's corner and the scale put them.
    if (mapping.scale == m_announced.scale && mapping.target.topLeft() == m_announced.target.topLeft())
        return;
    // Stored before the event goes out: sendEvent runs the receivers at once, and one that leads
    // back here then finds nothing new and returns.
    m_announced = mapping;
    // A resize tells the widgets over the page itself; a scale change of a window that keeps its
    // size (maximised, full screen) tells them nothing, so the window does.
    ApplyMask();
    QEvent moved(PagePlacementChangedEvent());
    QCoreApplication::sendEvent(m_widget.get(), &moved);
}

// Leaves a maximised or full-screen window alone, and one without a page. A 640x480 page at scale
// 1.5 makes the widget 960x720.
void CQtWindow::ApplySize(std::optional<QPoint> clientTopLeft)
{
    if (m_widget->isMaximized() || m_widget->isFullScreen() || m_page.cx <= 0 || m_page.cy <= 0)
        return;
    const QSize size(int(std::lround(m_page.cx * m_scale)), int(std::lround(m_page.cy * m_scale)));
    // Without a caption or a resizable style the size is fixed by equal minimum and maximum. The
    // limits are set before the resize, which Qt would otherwise clamp to the old ones.
    if (m_style.caption && m_style.resizable) {
        m_widget->setMinimumSize(1, 1);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        m_widget->setMinimumSize(size);
        m_widget->setMaximumSize(size);
    }
    // Setting position and size in one step avoids a moment in which the new size is paired with
    // the old position.
    if (clientTopLeft)
        m_widget->setGeometry(QRect(*clientTopLeft, size));
    else
        m_widget->resize(size);
}

// The point is the frame's corner for both calls below, not that of the client area.
void CQtWindow::MoveTo(SPoint topLeft)
{
    m_widget->move(topLeft.x, topLeft.y);
    // The widget skips a move to where it believes it is. Right after the window was shown it
    // believes that of the place it was made at, (0, 0), while the window manager has put it
    // elsewhere; the window itself always tells the display server.
    if (QWindow* window = m_widget->windowHandle(); window && m_widget->isVisible())
        window->setFramePosition(QPoint(topLeft.x, topLeft.y));
}

SRect CQtWindow::WindowRect() const
{
    const QRect r = m_widget->frameGeometry();
    return SRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

SSize CQtWindow::ScreenSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {1024, 768};
    return {screen->geometry().width(), screen->geometry().height()};
}

// Falls back to 96 when there is no screen or its reported density rounds to 0 or less.
int CQtWindow::ScreenDpiY() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? int(std::lround(screen->logicalDotsPerInchY())) : 0;
    return dpi > 0 ? dpi : 96;
}

int CQtWindow::ScreenDepth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() > 0 ? screen->depth() : 32;
}

SRect CQtWindow::WorkArea() const
{
    // The available geometry leaves out the panels and docks that reserve room on the screen
    // (the work area the desktop announces); without them it is the whole screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return SRect::FromSize(0, 0, 1024, 768);
    const QRect r = screen->availableGeometry();
    return SRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

void CQtWindow::Show(EShowState state)
{
    // Both tests look at the state before the change. The place is remembered only when a visible
    // window leaves its normal state; going from maximised to full screen keeps the earlier one,
    // as the current corner would be the screen's.
    const bool filling = m_widget->isMaximized() || m_widget->isFullScreen();
    if ((state == EShowState::Maximized || state == EShowState::FullScreen) && !filling && m_widget->isVisible())
        m_normalPlace = m_widget->geometry().topLeft();
    switch (state) {
    case EShowState::Hidden: m_widget->hide(); break;
    case EShowState::Normal:
        m_widget->showNormal();
        // Right after showNormal the widget still has the screen's geometry: sized back from
        // there, the new size would reach the display server with the screen's corner as its
        // position, and the window manager would put the window there. It goes back where it was.
        if (filling && m_normalPlace)
            ApplySize(*m_normalPlace);
        else
            ApplySize();
        break;
    case EShowState::Minimized: m_widget->showMinimized(); break;
    case EShowState::Maximized:
        // A window of fixed size has limits that would keep it from filling the screen. Going back
        // to Normal sets them again through ApplySize.
        m_widget->setMinimumSize(1, 1);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_widget->showMaximized();
        break;
    case EShowState::FullScreen:
        m_widget->setMinimumSize(1, 1);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_widget->showFullScreen();
        break;
    }
    // Also covers changes for which Qt sends no resize event at this point.
    UpdateFrame();
}

// Minimised is tested before full screen and maximised because Qt keeps those states set on a
// minimised window, to return to them later.
EShowState CQtWindow::ShowState() const
{
    if (m_widget->isHidden())
        return EShowState::Hidden;
    if (m_widget->isMinimized())
        return EShowState::Minimized;
    if (m_widget->isFullScreen())
        return EShowState::FullScreen;
    if (m_widget->isMaximized())
        return EShowState::Maximized;
    return EShowState::Normal;
}

bool CQtWindow::IsVisible() const
{
    // Qt counts a minimised window as visible, hence the second test.
    return m_widget->isVisible() && !m_widget->isMinimized();
}

// A null pointer and an empty region both remove the mask. The region is kept in page pixels, so
// ApplyMask can map it again after a change of placement.
void CQtWindow::SetWindowMask(const CRegion* region)
{
    m_mask = region ? *region : CRegion();
    ApplyMask();
}

void CQtWindow::ApplyMask()
{
    if (m_mask.IsEmpty()) {
        m_widget->clearMask();
        return;
    }
    const SViewMapping m = Mapping();
    QRegion mask;
    for (const SRect& r : m_mask.Rects())
        mask += m.ToWidget(r);
    m_widget->setMask(mask);
}

void CQtWindow::SetCursor(const SCursor& cursor)
{
    // Setting the same cursor again must not restart a running animation, so it returns before the
    // timer is stopped.
    const bool same = cursor.shape == m_cursor.shape && cursor.image == m_cursor.image;
    m_cursor = cursor;
    if (same)
        return;
    m_cursorTimer->stop();
    m_cursorFrame = 0;
    if (!cursor.IsImage()) {
        m_widget->setCursor(QtShape(cursor.shape));
        return;
    }
    // NextCursorFrame advances before it shows, so starting at the last frame makes it begin with
    // the first: of 3 frames, 2 becomes (2 + 1) % 3 = 0.
    m_cursorFrame = cursor.image->frames.size() - 1;
    NextCursorFrame();
}

void CQtWindow::NextCursorFrame()
{
    if (!m_cursor.IsImage())
        return;
    const auto& frames = m_cursor.image->frames;
    m_cursorFrame = (m_cursorFrame + 1) % frames.size();
    const SCursorFrame& f = frames[m_cursorFrame];
    // The QImage below reads straight from this buffer, so it must hold a value for each pixel:
    // 1024 for a 32x32 frame. The product is taken in size_t to keep large dimensions from
    // overflowing an int.
    if (f.width <= 0 || f.height <= 0 || f.argb.size() < size_t(f.width) * size_t(f.height))
        return;
    QImage image(reinterpret_cast<const uchar*>(f.argb.data()), f.width, f.height, f.width * 4, QImage::Format_ARGB32);
    m_widget->setCursor(QCursor(QPixmap::fromImage(image.copy()), m_cursor.image->hotX, m_cursor.image->hotY));
    // The timer is single-shot and started anew for each frame, as each has its own duration. The
    // floor of 10 ms keeps a duration of 0 from flooding the event loop. A single picture needs no
    // timer.
    if (frames.size() > 1)
        m_cursorTimer->start(int(std::max<uint32_t>(f.displayMs, 10)));
}

// While captured, the widget gets the mouse events even from outside its area. A modal box ends
// the capture without a call here, in the widget's event handler.
void CQtWindow::CaptureMouse(bool capture)
{
    if (capture)
        m_widget->grabMouse();
    else
        m_widget->releaseMouse();
}

SPoint CQtWindow::CursorScreenPos() const
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

// Goes from page to widget pixels and then to the screen. With the target at (240, 0) and scale 2,
// the point (10, 5) is widget point (260, 10), to which the widget's screen position is added.
SPoint CQtWindow::ClientToScreen(SPoint point) const
{
    const SViewMapping m = Mapping();
    const QPoint local(m.target.x() + int(std::lround(point.x * m.scale)), m.target.y() + int(std::lround(point.y * m.scale)));
    const QPoint global = m_widget->mapToGlobal(local);
    return {global.x(), global.y()};
}

void CQtWindow::SetFocus()
{
    // Qt gives a widget the keyboard focus only within the active window, so activation is asked
    // for as well.
    m_widget->activateWindow();
    m_widget->setFocus();
}

// Only marks the area: Qt merges such requests and paints later from the event loop. RepaintNow
// paints before it returns. Both end in paintEvent, which lets the loop paint its invalid region
// first.
void CQtWindow::ScheduleRepaint(const SRect& pageRect)
{
    m_widget->update(Mapping().ToWidget(pageRect));
}

void CQtWindow::RepaintNow(const SRect& pageRect)
{
    m_widget->repaint(Mapping().ToWidget(pageRect));
}

} // namespace qlx
