#pragma once
// What the factory asks of the views it made: their widget (for screenshots and pacing) and for how
// long they have been loading their page or movie (a headless run holds its clock for them, up to a
// bound, so that a page that never finishes loading holds it no longer).

#include <QElapsedTimer>

#include <optional>

namespace qlx {

class CPageWidget;

class IPacedView {
public:
    virtual ~IPacedView() = default;
    virtual CPageWidget* Widget() const = 0;
    // Milliseconds (real time) since the view started loading, or nothing when it is not loading.
    virtual std::optional<qint64> LoadingFor() const = 0;
};

class CLoadState {
public:
    void Begin()
    {
        m_loading = true;
        m_clock.start();
    }
    void End() { m_loading = false; }
    std::optional<qint64> LoadingFor() const
    {
        return m_loading ? std::optional<qint64>(m_clock.elapsed()) : std::nullopt;
    }

private:
    bool m_loading = false;
    QElapsedTimer m_clock;
};

} // namespace qlx
