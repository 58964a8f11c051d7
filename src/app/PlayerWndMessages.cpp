// The private messages of the player window (web requests, script texts, deleted objects, the
// deferred placement, the frame line) and the activation by a second copy.

#include "app/PlayerWnd.h"
#include "app/ProjectFile.h"

#include "app/CommandLine.h"
#include "app/PlayerWndBridges.h"
#include "app/RunLog.h"
#include "model/ArchiveReader.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/Paths.h"

namespace qlx {

// Carries out work that was posted to the window for later, and takes over the command line of a
// second copy. OnMessage sends each private message to its handler and offers unknown ones to the
// extensions until one accepts. Web requests end as page changes or script runs, and delete
// requests are checked against the live pages before anything is touched. Activate and
// OnFileDropped both lead to ReplaceProjectSoon, which ends the running project and leaves the
// load to a timer. Pointers that arrive in lParam belong to the handler, which frees them.
void CPlayerWnd::OnMessage(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    switch (id) {
    case kMsgWebRequest:
        HandleWebRequest();
        break;
    case kMsgScriptCodeQueue:
        // Each message runs at most one queued text. It is moved out and popped before it runs, so
        // a script that changes the queue cannot disturb the text being run.
        if (!m_scriptCodeQueue.empty()) {
            std::string text = std::move(m_scriptCodeQueue.front());
            m_scriptCodeQueue.pop_front();
            RunScriptText(text, true);
        }
        break;
    case kMsgRunScriptText: {
        // The poster hands over a string made with new; the unique_ptr frees it on every way out.
        // A null lParam runs nothing, and wParam other than 0 asks for error display.
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
        if (text)
            RunScriptText(*text, wParam != 0);
        break;
    }
    case kMsgDeleteAtom:
        m_atoms.erase(wParam);
        // The remembered activation must not keep the number of an erased atom, so 0 stands for
        // none.
        if (m_activationAtom == wParam)
            m_activationAtom = 0;
        break;
    case kMsgDeleteObject:
        HandleDeleteObject(reinterpret_cast<SDeleteObjectRequest*>(lParam));
        break;
    case kMsgDeferredPlacement:
        ApplyDeferredPlacement();
        break;
    case kMsgFrameLine:
        if (m_settings.frameLine)
            m_services.loop->InvalidateAll();
        break;
    default:
        for (IPlayerExtension* extension : m_extensions)
            if (extension->OnMessage(id, wParam, lParam))
                break;
        break;
    }
}

// The script is compiled into a local object and run under an empty owner name, as no page object
// stands behind it.
void CPlayerWnd::RunScriptText(std::string_view text, bool showErrors)
{
    CScript script;
    CScriptParser::Compile(script, text, showErrors, m_parserMessages.get());
    RunScript(script, "");
}

void CPlayerWnd::HandleDeleteObject(SDeleteObjectRequest* request)
{
    // Takes ownership of the request, so it is freed on the early returns too.
    std::unique_ptr<SDeleteObjectRequest> owned(request);
    if (!owned || !owned->page || !owned->object || !m_pages)
        return;
    // The page may have gone with a replaced project since the request was posted.
    CPage* page = owned->page;
    // The page pointer may be stale, so it is only looked up among the live pages here and not
    // followed until it is known.
    bool known = page == m_pages->masterPage.get() || page == m_pages->masterLayer.get()
        || m_pages->IndexOf(page) >= 0;
    if (!known)
        return;
    // Only an object still on the page is touched: a second request for it finds nothing.
    CPageObject* object = nullptr;
    for (const auto& candidate : page->objects)
        if (candidate.get() == owned->object)
            object = candidate.get();
    if (!object)
        return;
    // Its scroll bars go with it, beside its rectangle.
    const SRect rect = PaintedBounds(*object);
    // Every raw pointer to the object is cleared before DeleteObject frees it; a new member that
    // remembers objects has to be cleared here as well. The input state of all pages is walked,
    // not just that of the object's own page.
    if (m_pressedObject == object)
        m_pressedObject = nullptr;
    for (auto& [p, input] : m_pageInput) {
        for (CPageObject** slot : {&input.shownHoverTarget, &input.heldPressTarget, &input.heldPressTarget2,
                                   &input.pressedParagraph, &input.pressedEditBox})
            if (*slot == object)
                *slot = nullptr;
    }
    if (page->hoverObject == object)
        page->hoverObject = nullptr;
    if (page->captureObject == object)
        page->captureObject = nullptr;
    // The rectangle was measured while the object still existed. It is widened by 2 on each side
    // and repainted only if the page reports the deletion.
    if (page->DeleteObject(object))
        Invalidate(rect.Inflated(2, 2), true);
}

namespace {

// Decodes just these three escapes, with upper-case hex digits; other percent sequences stay as
// written. Trimming comes last, so it also sees blanks that arrived as escapes.
std::string DecodeWebText(std::string text)
{
    auto replaceAll = [&text](std::string_view from, std::string_view to) {
        // The search goes on behind the inserted text, so a replacement is not scanned again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll("%20", " ");
    replaceAll("%0D", "\r");
    replaceAll("%0A", "\n");
    return std::string(CScriptParser::Trim(text));
}

} // namespace

void CPlayerWnd::HandleWebRequest()
{
    // Works on a copy, so a page change or script started below may set m_pendingLink anew without
    // altering this request.
    const std::string address = m_pendingLink;
    const std::string lower = LowerAsciiCopy(address);
    // The prefix is matched in any case, but the rest is cut from the original spelling:
    // "PAGE:Intro" looks for "Intro". The words below are compared exactly, so "page:Next" means a
    // page named "Next".
    if (lower.starts_with("page:")) {
        std::string rest = DecodeWebText(address.substr(5));
        if (rest == "next")
            ChangePage(kPageNext, {});
        else if (rest == "prev")
            ChangePage(kPagePrevious, {});
        else if (rest == "last")
            ChangePage(kPageLast, {});
        else if (rest == "first")
            ChangePage(kPageFirst, {});
        else if (rest == "back")
            ChangePage(kPageByName, "LASTPAGE");
        else
            ChangePage(kPageByName, rest);
    } else if (lower.starts_with("script:")) {
        std::string name = DecodeWebText(address.substr(7));
        CPageObject* object = nullptr;
        std::size_t separator = name.find("::");
        // A name with "::" after at least one character, such as "Intro::Logo", is looked up
        // through all the pages' FindObject; a plain name, or one that starts with "::", is looked
        // up from the current page.
        if (separator != std::string::npos && separator > 0)
            object = m_pages->FindObject(name);
        else if (CPage* page = m_pages->CurrentPage())
            object = page->FindObject(name, true);
        if (object)
            RunScript(object->scripts[kScriptMain], object->name);
    } else if (lower.starts_with("scriptcode0:") || lower.starts_with("scriptcode1:")) {
        // The prefix is 12 characters long and its digit sits at index 10: "scriptcode1:" shows
        // errors, "scriptcode0:" keeps them quiet.
        RunScriptText(DecodeWebText(address.substr(12)), lower[10] == '1');
    }
}

// ---------------------------------------------------------------------------------------------
// Activation by a second copy

void CPlayerWnd::Activate(const std::string& exeFileName, const std::string& commandLine)
{
    // The two global atoms of the original: the second copy's file name and its command line.
    const uintptr_t nameAtom = m_nextAtom++;
    const uintptr_t lineAtom = m_nextAtom++;
    m_atoms[nameAtom] = exeFileName;
    // The arguments are parsed from this shortened copy further down, while the log line receives
    // the full text.
    m_atoms[lineAtom] = commandLine.substr(0, kMaxCommandLineArgumentLength);
    Log("activation " + EscapeLogText(exeFileName) + " | " + EscapeLogText(commandLine));

    // Each way out drops the name atom through this helper; the line atom is treated separately.
    auto finish = [&] { m_atoms.erase(nameAtom); };
    // An activation that carries another program's file name is dropped before the window or the
    // arguments change.
    if (m_atoms[nameAtom] != FileNameOfPath(m_services.programPath)) {
        m_atoms.erase(lineAtom);
        return finish();
    }
    IHostWindow& window = *m_services.window;
    // Only a minimized or hidden window is shown again, in the mode it had; a visible one just
    // gets the focus.
    if (window.ShowState() == EShowState::Minimized || window.ShowState() == EShowState::Hidden)
        window.Show(m_fullScreen ? EShowState::FullScreen : EShowState::Normal);
    window.SetFocus();

    m_activationAtom = lineAtom;
    m_arguments = ParseCommandLine(m_atoms[lineAtom]);
    m_runner->SystemVariables().PublishCommandLine(m_arguments);

    std::string path = m_arguments.empty() ? std::string() : m_arguments[0];
    // A bare name is made relative to the current directory: "show" becomes ".\show". A path that
    // holds a backslash stays as it is.
    if (!path.empty() && path.find('\\') == std::string::npos)
        path = ".\\" + path;
    std::optional<std::vector<uint8_t>> head;
    if (!path.empty() && m_services.files)
        head = m_services.files->ReadFile(path);
    // With no readable file the running project plays on, though the new arguments are already
    // published. The line atom goes by a posted message, so it outlives this call.
    if (!head) {
        m_services.loop->PostMessage(kMsgDeleteAtom, lineAtom);
        return finish();
    }
    CArchiveReader reader(*head);
    std::string magic = reader.ReadString();
    // The file must begin with a string that contains the magic word; this is checked before the
    // running project is given up.
    if (reader.Failed() || magic.find(kMagicWord) == std::string::npos) {
        m_services.loop->PostMessage(kMsgDeleteAtom, lineAtom);
        return finish();
    }
    ReplaceProjectSoon(path, false);
    finish();
}

void CPlayerWnd::ReplaceProjectSoon(const std::string& windowsPath, bool standAlone)
{
    // The exit script runs while its page still exists and before the abort, which would otherwise
    // come too early for it.
    if (m_pages && m_pages->CurrentPage()) {
        CPage* page = m_pages->CurrentPage();
        RunScript(page->exitScript, page->name);
    }
    m_runner->AbortScripts();
    m_pendingProjectPath = windowsPath;
    // A start page left from an earlier request must not apply to this project.
    m_pendingStartPage.clear();
    m_pendingStandAlone = standAlone;
    m_runner->SetScriptRunning(false);
    m_services.loop->SetTimer(kTimerProjectLoad, 100);
}

void CPlayerWnd::OnFileDropped(const std::string& hostPath)
{
    // A project or stand-alone file replaces the project as a same-window RunQXD does; anything
    // else is said in a box and the project plays on.
    const SProjectFileCheck check = CheckProjectFile(hostPath);
    if (check.kind == EProjectFileKind::Unusable) {
        ShowMessage(m_services.codePage.FromUtf8(check.problem));
        return;
    }
    // Without a file system or a Windows form of the path, the drop has no effect.
    std::optional<std::string> windowsPath = m_services.files ? m_services.files->ToWindows(hostPath) : std::nullopt;
    if (windowsPath)
        ReplaceProjectSoon(*windowsPath, check.kind == EProjectFileKind::StandAlone);
}

} // namespace qlx
