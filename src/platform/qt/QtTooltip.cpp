/*
 * Shows a finished picture, unscaled, in a window of exactly its size at a given screen position.
 * One pop-up is made hidden with the object and reused, each Show replacing its picture and
 * geometry. The guarded pointer turns null when the owner widget destroys the pop-up first, and
 * the methods then do nothing.
 */
#include "platform/qt/QtTooltip.h"

#include <QPainter>
#include <QWidget>

namespace qlx {

class CQtBubbleWindow::CPopup : public QWidget {
public:
    explicit CPopup(QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture);
    }
};

CQtBubbleWindow::CQtBubbleWindow(QWidget* owner) : m_popup(new CPopup(owner)) {}

CQtBubbleWindow::~CQtBubbleWindow()
{
    delete m_popup.data();
}

void CQtBubbleWindow::Show(SPoint screenTopLeft, const QImage& picture)
{
    if (!m_popup)
        return;
    m_popup->picture = picture;
    m_popup->setGeometry(screenTopLeft.x, screenTopLeft.y, picture.width(), picture.height());
    m_popup->show();
    m_popup->raise();
    // An already visible pop-up of the same size gets no repaint from show, so a changed picture
    // needs this request.
    m_popup->update();
}

void CQtBubbleWindow::Hide()
{
    if (m_popup)
        m_popup->hide();
}

bool CQtBubbleWindow::IsVisible() const
{
    return m_popup && m_popup->isVisible();
}

QWidget* CQtBubbleWindow::Widget() const { return m_popup.data(); }

} // namespace qlx
