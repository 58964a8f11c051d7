#pragma once
// The point test of objects and the page look-up the input code uses (the topmost object under the
// pointer that reacts to the mouse).

#include "model/Page.h"

namespace qlx {

// The rectangle (normalised, grown by `tolerance`) decides unless `precise`; then a BitmapButton in
// alpha mode tests its mask, a Bitmap, Polygon or kind 30 object with an outline tests the polygon
// of its vertices (outline included), and Bitmap, HotSpot and kind 30 objects test their picture.
bool HitTestObject(const CPageObject& object, SPoint point, int tolerance, bool precise);

// Whether the input code offers presses and moves to the object: not a Group, not hidden, and a
// Paragraph, clickable, or a Bitmap whose picture can be dragged.
bool IsInteractive(const CPageObject& object);

// The topmost interactive object of the page under the point (precise test, no tolerance).
CPageObject* HitTestPage(const CPage& page, SPoint point);

} // namespace qlx
