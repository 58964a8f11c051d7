#include "app/RunTimeout.h"

#include <unistd.h>

namespace qlx {

CRunTimeout::CRunTimeout(std::chrono::milliseconds limit, std::chrono::milliseconds grace, TLastWords lastWords,
                         std::atomic<bool>* alsoRaise)
    : m_lastWords(std::move(lastWords)), m_alsoRaise(alsoRaise)
{
    m_thread = std::thread([this, limit, grace] { Watch(limit, grace); });
}

CRunTimeout::~CRunTimeout()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CRunTimeout::Watch(std::chrono::milliseconds limit, std::chrono::milliseconds grace)
{
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, limit, [this] { return m_finished; }))
        return;
    m_expired.store(true);
    if (m_alsoRaise)
        m_alsoRaise->store(true);
    if (m_wake.wait_for(lock, grace, [this] { return m_finished; }))
        return;
    // The player did not reach a script line or a message in all that time: nothing it could
    // still do is worth waiting for.
    if (m_lastWords)
        m_lastWords();
    ::_exit(kExitStatus);
}

} // namespace qlx
