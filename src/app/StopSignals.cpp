/*
 * Turns the stop signals into a flag, a remembered signal number and a byte in a pipe, which a
 * QSocketNotifier picks up in the Qt event loop. A plain signal handler is given no context
 * pointer, so this state is global and shared between the handler and the object.
 */
#include "app/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qlx {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler touches: lock-free atomics and a pipe, nothing else.
std::atomic<bool> g_stop{false};
std::atomic<int> g_signal{0};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(kStopSignals)];

extern "C" void OnStopSignal(int signal)
{
    int expected = 0;
    // Succeeds only while g_signal is 0: SIGINT (2) followed by SIGTERM (15) leaves 2.
    g_signal.compare_exchange_strong(expected, signal);
    g_stop.store(true);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
}

} // namespace

CStopSignals::CStopSignals()
{
    g_stop.store(false);
    g_signal.store(0);
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the draining read loop
    // ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &action, &g_previous[i]);
}

CStopSignals::~CStopSignals()
{
    // The previous handlers go back first, so that a signal arriving later does not write to a
    // descriptor closed below.
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
    m_notifier.reset();
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

std::atomic<bool>& CStopSignals::StopFlag()
{
    return g_stop;
}

int CStopSignals::Signal() const
{
    return g_signal.load();
}

void CStopSignals::CallOnQtLoop(std::function<void()> onStop)
{
    m_onStop = std::move(onStop);
    if (g_pipe[0] < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // Keeps onStop to one call even if further signals write to the pipe.
        m_notifier->setEnabled(false);
        if (m_onStop)
            m_onStop();
    });
}

} // namespace qlx
