#pragma once
// Effect objects on the page: each owns an effect engine, made from the object's fields the first
// time the object is drawn and kept for the object's life. Timer 100 clocks all of them: each tick
// advances every visible, not paused Effect of the current page by one frame and invalidates the
// union of their rectangles. The timer's period is the count value of the Effect started last
// (page set-up, or an Effect shown again).

#include "platform/Geometry.h"

#include <cstdint>

namespace qlx {

class CCompositor;
class CEffectEngine;
class CPage;
class CPageObject;
class IScriptHost;
struct SDrawContext;

inline constexpr uint32_t kEffectTimer = 100;

class CEffectObject {
public:
    // The host finds the current page, invalidates and sets timer 100.
    explicit CEffectObject(IScriptHost& host) : m_host(host) {}

    // The Effect drawer into the compositor.
    void RegisterDrawers(CCompositor& compositor);

    // The object's engine, made on first use (a failed make leaves an engine with nothing to show,
    // so it is not tried again). Null for objects that are not Effects.
    CEffectEngine* EngineOf(CPageObject& object);
    void Draw(SDrawContext& context, CPageObject& object);

    // Timer 100 with the object's count value as its period.
    void StartTimer(const CPageObject& object);
    // A tick of timer 100 (true: it was that timer).
    bool OnTimer(uint32_t timerId);
    // Advances the page's visible, not paused Effects by one frame; returns the union of their
    // rectangles.
    SRect Step(CPage& page);

private:
    IScriptHost& m_host;
    // Each engine gets its own random sequence, in the order the engines are made.
    uint32_t m_engines = 0;
};

} // namespace qlx
