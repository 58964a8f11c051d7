#pragma once
// What the script dispatcher asks of the player window. The window implements it on top of the
// platform layer (message loop, timers, dialogs, settings), so the dispatcher never sees a window,
// a clock or a settings file, and tests drive it through a double that records every call.

#include "platform/Dialogs.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

class CPage;
class CPageManager;
class CPageObject;
class IObjectWindowHooks;

enum class EWindowCommand : uint8_t { Minimize, Maximize, Restore };

// Page change modes of the player window.
enum EPageChangeMode : int32_t {
    kPageFirst = 0,
    kPageLast = 1,
    kPagePrevious = 2,
    kPageNext = 3,
    kPageByName = -1,
};

class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    // The project. Null when none is loaded; a run needs a current page.
    virtual CPageManager* PageManager() = 0;
    // False once the window has been destroyed: runs are refused.
    virtual bool WindowExists() const { return true; }
    // The caption of the boxes that Message shows.
    virtual std::string ProjectTitle() const = 0;
    // What showing and hiding objects asks of the window (fades, child windows, timers); may be null.
    virtual IObjectWindowHooks* ObjectHooks() { return nullptr; }

    // A box of the script (Message, MessageEx). Returns the button pressed (EDialogResult), or
    // box.timeoutResult when it timed out.
    virtual int MessageBox(const SMessageBox& box) = 0;
    // A box of the player itself (parser and run-time errors, questions), with the player's own
    // caption and no icon. Returns the button pressed.
    virtual int ShowMessage(std::string_view text, EMessageBoxButtons buttons = EMessageBoxButtons::Ok) = 0;

    // Repaint: a page rectangle (erase: the background is drawn again first) or the whole window.
    virtual void Invalidate(const SRect& rect, bool erase) = 0;
    virtual void InvalidateAll() = 0;

    // The nested pump of a waiting script: handles every pending message (keys are offered to the
    // window's key input first). False when the player must stop.
    virtual bool PumpMessages() = 0;
    // As PumpMessages, for a wait that ends at `deadlineTick`: may wait for the next event or the
    // deadline, whichever comes first.
    virtual bool PumpMessagesUntil(uint32_t deadlineTick) = 0;
    // Milliseconds, wrapping at 2^32; compared by unsigned difference.
    virtual uint32_t TickCount() const = 0;
    virtual void SetTimer(uint32_t id, uint32_t periodMs) = 0;
    virtual void KillTimer(uint32_t id) = 0;

    // The page change of the player window: mode EPageChangeMode, name for kPageByName.
    virtual void ChangePage(int32_t mode, std::string_view pageName) = 0;
    // The window's close operation (the exit path).
    virtual void Close() = 0;
    virtual void SystemCommand(EWindowCommand command) = 0;

    // The full path last chosen in an open or save dialog ("<File>" in a page name).
    virtual std::string LastChosenFile() const { return {}; }
    // The path macros of the project applied to a text.
    virtual std::string ExpandPathMacros(std::string_view text) const { return std::string(text); }
    // Gives an edit box the keyboard input.
    virtual void FocusEditBox(CPageObject& object) {}
    // An object with a window of its own (edit box) shows a new text; the variables it is bound to
    // follow.
    virtual void SetObjectWindowText(CPageObject& object, std::string_view text) {}

    // RunQXD in a new window: starts the player's own executable on the project, with the
    // parameter ("NEW_WINDOW" or "NEW_WINDOW,page") handed on; publishes the launch result.
    virtual void LaunchNewWindow(std::string_view projectPath, std::string_view parameter) = 0;
    // RunQXD in this window: the project to load when timer 999 fires, and its start page.
    virtual void SetPendingProject(std::string_view projectPath, std::string_view startPage) = 0;

    // The profile store, in the section of the running project.
    virtual void WriteProfileInt(std::string_view key, int32_t value) = 0;
    virtual void WriteProfileString(std::string_view key, std::string_view value) = 0;
    virtual int32_t GetProfileInt(std::string_view key, int32_t defaultValue) = 0;
    virtual std::string GetProfileString(std::string_view key, std::string_view defaultValue) = 0;
};

} // namespace qlx
