#pragma once
// The real-time bound of a headless run (--timeout): virtual time bounds a project that waits,
// but not a script that loops without ever waiting, nor anything that hangs outside the scripts.
// A watchdog thread raises the stop flag when the time is up; the script runner and the message
// loop check it and end the run normally. Should the player not come back within the grace time
// (stuck outside any script line or message), the watchdog calls the last-words callback and ends
// the process with status 2 itself.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qlx {

class CRunTimeout {
public:
    using TLastWords = std::function<void()>;

    // alsoRaise, when given, is raised with the stop flag: the flag a run already watches for
    // another reason to stop (a stop signal).
    CRunTimeout(std::chrono::milliseconds limit, std::chrono::milliseconds grace, TLastWords lastWords,
                std::atomic<bool>* alsoRaise = nullptr);
    // Finishes the watch (no forced end once the destructor ran).
    ~CRunTimeout();
    CRunTimeout(const CRunTimeout&) = delete;
    CRunTimeout& operator=(const CRunTimeout&) = delete;

    const std::atomic<bool>& StopFlag() const { return m_expired; }
    bool Expired() const { return m_expired.load(); }

    static constexpr int kExitStatus = 2;

private:
    void Watch(std::chrono::milliseconds limit, std::chrono::milliseconds grace);

    std::atomic<bool> m_expired{false};
    TLastWords m_lastWords;
    std::atomic<bool>* m_alsoRaise = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace qlx
