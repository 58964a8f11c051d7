// Keys of the player window: the key bindings of Script objects, then the window's own controls
// (full screen and scale), then the focused edit box, then the dialog's own Escape.

#include "app/PlayerWnd.h"

#include "model/KindValues.h"
#include "app/WindowPlan.h"
#include "platform/AsciiCase.h"
#include "platform/files/PlayerSettings.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace qlx {

namespace {

// Turns a key press into an action, offering it in a fixed order. OnKeyDown first has the key
// named and matched, together with the Shift, Control and Alt state, against the Script objects of
// the master layer and the current page. Unless a script takes it, Alt combinations may switch
// full screen or step the view scale, and both choices are written to the settings. What remains
// goes to the extensions in turn and lastly to Escape. Key names are upper case, and modifiers are
// read from the message loop at the moment of the call.
std::string KeyName(int code, const IMessageLoop& loop)
{
    std::string name;
    if (code >= 32 && code < 256)
        name = std::string(1, char(code));
    // The arrows are recognised by their held state and not by the code, so a held arrow replaces
    // the character name set above. The switch below still has the last word for the codes it
    // lists.
    if (loop.IsKeyDown(kVkDown))
        name = "DOWN";
    if (loop.IsKeyDown(kVkUp))
        name = "UP";
    if (loop.IsKeyDown(kVkLeft))
        name = "LEFT";
    if (loop.IsKeyDown(kVkRight))
        name = "RIGHT";
    switch (code) {
    case kVkBack: name = "BACK"; break;
    case kVkTab: name = "TAB"; break;
    case kVkReturn: name = "ENTER"; break;
    case kVkEscape: name = "ESC"; break;
    case kVkSpace: name = "SPACE"; break;
    case kVkPrior: name = "PAGEUP"; break;
    case kVkNext: name = "PAGEDOWN"; break;
    case kVkEnd: name = "END"; break;
    case kVkHome: name = "HOME"; break;
    case kVkInsert: name = "INSERT"; break;
    case kVkDelete: name = "DELETE"; break;
    case kVkF1: name = "F1"; break;
    default:
        // Numpad digits get the same name as the digit row: kVkNumpad0 + 7 gives '0' + 7, which is
        // "7", so one binding serves both keys.
        if (code >= kVkNumpad0 && code <= kVkNumpad0 + 9)
            name = std::string(1, char('0' + code - kVkNumpad0));
        break;
    }
    return UpperAsciiCopy(name);
}

CPageObject* KeyScriptOn(CPage* page, const std::string& name, bool shift, bool control, bool alt)
{
    if (!page)
        return nullptr;
    for (auto& object : page->objects) {
        // All three modifiers must match exactly, so a binding without Shift does not run while
        // Shift is held. The first matching object in page order wins.
        if (object->kind == kKindScript && object->flag1 && object->hoverTarget == name && object->flag2 == shift
            && object->flag3 == control && ScriptKeyWantsAlt(*object) == alt)
            return object.get();
    }
    return nullptr;
}

} // namespace

bool CPlayerWnd::KeyToScript(int keyCode)
{
    if (!m_pages || !m_pages->CurrentPage())
        return false;
    IMessageLoop& loop = *m_services.loop;
    const std::string name = KeyName(keyCode, loop);
    const bool shift = loop.IsKeyDown(kVkShift);
    const bool control = loop.IsKeyDown(kVkControl);
    const bool alt = loop.IsKeyDown(kVkMenu);
    CPageObject* found = KeyScriptOn(m_pages->masterLayer.get(), name, shift, control, alt);
    // A binding on the current page overrides one for the same keys on the master layer; only one
    // of the two runs.
    if (CPageObject* onPage = KeyScriptOn(m_pages->CurrentPage(), name, shift, control, alt))
        found = onPage;
    if (!found)
        return false;
    RunScript(found->scripts[kScriptMain], found->name);
    return true;
}

bool CPlayerWnd::WindowControlKey(int virtualKey)
{
    const IMessageLoop& loop = *m_services.loop;
    if (!loop.IsKeyDown(kVkMenu))
        return false;
    const bool control = loop.IsKeyDown(kVkControl);
    // Alt+Enter toggles full screen only without Control; the scale keys further down need Control
    // and Alt together.
    if (virtualKey == kVkReturn && !control) {
        SetFullScreen(!m_fullScreen);
        return true;
    }
    if (!control)
        return false;
    if (virtualKey == kVkOemPlus || virtualKey == kVkAdd) {
        SetViewScale(m_viewScale + 1);
        return true;
    }
    if (virtualKey == kVkOemMinus || virtualKey == kVkSubtract) {
        SetViewScale(m_viewScale - 1);
        return true;
    }
    return false;
}

void CPlayerWnd::SetFullScreen(bool on)
{
    m_fullScreen = on;
    m_services.window->Show(on ? EShowState::FullScreen : EShowState::Normal);
    m_services.loop->InvalidateAll();
    RememberWindowChoice("full_screen", on ? "true" : "false");
}

void CPlayerWnd::SetViewScale(int scale)
{
    // Stepping past either limit clamps back to the current scale, and the return below then skips
    // the resize, the repaint and the settings write.
    scale = std::clamp(scale, kMinViewScale, kMaxViewScale);
    if (scale == m_viewScale)
        return;
    m_viewScale = scale;
    IHostWindow& window = *m_services.window;
    window.SetViewScale(scale);
    // A normal window takes the page's size at the new scale; full screen keeps filling the screen.
    window.SetClientSize({m_settings.pageWidth, m_settings.pageHeight});
    m_services.loop->InvalidateAll();
    RememberWindowChoice("scale", std::to_string(scale));
}

void CPlayerWnd::RememberWindowChoice(std::string_view key, std::string_view value)
{
    // Without a settings store or a section name the choice lasts only as long as this window.
    if (m_services.settings && !m_services.windowSettingsSection.empty())
        m_services.settings->Write(m_services.windowSettingsSection, key, value);
}

void CPlayerWnd::OnKeyDown(int virtualKey, uint32_t keyState, bool systemKey)
{
    // A key that a script took skips only the window controls: it still reaches the extensions,
    // and Escape still reaches OnCancel.
    CollectRetired();
    // The window's own controls take only the keys that no key script of the page took.
    if (!KeyToScript(virtualKey) && WindowControlKey(virtualKey))
        return;
    for (IPlayerExtension* extension : m_extensions)
        if (extension->OnKeyDown(virtualKey, keyState))
            return;
    // Escape is the dialog's close request; Tab and Enter never reach the dialog's own handling, so
    // Enter never closes the window.
    if (virtualKey == kVkEscape && !systemKey)
        OnCancel();
}

void CPlayerWnd::OnChar(char32_t character)
{
    for (IPlayerExtension* extension : m_extensions)
        if (extension->OnChar(character))
            return;
}

} // namespace qlx
