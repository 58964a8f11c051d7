#pragma once
// SIGINT, SIGTERM and SIGHUP end the player through its exit path, as the close box would, instead
// of killing it where it stands: the project's embedded files are deleted, the single-instance lock
// and socket removed and the profile store left complete. A signal only raises a flag and wakes the
// event loop through a pipe (all a signal handler may safely do); the player is stopped from the
// loop.

#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qlx {

class CStopSignals {
public:
    // Takes over the three signals for the object's lifetime (one object at a time).
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // Raised when a stop signal arrived; loops and script runs that watch a stop flag may watch it,
    // and other reasons to stop the same run may raise it too.
    std::atomic<bool>& StopFlag();
    // The signal that arrived first, 0 before one did.
    int Signal() const;
    // The exit status of a run a signal stopped: 128 and the signal's number, as shells report it.
    int ExitStatus() const { return 128 + Signal(); }

    // Calls onStop from the Qt event loop (also from a nested pump) once, when a signal arrived.
    void CallOnQtLoop(std::function<void()> onStop);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onStop;
};

} // namespace qlx
