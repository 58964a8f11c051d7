#pragma once
// What the player keeps from a browser view's input: the context menu, the browser's keyboard
// accelerators (keys with Ctrl or Alt, and the function keys) and, for Flash views whose menu is
// swallowed, every right-button press. The filter sits on the view and on the widget the engine
// makes inside it for the page, which is where input arrives.

#include <QObject>

class QWidget;

namespace qlx {

class CViewInputFilter : public QObject {
public:
    explicit CViewInputFilter(QWidget& view);

    void SetAcceleratorsBlocked(bool blocked) { m_accelerators = blocked; }
    void SetRightButtonSwallowed(bool swallowed) { m_rightButton = swallowed; }
    void SetContextMenuBlocked(bool blocked) { m_contextMenu = blocked; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_accelerators = false;
    bool m_rightButton = false;
    bool m_contextMenu = false;
};

} // namespace qlx
