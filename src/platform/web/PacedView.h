#pragma once
// What the factory asks of the views it made: whether one is still loading (a headless run holds
// its clock for it) and its widget (for screenshots and pacing).

#include <QElapsedTimer>

namespace qlx {

class CPageWidget;

class IPacedView {
public:
    // A page that never finishes loading holds the clock no longer than this (real time).
    static constexpr qint64 kMaxLoadWaitMs = 20000;

    virtual ~IPacedView() = default;
    virtual CPageWidget* Widget() const = 0;
    virtual bool Busy() const = 0;
};

// When something started loading and whether it still is; "busy" ends at the load's end or after
// the longest wait.
class CLoadState {
public:
    void Begin()
    {
        m_loading = true;
        m_clock.start();
    }
    void End() { m_loading = false; }
    bool Busy() const { return m_loading && m_clock.elapsed() < IPacedView::kMaxLoadWaitMs; }

private:
    bool m_loading = false;
    QElapsedTimer m_clock;
};

} // namespace qlx
