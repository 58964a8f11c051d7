/*
 * Keeps a native scroll bar in step with a rectangle, a region and scroll values held in page
 * pixels. The stored values are the reference: Place maps them to widget pixels through the
 * window's current mapping, after each new rectangle and whenever the resize watch calls. A flag
 * set during SetScrollInfo separates values coming from code from those the user makes. The
 * factory at the end supplies bar sizes and program hosts.
 */
#include "platform/qt/QtScrollBar.h"

#include "platform/qt/PageChildWidget.h"

#include "platform/qt/QtProgramWindowHost.h"
#include "platform/qt/QtWindow.h"
#include "platform/ScrollBarWindow.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qlx {


CQtScrollBar::CQtScrollBar(CQtWindow& window, bool horizontal, const SRect& pageRect)
    : m_window(window), m_horizontal(horizontal), m_rect(pageRect)
{
    m_bar = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, window.widget());
    m_bar->hide();
    // The connection has no context object to end it; the destructor deletes the bar, so no signal
    // can reach this object afterwards.
    QObject::connect(m_bar.data(), &QScrollBar::valueChanged, [this](int value) {
        if (m_updating)
            return;
        m_info.position = value;
        if (m_listener)
            m_listener(value);
    });
    m_resizeWatch = std::make_unique<CResizeWatch>([this] { Place(); });
    if (QWidget* parent = window.widget())
        parent->installEventFilter(m_resizeWatch.get());
    Place();
}

CQtScrollBar::~CQtScrollBar()
{
    delete m_bar.data();
}

QScrollBar* CQtScrollBar::Widget() const { return m_bar.data(); }

void CQtScrollBar::Place()
{
    if (!m_bar)
        return;
    m_bar->setGeometry(m_window.Mapping().ToWidget(m_rect));
    // The region is scaled by the same mapping, so it has to be applied again even when the
    // rectangle is unchanged.
    SetWindowRegion(m_region);
}

void CQtScrollBar::SetRect(const SRect& pageRect)
{
    m_rect = pageRect;
    Place();
}

void CQtScrollBar::SetVisible(bool visible)
{
    if (m_bar)
        m_bar->setVisible(visible);
}

bool CQtScrollBar::IsVisible() const { return m_bar && !m_bar->isHidden(); }

void CQtScrollBar::SetWindowRegion(std::optional<CRegion> region)
{
    m_region = std::move(region);
    if (m_bar)
        ApplyScaledRegion(*m_bar, m_region, m_window.Mapping().scale);
}

void CQtScrollBar::SetScrollInfo(const SScrollInfo& info)
{
    m_info = info;
    if (!m_bar)
        return;
    // Changing the range can clamp the value and emit valueChanged as well, so the flag covers the
    // whole block. The range comes before the value: with an old range ending at 10, a position of
    // 50 would be cut to 10.
    m_updating = true;
    m_bar->setRange(info.minimum, ScrollBarTop(info));
    m_bar->setPageStep(std::max(1, info.page));
    // An arrow moves a tenth of the frame.
    m_bar->setSingleStep(std::max(1, info.page / 10));
    m_bar->setValue(info.position);
    m_updating = false;
}

int CQtChildWindowFactory::ScrollBarSize() const
{
    QWidget* widget = m_window.widget();
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int pixels = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget) : 16;
    // The bar is placed in page pixels and scaled with the page; the metric is meant unscaled.
    return std::max(8, pixels);
}

std::shared_ptr<IProgramWindowHost> CQtChildWindowFactory::CreateProgramWindowHost(const SRect& pageRect)
{
    return CQtProgramWindowHost::Create(m_window, pageRect, ScrollBarSize());
}

} // namespace qlx
