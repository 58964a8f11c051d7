#pragma once
// The tooltip bubble as a real pop-up: a borderless tool-tip window above all others, owned by the
// player window, that shows the bubble's picture and never takes the focus or the mouse.

#include "platform/BubbleWindow.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace qlx {

class CQtBubbleWindow : public IBubbleWindow {
public:
    // owner: the player window's widget (the pop-up closes with it); may be null.
    explicit CQtBubbleWindow(QWidget* owner);
    ~CQtBubbleWindow() override;
    CQtBubbleWindow(const CQtBubbleWindow&) = delete;
    CQtBubbleWindow& operator=(const CQtBubbleWindow&) = delete;

    void Show(SPoint screenTopLeft, const QImage& picture) override;
    void Hide() override;
    bool IsVisible() const override;

    // The pop-up (for tests).
    QWidget* Widget() const;

private:
    class CPopup;
    QPointer<CPopup> m_popup;
};

} // namespace qlx
