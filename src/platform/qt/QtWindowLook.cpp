// How the player's real window looks beyond its page: its icon (the caption, the task bar and the
// minimised window show it) and the see-through background.

#include "platform/qt/QtWindow.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#if defined(QLX_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qlx {

namespace {

// A film frame with a play triangle, drawn for each size the desktop may ask for.
QPixmap IconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x9A));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.16, s * 0.16);
    p.setBrush(QColor(0xF2, 0xB1, 0x34));
    QPainterPath play;
    play.moveTo(s * 0.38, s * 0.28);
    play.lineTo(s * 0.74, s * 0.50);
    play.lineTo(s * 0.38, s * 0.72);
    play.closeSubpath();
    p.drawPath(play);
    return pixmap;
}

} // namespace

QIcon PlayerIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(IconPixmap(size));
    return icon;
}

bool CQtWindow::CompositingDesktop()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;   // every Wayland desktop composites
#if defined(QLX_HAVE_XCB)
    if (platform == QLatin1String("xcb")) {
        // An X desktop composites while a compositing manager owns the _NET_WM_CM_S<screen> selection.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        int screen = 0;
        if (const char* display = std::getenv("DISPLAY")) {
            const std::string d(display);
            if (const size_t dot = d.rfind('.'); dot != std::string::npos && dot > d.rfind(':'))
                screen = std::atoi(d.c_str() + dot + 1);
        }
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
        if (!atom)
            return false;
        xcb_get_selection_owner_reply_t* owner =
            atom->atom ? xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
                       : nullptr;
        const bool composited = owner && owner->owner != 0;
        std::free(owner);
        std::free(atom);
        return composited;
    }
#endif
    return false;
}

QImage::Format CQtWindow::FrameFormat() const
{
    return m_translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

void CQtWindow::SetSeeThrough(bool on)
{
    m_seeThrough = on;
    m_translucent = on && CompositingDesktop();
    m_screenCopy = QImage();
    QWidget& widget = *this->widget();
    // The desktop shows through the transparent pixels of the frame: the widget paints no
    // background of its own, and has no frame (see-through windows have no caption).
    widget.setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    widget.setAttribute(Qt::WA_OpaquePaintEvent, !m_translucent);
    if (m_translucent && !(widget.windowFlags() & Qt::FramelessWindowHint))
        widget.setWindowFlag(Qt::FramelessWindowHint, true);
    if (!m_frame.isNull() && m_frame.format() != FrameFormat())
        m_frame = m_frame.convertToFormat(FrameFormat());
    if (on && !m_translucent) {
        // No compositor: the screen, copied before the window covers it, stands in for the
        // desktop behind the page. All of it: the window may grow past the part it first covered
        // (maximised, full screen) or move elsewhere.
        QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
        const QPixmap grab = screen ? screen->grabWindow(0) : QPixmap();
        if (!grab.isNull()) {
            const QRect area = screen->geometry();
            QImage copy = grab.toImage();
            if (copy.size() != area.size())   // device pixels of a scaled screen
                copy = copy.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_screenCopy = copy.convertToFormat(QImage::Format_RGB32);
            m_screenCopyOrigin = area.topLeft();
        }
    }
}

void CQtWindow::PrepareBackground(const CRegion& region)
{
    if (!m_seeThrough || m_frame.isNull())
        return;
    QPainter p(&m_frame);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Each frame pixel shows the part of the screen copy that lies behind it where the window is
    // now; what lies beyond the screen stays black.
    const SViewMapping m = Mapping();
    const QPoint corner = widget()->mapToGlobal(m.target.topLeft()) - m_screenCopyOrigin;
    for (const SRect& r : region.Rects()) {
        const QRect area(r.left, r.top, r.Width(), r.Height());
        if (m_translucent) {
            p.fillRect(area, Qt::transparent);
        } else if (!m_screenCopy.isNull()) {
            p.fillRect(area, Qt::black);
            const QRectF behind(corner.x() + r.left * m.scale, corner.y() + r.top * m.scale, r.Width() * m.scale,
                                r.Height() * m.scale);
            p.drawImage(QRectF(area), m_screenCopy, behind);
        }
    }
}

} // namespace qlx
