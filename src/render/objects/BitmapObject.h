#pragma once
// Bitmap objects (and the still picture of a Video object): a picture in a frame, drawn plain, with
// a key colour or with an opacity and an optional tiled mask; panned by its origin with real or
// painted scroll bars; re-fitted (resampled and rotated) when its frame changes; faded out by the
// hover fade. Also the picture hit tests and the fade step the player window's timers call.

#include "model/PageObject.h"
#include "platform/ChildWindows.h"

#include <functional>

namespace qlx {

class CDrawDevice;

// The picture a Bitmap shows: the display picture when the use-display-picture flag (style value
// 1) is set and it exists, else the source picture.
const CPicture& DisplayedPicture(const CPageObject& object);

// Draws the displayed picture in `frame` (page coordinates, the drawing offset already applied),
// clipped to the frame: with opacity (and mask), with the key colour of picture 1, or plain.
void DrawPicturePlacement(CDrawDevice& dc, const CPageObject& object, const SRect& frame);

// Moves the picture inside its frame: a picture smaller than the frame stays inside it, a larger
// one keeps covering it. Nothing when the picture is fitted with keep-aspect, or not fitted and
// its panning is locked. The scroll bars follow.
void SetPictureOrigin(CPageObject& object, int x, int y);

// Real scroll-bar windows for a Bitmap whose picture does not fit its frame (only when scroll bars
// are allowed, the object is not linked, not fitted, not locked, and a factory exists). Moving a
// bar moves the picture and calls `invalidate` with the object's rectangle and bars.
void CreateScrollBars(CPageObject& object, IChildWindowFactory* factory,
                      std::function<void(const SRect&)> invalidate);
void DestroyScrollBars(CPageObject& object);

// Without bar windows (while printing, or with its panning locked) a Bitmap whose picture does not
// fit its frame paints its bars itself, in strips of this thickness under and right of the frame.
constexpr int kPaintedBarSize = 16;
struct SPaintedBars {
    bool horizontal = false;
    bool vertical = false;
};
SPaintedBars PaintedBarsOf(const CPageObject& object);

// The object's rectangle with its scroll bars, windows or painted: all of the page it covers, so
// what hides, moves or re-fits it repaints this before and after.
SRect RectWithScrollBars(const CPageObject& object);

// Re-fits the picture after the frame changed (or when an old record asks for its display picture
// to be rebuilt): the display picture is the source resampled to the display size and turned by
// the rotation angle, the mask likewise (a turned picture without a mask gets one that cuts off the
// corners, and opacity mode). Scroll bars are made again when a factory is given.
void RefitPicture(CPageObject& object, IChildWindowFactory* factory = nullptr,
                  std::function<void(const SRect&)> invalidate = {});

// Fade: starts fading the object out from its opacity; each step (timer, 100 ms) lowers the
// opacity by 1 / 1.4 while it is above 0.1 and reports true; the last step hides the object,
// restores its opacity and reports false. The caller repaints the object after every step.
void StartFade(CPageObject& object);
bool FadeStep(CPageObject& object);
// Showing an object while it fades: the fade stops and the opacity comes back.
void StopFade(CPageObject& object);

// Picture hit tests of Bitmap, HotSpot and kind 30 objects; true when the rectangle test alone
// decides (no picture).
bool PictureHitTest(const CPageObject& object, SPoint point);

} // namespace qlx
