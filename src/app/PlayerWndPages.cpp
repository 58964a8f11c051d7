// Page changes, page set-up and start, transitions, and the window side of showing and hiding
// objects.

#include "app/PlayerWnd.h"

#include "app/PlayerWndBridges.h"
#include "app/RunLog.h"
#include "app/WindowComposeOptions.h"
#include "platform/DrawDevice.h"
#include "render/objects/BitmapObject.h"

namespace qlx {

namespace {

// Moves the player from one page to another and gives the window's side of timers, fades and
// hidden objects. ChangePage stops the old page's timers, moves the page set, captures the old
// picture, resets the new page through SetUpPage, starts the transition and then runs or defers
// the start script. That order matters, because the transition needs the old frame and then a page
// that is ready to draw. The object hooks at the end pass timer, fade and animation work from page
// objects to the window and its extensions.
bool SurvivesPageChange(const std::string& objectName)
{
    return objectName.find("Master Layer::") != std::string::npos
        || objectName.find("Master Page::") != std::string::npos;
}

// Commands that need a visible window: a start script holding one waits for the window.
bool NeedsVisibleWindow(const CScript& script)
{
    // One such command anywhere in the script is enough, even if a condition would skip it at run
    // time.
    for (const auto& line : script.lines) {
        int32_t code = line->code;
        if (code == kCmdVideoPlay || code == kCmdMinimize || code == kCmdMoveTo || code == kCmdRefresh)
            return true;
    }
    return false;
}

} // namespace

void CPlayerWnd::ChangePage(int32_t mode, std::string_view pageName)
{
    if (!m_pages)
        return;
    m_runner->RaisePumpAbort();
    m_services.window->SetFocus();

    IMessageLoop& loop = *m_services.loop;
    loop.KillTimer(kTimerPage);
    // The script timers are kTimerScript and the range from kTimerFirstScript to kTimerLastScript,
    // so the step jumps once and then counts by one. Timers owned by master page or master layer
    // objects keep running across the change.
    for (uint32_t id = kTimerScript; id <= kTimerLastScript; id = id == kTimerScript ? kTimerFirstScript : id + 1) {
        if (!SurvivesPageChange(m_runner->ScriptTimerObject(id)))
            loop.KillTimer(id);
    }
    m_runner->ClearPageTimerAction();

    // The page name counts only for kPageByName. If the move reports no change, the current page
    // is still set up and drawn again, but its start script does not run.
    bool changed = mode == kPageByName ? m_pages->GoToPage(pageName, true) : m_pages->MoveTo(mode);
    // The window still shows the page that was left, so its picture is the transition's old one.
    PrepareTransition();
    m_services.window->SetFocus();
    SetUpPage();
    StartTransition();
    if (changed)
        StartPage(1);
}

void CPlayerWnd::PrepareTransition(const QImage* oldPicture)
{
    CPage* page = m_pages ? m_pages->CurrentPage() : nullptr;
    if (!page)
        return;
    // A caller may supply the old picture; otherwise the window's last frame is used. A null image
    // leaves the transition unprepared.
    const QImage& old = oldPicture ? *oldPicture : m_services.window->Frame();
    if (old.isNull())
        return;
    m_transition->Prepare(*page, SBitmapView::FromImage(old),
                          [this](std::string_view text) { return ExpandPathMacros(text); });
}

void CPlayerWnd::StartTransition()
{
    // With no page there is nothing to blend to, so a plain repaint is requested.
    if (!m_pages || !m_pages->CurrentPage()) {
        m_services.loop->InvalidateAll();
        return;
    }
    // The transition covers the client area, as the window it stands for did; the old picture is
    // the client area as well.
    m_transition->Start(m_services.window->ClientSize(), [this](QImage& picture) {
        CDrawDevice device(picture);
        device.SetCodePage(&m_services.codePage);
        m_compositor.ComposePage(device, *m_pages,
                                 WindowComposeOptions(m_settings, {picture.width(), picture.height()}),
                                 SRect{0, 0, picture.width(), picture.height()});
    });
}

void CPlayerWnd::PrepareMasterObjects()
{
    // Extensions hear of each master object once, not at every page change. Without a page set the
    // flag stays clear, so a later call can still do the work.
    if (m_mastersPrepared || !m_pages)
        return;
    m_mastersPrepared = true;
    for (CPage* page : {m_pages->masterPage.get(), m_pages->masterLayer.get()}) {
        if (!page)
            continue;
        for (auto& object : page->objects)
            for (IPlayerExtension* extension : m_extensions)
                extension->OnMasterObjectPrepared(*page, *object);
    }
}

void CPlayerWnd::StopObjectTimers(CPage& page)
{
    IMessageLoop& loop = *m_services.loop;
    for (auto& object : page.objects) {
        // Each kind keeps its timer elsewhere: animations in timerId, timer objects in value4,
        // while effects share the single kTimerEffect.
        if (object->kind == kKindAnimatedGif)
            loop.KillTimer(uint32_t(object->timerId));
        else if (object->kind == kKindTimerObject)
            loop.KillTimer(uint32_t(object->value4));
        else if (object->kind == kKindEffect)
            loop.KillTimer(kTimerEffect);
    }
    for (IPlayerExtension* extension : m_extensions)
        extension->OnStopObjectTimers(page);
}

void CPlayerWnd::SetUpPage()
{
    PrepareMasterObjects();
    CPage* page = m_pages ? m_pages->CurrentPage() : nullptr;
    if (!page)
        return;
    // Timers stop before the loop below starts them again, so none from an earlier visit runs on.
    // Hover and press pointers are dropped for the same reason.
    StopObjectTimers(*page);
    m_services.loop->KillTimer(kTimerParagraph);
    m_services.loop->KillTimer(kTimerVideo);
    page->hoverObject = nullptr;
    SPageInput& input = InputOf(*page);
    input.shownHoverTarget = nullptr;
    input.heldPressTarget = nullptr;
    input.heldPressTarget2 = nullptr;
    input.pressedParagraph = nullptr;

    for (auto& object : page->objects) {
        object->mouseState = 0;
        // Visibility returns to its starting value, so what scripts showed or hid on an earlier
        // visit does not last. The timer starts below depend on this value, so it has to be set
        // first.
        object->hidden = object->hiddenAtStart;
        if (!object->hidden && object->kind == kKindAnimatedGif && object->flag2)
            m_objectHooks->RestartAnimation(*object);
        if (!object->hidden && object->kind == kKindEffect)
            m_effects->StartTimer(*object);
        for (IPlayerExtension* extension : m_extensions)
            extension->OnObjectSetUp(*page, *object);
    }
    Log("page " + EscapeLogText(page->name));
    m_runner->SystemVariables().PublishPageShown(page->name);
}

void CPlayerWnd::StartPage(uint32_t deferralMs)
{
    CPage* page = m_pages ? m_pages->CurrentPage() : nullptr;
    if (!page)
        return;
    // The deferred script runs from kTimerStartScript after deferralMs, which ChangePage sets to
    // 1; other start scripts run at once, inside this call.
    if (NeedsVisibleWindow(page->startScript)) {
        m_services.loop->SetTimer(kTimerStartScript, deferralMs);
        return;
    }
    RunScript(page->startScript, page->name);
}

// The page's objects leave it (a page change, the exit path, a replaced project).
void CPlayerWnd::ReleasePageObjects(CPage& page)
{
    for (IPlayerExtension* extension : m_extensions)
        extension->OnObjectsLeave(page);
}

void CPlayerWnd::RunPageScript(CScript& script, const std::string& ownerName)
{
    RunScript(script, ownerName);
}

CPage* CPlayerWnd::PageOfObject(const CPageObject* object) const
{
    if (!m_pages || !object)
        return nullptr;
    // The object is compared by address only and never followed, so a pointer to a deleted object
    // just gives null.
    for (CPage* page : InputPages()) {
        if (!page)
            continue;
        for (const auto& candidate : page->objects)
            if (candidate.get() == object)
                return page;
    }
    return nullptr;
}

uint32_t CPlayerWnd::FadeTimerOf(const CPage& page) const
{
    // Master page, master layer and ordinary pages have separate fade timers, so a fade on one
    // does not restart the timer of another.
    if (&page == m_pages->masterPage.get())
        return kTimerFadeMasterPage;
    if (&page == m_pages->masterLayer.get())
        return kTimerFadeMasterLayer;
    return kTimerFadePage;
}

void CPlayerWnd::StartFadeOn(CPage& page, CPageObject& object)
{
    // The fade state is set first; the page's timer then ticks every 100 ms to carry it on.
    StartFade(object);
    m_services.loop->SetTimer(FadeTimerOf(page), 100);
}

void CPlayerWnd::SetHiddenWithWindow(CPageObject& object, CPage& page, bool hide)
{
    // The hooks go along so that the object can reach its timers, fade and child windows through
    // this window.
    object.SetHidden(hide, false, &page, m_objectHooks.get());
}

IObjectWindowHooks* CPlayerWnd::ObjectHooks()
{
    return m_objectHooks.get();
}

// ---------------------------------------------------------------------------------------------
// The window side of showing and hiding objects

void CPlayerWnd::CObjectHooks::StopFade(CPageObject& object)
{
    // The qualifier is needed: a plain StopFade would name this method and call itself without
    // end.
    qlx::StopFade(object);
}

void CPlayerWnd::CObjectHooks::ShowChildWindows(CPageObject& object, bool visible)
{
    for (IPlayerExtension* extension : m_window.m_extensions)
        extension->OnShowChildWindows(object, visible);
}

void CPlayerWnd::CObjectHooks::SetTimer(int32_t id, int32_t periodMs)
{
    // A negative id means no timer. The period is raised to at least 1 before the cast, since -5
    // would otherwise turn into 4294967291 ms.
    if (id >= 0)
        m_window.m_services.loop->SetTimer(uint32_t(id), uint32_t(std::max(1, periodMs)));
}

void CPlayerWnd::CObjectHooks::KillTimer(int32_t id)
{
    if (id >= 0)
        m_window.m_services.loop->KillTimer(uint32_t(id));
}

void CPlayerWnd::CObjectHooks::RestartAnimation(CPageObject& object)
{
    // The player's own animation restarts before the extensions are told; SetUpPage takes this
    // path for visible animations with flag2 set.
    m_window.m_animatedGifs->Restart(object);
    for (IPlayerExtension* extension : m_window.m_extensions)
        extension->OnRestartAnimation(object);
}

} // namespace qlx
