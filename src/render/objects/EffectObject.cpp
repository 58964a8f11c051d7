// Effect objects: engine per object, timer 100, drawing through the engine.

#include "render/objects/EffectObject.h"

#include "model/PageManager.h"
#include "render/effects/EffectEngine.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/Compositor.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <memory>

namespace qlx {

void CEffectObject::RegisterDrawers(CCompositor& compositor)
{
    // The drawer captures this object, so it must live as long as the compositor may call it.
    compositor.SetDrawer(kKindEffect, [this](SDrawContext& context, CPageObject& o) { Draw(context, o); });
}

CEffectEngine* CEffectObject::EngineOf(CPageObject& object)
{
    if (object.kind != kKindEffect)
        return nullptr;
    if (!object.effectEngine) {
        auto engine = std::make_shared<CEffectEngine>(++m_engines);
        // The object's fields are read only while its engine is being made. Later calls return the
        // stored engine, so changed fields have no effect on it here.
        engine->Make(SEffectSettings::FromObject(object));
        object.effectEngine = std::move(engine);
    }
    return object.effectEngine.get();
}

void CEffectObject::Draw(SDrawContext& context, CPageObject& object)
{
    if (CEffectEngine* engine = EngineOf(object))
        engine->Draw(context.dc, DrawRect(object));
}

void CEffectObject::StartTimer(const CPageObject& object)
{
    // A count of 0 or less becomes a period of 1; without the limit, a negative count would turn
    // into a huge unsigned value.
    m_host.SetTimer(kEffectTimer, uint32_t(std::max(1, object.countValue)));
}

SRect CEffectObject::Step(CPage& page)
{
    SRect advanced;
    for (const auto& object : page.objects) {
        if (object->kind != kKindEffect || object->hidden || object->value3 != 0)
            continue;
        // An engine not made yet is made by the paint this invalidation brings.
        if (object->effectEngine)
            object->effectEngine->Step();
        advanced = SRect::Union(advanced, object->rect);
    }
    return advanced;
}

// Returns true for timer 100 even when there is no page to advance, because the tick has been
// dealt with; any other timer is left to the caller.
bool CEffectObject::OnTimer(uint32_t timerId)
{
    if (timerId != kEffectTimer)
        return false;
    CPageManager* pages = m_host.PageManager();
    CPage* page = pages ? pages->CurrentPage() : nullptr;
    if (!page)
        return true;
    const SRect advanced = Step(*page);
    // With every Effect hidden or paused the union stays empty, and the tick causes no repaint.
    if (!advanced.IsEmpty())
        m_host.Invalidate(advanced, true);
    return true;
}

} // namespace qlx
