// The timers of the player window: page and exit timer, fades, delayed scripts, the deferred start
// script, the clock variables, the pending project load, the transition, and the timers of objects.

#include "app/PlayerWnd.h"

#include "app/CommandLine.h"
#include "render/forms/TooltipTracker.h"
#include "render/objects/BitmapObject.h"
#include "render/objects/Paragraph.h"

namespace qlx {

// The id is offered to one possible owner after another, and the first to claim it ends the call.
// An id used by two owners would reach only the earlier one, so the order of these checks matters.
void CPlayerWnd::OnTimer(uint32_t id)
{
    CollectRetired();
    IMessageLoop& loop = *m_services.loop;
    if (m_transition->OnTimer(id) || (m_tooltips && m_tooltips->OnTimer(id)))
        return;
    switch (id) {
    case kTimerPage:
        PageTimerFired();
        return;
    case kTimerFadePage:
    case kTimerFadeMasterPage:
    case kTimerFadeMasterLayer:
        FadeTimerFired(id);
        return;
    case kTimerStartScript:
        // While the window is hidden the timer stays set and a later tick tries again. It is
        // killed before the script runs, so that a tick during the script cannot start it twice.
        if (m_services.window->IsVisible()) {
            loop.KillTimer(kTimerStartScript);
            if (CPage* page = m_pages ? m_pages->CurrentPage() : nullptr)
                RunScript(page->startScript, page->name);
        }
        return;
    case kTimerClock:
        PublishClock();
        return;
    case kTimerProjectLoad:
        ProjectLoadTimerFired();
        return;
    case kTimerParagraph:
        // Without a page or a pressed paragraph, control drops to the KillTimer at the end of the
        // case, so the timer does not outlive the press.
        if (CPage* page = m_pages ? m_pages->CurrentPage() : nullptr) {
            CPageObject* paragraph = InputOf(*page).pressedParagraph;
            if (paragraph && paragraph->paragraph) {
                SParagraphResponse response = paragraph->paragraph->Tick();
                if (response.invalidate)
                    Repaint(paragraph->rect, 0);
                // Zero leaves the timer as it is. The kill comes after the set, so it wins when a
                // response asks for both.
                if (response.startTimer)
                    loop.SetTimer(kTimerParagraph, response.startTimer);
                if (response.killTimer)
                    loop.KillTimer(kTimerParagraph);
                return;
            }
        }
        loop.KillTimer(kTimerParagraph);
        return;
    default:
        break;
    }
    if (CScriptRunner::ScriptTimerSlot(id) >= 0) {
        m_runner->RunTimerScript(id);
        return;
    }
    if (m_animatedGifs->OnTimer(id) || m_effects->OnTimer(id))
        return;
    for (IPlayerExtension* extension : m_extensions)
        if (extension->OnTimer(id))
            return;
    // A timer object's timer runs once: it only marks a moment and stops.
    for (CPage* page : InputPages()) {
        if (!page)
            continue;
        for (const auto& object : page->objects) {
            if (object->kind == kKindTimerObject && uint32_t(object->value4) == id) {
                loop.KillTimer(id);
                return;
            }
        }
    }
}

void CPlayerWnd::PageTimerFired()
{
    // Both are copied first, because they are cleared in the runner below. Clearing before acting
    // keeps a timer that the next page's script sets from being wiped.
    const int32_t action = m_runner->PageTimerAction();
    const std::string target = m_runner->PageTimerTarget();
    m_runner->KillPageAndScriptTimers();
    m_runner->ClearPageTimerAction();
    if (action == CScriptRunner::kTimerExit) {
        OnOK();
        return;
    }
    if (action != CScriptRunner::kTimerGoToPage || !m_pages)
        return;
    if (target.empty() || target == "IF_IDLE") {
        ChangePage(kPageNext, {});
    } else if (target == "THIS_SCRIPT") {
        // Only StartPage is repeated here; THIS_PAGE also sets the page up again and repaints the
        // window.
        StartPage(1);
    } else if (target == "THIS_PAGE") {
        SetUpPage();
        StartPage(1);
        m_services.loop->InvalidateAll();
    } else {
        CPage* before = m_pages->CurrentPage();
        bool found = m_pages->GoToPage(target, true);
        // Compared by pointer: a target that leads back to the current page does nothing. If the
        // page changed but found is false, it is set up and shown, but StartPage is not called.
        if (m_pages->CurrentPage() == before)
            return;
        PrepareTransition();
        SetUpPage();
        StartTransition();
        if (found)
            StartPage(1);
    }
}

// A run still in progress leaves the timer set, so the load is tried again at the next tick.
void CPlayerWnd::ProjectLoadTimerFired()
{
    // Nothing happens while a run is still unwinding from the abort.
    if (m_runner->ScriptRunning())
        return;
    IMessageLoop& loop = *m_services.loop;
    loop.KillTimer(kTimerProjectLoad);
    if (m_pendingProjectPath.empty())
        return;
    // Taken and emptied before the load, so another tick finds an empty path and does not load
    // twice.
    const std::string path = std::exchange(m_pendingProjectPath, std::string());
    const std::string startPage = std::exchange(m_pendingStartPage, std::string());
    const bool standAlone = std::exchange(m_pendingStandAlone, false);
    // Copied before the open, so the transition still has the old project's picture to start from.
    QImage oldPicture = m_services.window->Frame().copy();
    if (!(standAlone ? OpenStandAloneFile(path) : OpenProjectFile(path))) {
        // A file that cannot be read leaves the running project as it was, able to run scripts.
        if (!m_closed && m_pages && m_pages->CurrentPage())
            m_runner->ClearAbortRequest();
        return;
    }
    m_runner->ClearAbortRequest();
    // This must precede StartPage, or timers set by the new project would be killed along with the
    // old ones.
    m_runner->KillPageAndScriptTimers();
    m_runner->ClearPageTimerAction();
    if (!startPage.empty())
        m_pages->GoToPage(startPage, true);
    PrepareTransition(&oldPicture);
    SetUpPage();
    StartTransition();
    StartPage(1);
    m_runner->SetScriptRunning(false);
    if (m_activationAtom != 0) {
        auto atom = m_atoms.find(m_activationAtom);
        if (atom != m_atoms.end() && !atom->second.empty()) {
            m_arguments = ParseCommandLine(atom->second);
            m_runner->SystemVariables().PublishCommandLine(m_arguments);
            loop.PostMessage(kMsgDeleteAtom, m_activationAtom);
        }
    }
}

void CPlayerWnd::PublishClock()
{
    if (!m_services.localTime || !m_pages || !m_pages->CurrentPage())
        return;
    m_runner->SystemVariables().PublishClock(m_services.localTime());
}

void CPlayerWnd::FadeTimerFired(uint32_t id)
{
    CPage* page = nullptr;
    if (m_pages) {
        if (id == kTimerFadeMasterPage)
            page = m_pages->masterPage.get();
        else if (id == kTimerFadeMasterLayer)
            page = m_pages->masterLayer.get();
        else
            page = m_pages->CurrentPage();
    }
    bool running = false;
    if (page) {
        for (auto& object : page->objects) {
            if (!object->fadeRunning)
                continue;
            // If one object still fades while another finishes, the finished one is hidden and the
            // timer runs on for the first.
            if (FadeStep(*object)) {
                running = true;
                Repaint(object->rect, 2);
                continue;
            }
            // Faded out: hidden, with its scroll bars and windows.
            ObjectHooks()->ShowChildWindows(*object, false);
            Repaint(PaintedBounds(*object), 2);
        }
    }
    // A missing page also leaves running false, so its timer is killed too.
    if (!running)
        m_services.loop->KillTimer(id);
}

} // namespace qlx
