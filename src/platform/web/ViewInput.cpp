/*
 * Sees the events of a view and its children before they do, and stops the blocked kinds by
 * returning true. Each of the three switches starts off, so everything passes until an owner sets
 * one. The filter is a child of the view and is destroyed with it.
 */
#include "platform/web/ViewInput.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace qlx {

namespace {

// Ctrl+P and F5 count; Shift with a letter does not, so typing still reaches the page.
bool IsAccelerator(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return true;
    return key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35;
}

} // namespace

CViewInputFilter::CViewInputFilter(QWidget& view) : QObject(&view)
{
    // ChildAdded tells only of later children, so those already there are taken on here.
    view.installEventFilter(this);
    for (QObject* child : view.children())
        child->installEventFilter(this);
}

bool CViewInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine makes the widget that takes the page's input when the page is first shown.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child != this)
            child->installEventFilter(this);
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_accelerators && IsAccelerator(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (m_rightButton && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        break;
    case QEvent::ContextMenu:
        // A swallowed right button covers the context menu too, since the menu arrives as an event
        // of its own.
        if (m_contextMenu || m_rightButton)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qlx
