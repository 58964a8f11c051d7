#pragma once
// BitmapButton objects: drawing is in the kind table; the alpha-mode hit test is used by the
// precise point test.

#include "model/PageObject.h"

namespace qlx {

// In alpha mode a point hits where the opacity of the current mouse state in the mask quadrant is
// above 10.
bool BitmapButtonAlphaHit(const CPageObject& object, SPoint point);

} // namespace qlx
