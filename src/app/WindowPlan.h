#pragma once
// How the player window is shaped from the project settings: style, stacking, full screen, place
// on the screen and the outline of a shaped window. Pure decisions, kept apart from the window so
// that each rule can be checked on its own.

#include "model/PageManager.h"
#include "model/ProjectSettings.h"
#include "platform/HostWindow.h"
#include "platform/Region.h"

namespace qlx {

// The caption, buttons and sizing border a project asks for (the sizing border only with a caption).
SWindowStyle WindowStyleFor(const CProjectSettings& settings);
// Desktop mode puts the window below the others; any other non-zero layer keeps it on top.
EWindowLayer WindowLayerFor(const CProjectSettings& settings);

// The display mode of a full-screen project and whether the player goes full screen. The display
// mode itself never changes here: a full-screen window shows the page scaled to the screen instead.
struct SFullScreenPlan {
    bool fullScreen = false;
    SSize mode;
};
SFullScreenPlan PlanFullScreen(const CProjectSettings& settings, SSize screen);
// 640 x 480, 800 x 600, 960 x 720 or 1024 x 768 for modes 0 to 3; 640 x 480 for any other value.
SSize ScreenModeSize(int32_t screenMode);

// Where the window goes: the remembered place, or centred on the screen. A place of (0, 0) is
// applied only after start-up (deferred), as it always was.
struct SPlacement {
    SPoint topLeft;
    bool deferred = false;
};
// storedX and storedY are the remembered values (-1 when none).
SPlacement PlanPlacement(bool rememberPosition, int storedX, int storedY, SSize screen, SSize window);

// The view scale a window gets when neither the command line nor the project's remembered choice
// gives one: on a HiDPI screen (from 144 pixels per inch) the integer nearest to how many times
// denser than 96 pixels per inch it is, but never more than lets the page fit the available screen
// area; 1 elsewhere.
int DefaultViewScale(SSize page, SSize available, int dpi);
// The integer scales the window controls step through.
inline constexpr int kMinViewScale = 1;
inline constexpr int kMaxViewScale = 16;

// The outline of a shaped window: from the mask (pixels within the tolerance of 255 lie outside),
// or else from the outline polygon with its border lines, cut to the page (whose size is given);
// empty when the project has neither.
CRegion BuildWindowRegion(const CPageManager& pages, SSize page);

} // namespace qlx
