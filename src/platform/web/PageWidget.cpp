/*
 * Derives the widget's geometry and clipping from one stored page rectangle, one region and the
 * window's scale. The setters store page pixels, and Place turns them into widget pixels again
 * whenever the rectangle changes or the watch on the parent fires. Place ends by calling the
 * placed listener, so an owner can lay out its own child against the new size and scale.
 */
#include "platform/web/PageWidget.h"

#include "platform/qt/PageChildWidget.h"
#include "platform/qt/QtWindow.h"

#include <QPainter>
#include <cmath>
#include <QPaintEvent>

namespace qlx {

CPageWidget::CPageWidget(CQtWindow* window) : QWidget(window ? window->widget() : nullptr), m_window(window)
{
    if (window && window->widget()) {
        m_parent = window->widget();
        m_resizeWatch = std::make_unique<CResizeWatch>([this] { Place(); });
        m_parent->installEventFilter(m_resizeWatch.get());
    } else {
        // Headless: a window of its own that never takes the focus; the offscreen platform shows
        // it nowhere.
        setWindowFlags(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    hide();
}

// The parent pointer is null if the window's widget went first, and then there is no filter left
// to remove.
CPageWidget::~CPageWidget()
{
    if (m_parent && m_resizeWatch)
        m_parent->removeEventFilter(m_resizeWatch.get());
}

double CPageWidget::Scale() const
{
    return m_window && m_parent ? m_window->Mapping().scale : 1.0;
}

// Rounds outwards so that no page pixel is cut off: at scale 1.5 an extent from 1 to 3 becomes 1
// (floor of 1.5) to 5 (ceiling of 4.5), 4 pixels wide.
QRect CPageWidget::ToWidget(const SRect& inside) const
{
    const double s = Scale();
    const int l = int(std::floor(inside.left * s)), t = int(std::floor(inside.top * s));
    return QRect(l, t, int(std::ceil(inside.right * s)) - l, int(std::ceil(inside.bottom * s)) - t);
}

void CPageWidget::Place()
{
    if (m_window && m_parent) {
        setGeometry(m_window->Mapping().ToWidget(m_rect));
        ApplyScaledRegion(*this, m_region, Scale());
    } else {
        // An empty page rectangle still yields a widget of 1 by 1 pixel.
        setGeometry(0, 0, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()));
    }
    if (m_placed)
        m_placed();
}

void CPageWidget::SetPageRect(const SRect& rect)
{
    m_rect = rect;
    Place();
}

void CPageWidget::SetRegion(std::optional<CRegion> region)
{
    m_region = std::move(region);
    if (m_window && m_parent)
        ApplyScaledRegion(*this, m_region, Scale());
}

void CPageWidget::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void CPageWidget::SetShown(bool shown)
{
    m_shown = shown;
    setVisible(shown);
}

void CPageWidget::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(ToWidget(SRect::FromSize(0, 0, m_picture.width(), m_picture.height())), m_picture);
}

QImage CPageWidget::PagePicture()
{
    QImage picture = grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double s = Scale();
    if (s != 1.0)
        picture = picture.scaled(m_rect.Width(), m_rect.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return picture;
}

} // namespace qlx
