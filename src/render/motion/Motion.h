#pragma once
// Moving and restacking page objects. One move routine serves every motion command: a Group takes
// its members along, a picture is re-fitted to a resized frame, scroll bars and the windows of
// Video, ExternalWindow, WebBrowser, Flash and ListBox objects follow the object. The script
// commands MoveObject, MoveTo and ReorderObject are built on it.
//
// MoveTo animates inside the command: after each step it pumps the window's messages until 6 ms
// (tick count) have passed, so paints, timers, input and nested scripts go on while the script
// waits. Every step adds to the run's dirty rectangle, which is never reset between steps, so each
// invalidation covers the whole path so far.

#include "platform/Geometry.h"
#include "script/ScriptRunner.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CPage;
class CPageObject;
class IChildWindowFactory;

// The comma-separated fields of a command parameter (empty text: no field).
std::vector<std::string> MotionFields(std::string_view text);

enum class EMoveToMode : uint8_t { Linear, EaseTo, EaseFrom };
// "EASYTO" and "EASYFROM" after upper-casing and trimming; anything else is linear.
EMoveToMode MoveToModeOf(std::string_view text);
// The top-left corner MoveTo moves to at step i (1 .. steps, steps above 0); the final exact move
// to `to` follows the last step. EaseTo starts fast and arrives slowly, EaseFrom starts slowly.
SPoint MoveToPoint(SPoint from, SPoint to, int i, int steps, EMoveToMode mode);
// MoveTo waits this long after each step before it goes on.
inline constexpr uint32_t kMoveToStepMs = 6;

enum class EReorder : uint8_t { Front, Back, Forward, Backward };
// "FRONT", "BACK", "FORWARD", "BACKWARD" in any letter case, blanks around ignored.
std::optional<EReorder> ReorderOf(std::string_view text);
// Moves the object named `name` within the page's list: to the end (drawn last, on top), to the
// head, or one place forward or backward (a Group then moves each of its members the same way).
// False when no object of the list has that name.
bool ReorderObject(CPage& page, std::string_view name, EReorder how);

// What motion asks of the subsystems whose objects own windows.
class IMotionWindowHooks {
public:
    virtual ~IMotionWindowHooks() = default;
    // The object's rectangle changed. True when the owner placed the object's window itself (a
    // ListBox widens its window by its vertical scroll bar); otherwise the window is put on the
    // object's rectangle.
    virtual bool PlaceWindow(CPageObject& object) { return false; }
    // MoveObject gave a Video object with a window a new rectangle.
    virtual void VideoMoved(CPageObject& object) {}
    // ReorderObject restacked a Video object with a window.
    virtual void VideoRestacked(CPageObject& object) {}
};

class CMotion {
public:
    explicit CMotion(CScriptRunner& runner) : m_runner(runner) {}

    // Scroll bars made again when a picture is re-fitted; null: none are made.
    void SetChildWindowFactory(IChildWindowFactory* factory) { m_children = factory; }
    void SetWindowHooks(IMotionWindowHooks* hooks) { m_hooks = hooks; }
    // MoveObject, MoveTo and ReorderObject into the runner's handler registry.
    void RegisterCommands();

    // Moves the object so that its top-left corner is (x, y), keeping its size. A Group first
    // moves the members of its list found on `page` by the same distance (nested groups too).
    // With `refit`, a Bitmap, Polygon or kind 30 object has its picture fitted to the frame again;
    // without it only its scroll bars move. Returns the page area the move changed: where each
    // moved object lay and lies now, scroll bars included.
    SRect MoveObjectTo(CPage* page, CPageObject& object, int x, int y, bool refit);

    ECommandResult MoveObject(SCommandContext& c);
    ECommandResult MoveTo(SCommandContext& c);
    ECommandResult Reorder(SCommandContext& c);

private:
    void Move(CPage* page, CPageObject& object, int x, int y, bool refit, std::vector<const CPageObject*>& active,
              SRect& area);
    void FollowWindows(CPageObject& object, SPoint delta, bool refit);

    CScriptRunner& m_runner;
    IChildWindowFactory* m_children = nullptr;
    IMotionWindowHooks* m_hooks = nullptr;
};

} // namespace qlx
