// What the dispatcher and the evaluator ask of the player window.

#include "app/PlayerWnd.h"

#include "app/PlayerObjects.h"
#include "app/PlayerWndBridges.h"
#include "app/RunLog.h"
#include "platform/files/PathMacros.h"
#include "platform/files/Paths.h"
#include "platform/files/ProfileStore.h"
#include "platform/PhysicalMemory.h"
#include "platform/VirtualKeys.h"


namespace qlx {

// ---------------------------------------------------------------------------------------------
// IScriptHost

int CPlayerWnd::MessageBox(const SMessageBox& box)
{
    // With no dialog service the box counts as answered with kIdOk, so the caller carries on as if
    // the user had confirmed.
    return m_services.dialogs ? m_services.dialogs->MessageBox(box) : kIdOk;
}

// Builds a box in the player's own name and hands it to MessageBox, whose answer it returns.
// CParserMessages sets m_compiling around its call, so parser messages reach the log even when no
// script is running. The log entry is written before the box opens and does not depend on a dialog
// service.
int CPlayerWnd::ShowMessage(std::string_view text, EMessageBoxButtons buttons)
{
    // The player's own boxes while a script runs or compiles report script errors.
    if (m_runner->Depth() > 0 || m_compiling)
        Log("script-error " + EscapeLogText(text));
    // The player's own boxes carry its program name, as the framework's boxes did.
    std::string caption = FileNameOfPath(m_services.programPath);
    // Cuts the extension at the last dot: "demo.exe" becomes "demo" and "a.b.exe" becomes "a.b". A
    // name whose only dot is its first character stays whole, since cutting there would leave
    // nothing.
    if (std::size_t dot = caption.rfind('.'); dot != std::string::npos && dot > 0)
        caption.resize(dot);
    SMessageBox box;
    // An empty program path leaves no file name, so a fixed caption stands in for it.
    box.caption = caption.empty() ? std::string("qlxplayer") : caption;
    box.text = std::string(text);
    box.buttons = buttons;
    return MessageBox(box);
}

void CPlayerWnd::Invalidate(const SRect& rect, bool)
{
    // Empty rectangles are dropped here, so callers may pass the rectangle of an object without an
    // area. The bool of the interface has no effect.
    if (!rect.IsEmpty())
        m_services.loop->Invalidate(rect);
}

void CPlayerWnd::InvalidateAll()
{
    m_services.loop->InvalidateAll();
}

bool CPlayerWnd::PumpMessages()
{
    return m_services.loop->PumpMessages();
}

bool CPlayerWnd::PumpMessagesUntil(uint32_t deadlineTick)
{
    return m_services.loop->PumpMessagesUntil(deadlineTick);
}

uint32_t CPlayerWnd::TickCount() const
{
    return m_services.loop->TickCount();
}

void CPlayerWnd::SetTimer(uint32_t id, uint32_t periodMs)
{
    m_services.loop->SetTimer(id, periodMs);
}

void CPlayerWnd::KillTimer(uint32_t id)
{
    m_services.loop->KillTimer(id);
}

void CPlayerWnd::Close()
{
    // Leaves through OnOK, as the exit click action does, so both ways of closing share one path.
    OnOK();
}

void CPlayerWnd::SystemCommand(EWindowCommand command)
{
    IHostWindow& window = *m_services.window;
    switch (command) {
    case EWindowCommand::Minimize:
        window.Show(EShowState::Minimized);
        // Returns at once, because a minimized window needs no new frame line; the other two
        // commands go on to the repaint below.
        return;
    case EWindowCommand::Maximize:
        window.Show(EShowState::Maximized);
        break;
    case EWindowCommand::Restore:
        // Restoring a window that was in full screen mode brings it back to full screen, not to a
        // normal frame.
        window.Show(m_fullScreen ? EShowState::FullScreen : EShowState::Normal);
        break;
    }
    // The frame line is drawn along the client edge, which has moved.
    if (m_settings.frameLine) {
        m_services.loop->InvalidateAll();
        // The frame line is posted as a message and not drawn here, so it is handled in a later
        // pass of the loop, after the show state has been set.
        m_services.loop->PostMessage(kMsgFrameLine);
    }
}

std::string CPlayerWnd::LastChosenFile() const
{
    return m_services.macros ? m_services.macros->LastChosenFile() : std::string();
}

std::string CPlayerWnd::ExpandPathMacros(std::string_view text) const
{
    // Without a macro service the text comes back unchanged, so paths that hold no macros still
    // work.
    return m_services.macros ? m_services.macros->ExpandPathMacros(text) : std::string(text);
}

void CPlayerWnd::FocusEditBox(CPageObject& object)
{
    m_objects->EditBoxes().Focus(object, true);
}

void CPlayerWnd::SetObjectWindowText(CPageObject& object, std::string_view text)
{
    // Objects of other kinds are ignored without an error.
    if (object.kind == kKindEditBox)
        m_objects->EditBoxes().SetText(object, text);
}

void CPlayerWnd::LaunchNewWindow(std::string_view projectPath, std::string_view parameter)
{
    // A missing launcher counts as result 0. The result is published either way, so a script does
    // not read the return value of an earlier call. The mode 5 is the one ClickAction passes for
    // NEW_WINDOW.
    uint32_t result = m_services.launcher ? m_services.launcher->LaunchTarget(projectPath, parameter, 5) : 0;
    m_runner->SystemVariables().PublishReturnValue(result);
}

void CPlayerWnd::SetPendingProject(std::string_view projectPath, std::string_view startPage)
{
    // Only notes the request; nothing is opened here. Both views are copied into strings because
    // the caller's text may be gone by the time the request is carried out.
    m_pendingProjectPath = std::string(projectPath);
    m_pendingStartPage = std::string(startPage);
}

void CPlayerWnd::WriteProfileInt(std::string_view key, int32_t value)
{
    // All four profile methods use the section named in the current settings. Without a profile
    // store a write is dropped silently and a read returns the caller's default, so a script
    // cannot tell a lost write from a key that was never set.
    if (m_services.profile)
        m_services.profile->WriteProfileInt(m_settings.settingsSection, key, value);
}

void CPlayerWnd::WriteProfileString(std::string_view key, std::string_view value)
{
    if (m_services.profile)
        m_services.profile->WriteProfileString(m_settings.settingsSection, key, value);
}

int32_t CPlayerWnd::GetProfileInt(std::string_view key, int32_t defaultValue)
{
    return m_services.profile ? m_services.profile->GetProfileInt(m_settings.settingsSection, key, defaultValue)
                              : defaultValue;
}

std::string CPlayerWnd::GetProfileString(std::string_view key, std::string_view defaultValue)
{
    return m_services.profile ? m_services.profile->GetProfileString(m_settings.settingsSection, key, defaultValue)
                              : std::string(defaultValue);
}

// ---------------------------------------------------------------------------------------------
// The evaluator's window functions

double CPlayerWnd::CEvaluatorBridge::QueryNumber(std::string_view name)
{
    // Answers a numeric query by exact, case-sensitive comparison, so names must arrive in lower
    // case. The window's own names are tested first, and an extension therefore cannot override
    // them.
    CPlayerWnd& w = m_window;
    IHostWindow& window = *w.m_services.window;
    IMessageLoop& loop = *w.m_services.loop;
    const SRect outer = window.WindowRect();
    const SSize screen = window.ScreenSize();
    if (name == "mousex")
        return w.m_mousePoint.x;
    if (name == "mousey")
        return w.m_mousePoint.y;
    if (name == "mouselbutton")
        return loop.IsKeyDown(kVkLButton) ? 1 : 0;
    if (name == "mouserbutton")
        return loop.IsKeyDown(kVkRButton) ? 1 : 0;
    if (name == "mousembutton")
        return loop.IsKeyDown(kVkMButton) ? 1 : 0;
    // The pub names measure the outer window rectangle, frame included, while the client names
    // below measure the inside.
    if (name == "pubwidth")
        return outer.Width();
    if (name == "pubheight")
        return outer.Height();
    if (name == "pubx")
        return outer.left;
    if (name == "puby")
        return outer.top;
    if (name == "clientwidth")
        return window.ClientSize().cx;
    if (name == "clientheight")
        return window.ClientSize().cy;
    if (name == "screenwidth")
        return screen.cx;
    if (name == "screenheight")
        return screen.cy;
    if (name == "workareawidth")
        return window.WorkArea().Width();
    if (name == "workareaheight")
        return window.WorkArea().Height();
    if (name == "ismaximized")
        return window.ShowState() == EShowState::Maximized ? 1 : 0;
    if (name == "isminimized")
        return window.ShowState() == EShowState::Minimized ? 1 : 0;
    if (name == "screencolors")
        return window.ScreenDepth();
    if (name == "usingwinnt")
        return 1;
    // Extensions are asked in list order, and the first one that returns a value ends the search.
    // An empty optional means the name is not theirs, which keeps a real answer of 0 distinct from
    // no answer.
    for (IPlayerExtension* extension : w.m_extensions)
        if (std::optional<double> value = extension->QueryNumber(name))
            return *value;
    // An unknown name yields 0, which the evaluator cannot tell from a true zero.
    return 0;
}

double CPlayerWnd::CEvaluatorBridge::QueryObject(std::string_view name, std::string_view objectName,
                                                 std::string_view parameter)
{
    CPlayerWnd& w = m_window;
    // The object is looked up before the name is examined, so for an unknown object the result is
    // 0 and the extensions are not asked.
    CPageObject* object = w.m_runner->FindObject(objectName, true);
    if (!object)
        return 0;
    // Reports the object's own hidden flag, not whether it is covered or lies outside the window.
    if (name == "isvisible")
        return object->hidden ? 0 : 1;
    if (name == "objectx")
        return object->rect.left;
    if (name == "objecty")
        return object->rect.top;
    if (name == "objectwidth")
        return object->rect.Width();
    if (name == "objectheight")
        return object->rect.Height();
    // Gives the opacity as a whole percentage, cut and not rounded: 0.756 gives 75.
    if (name == "getimageopacity")
        return double(int(object->opacity * 100));
    for (IPlayerExtension* extension : w.m_extensions)
        if (std::optional<double> value = extension->QueryObject(name, *object, parameter))
            return *value;
    return 0;
}

std::string CPlayerWnd::CEvaluatorBridge::QueryText(std::string_view name)
{
    // Unlike in QueryNumber, the extensions come first here and may answer "getmemory" themselves.
    for (IPlayerExtension* extension : m_window.m_extensions)
        if (std::optional<std::string> value = extension->QueryText(name))
            return *value;
    if (name == "getmemory") {
        const SPhysicalMemory memory = PhysicalMemory();
        // Shifting by 20 bits turns bytes into whole mebibytes, total before available: 8589934592
        // and 4294967296 bytes give "8192/4096".
        return std::to_string(memory.totalBytes >> 20) + "/" + std::to_string(memory.availableBytes >> 20);
    }
    return {};
}

std::string CPlayerWnd::CEvaluatorBridge::SongListItem(int n)
{
    // The first extension that has an entry for n wins; without one the item is an empty text.
    for (IPlayerExtension* extension : m_window.m_extensions)
        if (std::optional<std::string> value = extension->SongListItem(n))
            return *value;
    return {};
}

std::string CPlayerWnd::CEvaluatorBridge::CurrentObject()
{
    return m_window.m_runner->CurrentObjectName();
}

void CPlayerWnd::CEvaluatorBridge::ShowMessage(std::string_view text)
{
    // Goes through the window's own ShowMessage, so an evaluator message raised while a script
    // runs is logged as a script error too.
    m_window.ShowMessage(text, EMessageBoxButtons::Ok);
}

} // namespace qlx
