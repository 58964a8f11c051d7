#pragma once
// A player window whose repaints, waits, clock and timers are those of the headless message loop
// (virtual time); everything else is answered as CNullScriptHost answers it.

#include "platform/headless/HeadlessMessageLoop.h"
#include "support/NullScriptHost.h"

namespace qlx::test {

class CLoopScriptHost : public CNullScriptHost {
public:
    // Only the reference is kept, so a harness may hand over a loop it constructs after this base.
    explicit CLoopScriptHost(CHeadlessMessageLoop& loop) : m_loop(loop) {}

    void Invalidate(const SRect& rect, bool) override { m_loop.Invalidate(rect); }
    void InvalidateAll() override { m_loop.InvalidateAll(); }
    bool PumpMessages() override { return m_loop.PumpMessages(); }
    bool PumpMessagesUntil(uint32_t deadline) override { return m_loop.PumpMessagesUntil(deadline); }
    uint32_t TickCount() const override { return m_loop.TickCount(); }
    void SetTimer(uint32_t id, uint32_t period) override { m_loop.SetTimer(id, period); }
    void KillTimer(uint32_t id) override { m_loop.KillTimer(id); }

private:
    CHeadlessMessageLoop& m_loop;
};

} // namespace qlx::test
