#pragma once
// The input side of the edit boxes: what the player window's hidden focus window did. The window's
// input code hands it the presses, moves and releases on an edit box, and every key and typed
// character after the key bindings had them; it keeps one box focused at most, moves the focus with
// Tab, edits the text, talks to the clipboard (Control+C, V and X while a box has the focus) and
// publishes every change to the box's variables and script.
//
// Coordinates are page pixels. Everything runs on the window's thread; publishing may run a script
// that changes the page, so no edit touches its box after publishing.

#include "model/Page.h"
#include "platform/Geometry.h"
#include "render/forms/EditBox.h"

#include <functional>
#include <string>
#include <string_view>

namespace qlx {

class CCodePage;
class CCompositor;
class CScriptRunner;
class IClipboard;
class IMessageLoop;

struct SEditBoxServices {
    CScriptRunner* runner = nullptr;     // variables, object look-up, scripts, the current page
    // Fonts and text measuring.
    CCompositor* compositor = nullptr;
    IMessageLoop* loop = nullptr;        // repaint, the immediate update after typing, button state
    IClipboard* clipboard = nullptr;     // none: the clipboard commands do nothing
    const CCodePage* codePage = nullptr; // typed characters to project bytes; null: Windows-1252
    // The width of the window's client area in page pixels (a growing box stops short of it).
    std::function<int()> clientWidth;
};

class CEditBoxController {
public:
    explicit CEditBoxController(SEditBoxServices services);

    // Mouse on an edit box, page coordinates.
    void OnMouseDown(CPageObject& box, SPoint point, bool shift);
    void OnDoubleClick(CPageObject& box, SPoint point);
    // A move over the box: extends the selection while the button that pressed it is held.
    void OnMouseMove(CPageObject& box, SPoint point);
    void OnMouseUp(CPageObject& box, SPoint point);

    // Keys (virtual-key code, EKeyState bits) and typed characters (Unicode). True when taken.
    bool OnKeyDown(int virtualKey, uint32_t keyState);
    bool OnChar(char32_t character);

    // Focus: a focused box shows its caret and takes the keys; focusing one unfocuses the others.
    void Focus(CPageObject& box, bool selectAll);
    void Unfocus(CPageObject& box);
    void UnfocusAll(CPage& page);
    // The hidden focus window lost the keyboard focus: every box of the current page loses its.
    void OnFocusLost();
    // The focused box of the current page, if any.
    CPageObject* Focused() const;
    // Control+C, V and X are taken only while a box has the focus (the hot keys of the original).
    bool HotKeysActive() const { return Focused() != nullptr; }
    // Tab: the next visible edit box of the current page after the focused one, wrapping, or the
    // first when none is focused; it selects all its text. False when the page has none.
    bool FocusNext();

    // The clipboard commands on the focused box.
    void Copy();
    void Cut();
    void Paste();

    // The text was set from outside (DisplayValue, LoadText): the editing state goes and the
    // variables follow; the box is repainted.
    void SetText(CPageObject& box, std::string_view text);
    void ResetEditState(CPageObject& box);
    // The string variable gets the text; in integer and number mode the numeric variable its value.
    void PublishVariables(CPageObject& box);
    // PublishVariables, then the script of the object the box names runs.
    void Publish(CPageObject& box);
    // Page set-up: every edit box of the page publishes its variables.
    void PublishPage(CPage& page);

private:
    CPage* CurrentPage() const;
    int Width(const CPageObject& box, std::string_view text) const;
    CEditBoxEngine::TWidth Measurer(const CPageObject& box) const;
    // The area to repaint for the box: its rectangle, widened to what a growing box will take.
    void Repaint(CPageObject& box);
    void SyncBox(CPageObject& box, CEditBoxEngine& engine) const;
    bool TypeCharacter(CPageObject& box, char character);
    bool EditKey(CPageObject& box, int virtualKey, bool shift);

    SEditBoxServices m_services;
};

} // namespace qlx
