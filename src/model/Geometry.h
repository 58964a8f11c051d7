#pragma once
// Page-pixel geometry of the model: the platform's points, sizes and rectangles (right and bottom
// exclusive, as in every stored rectangle), under the names the model code uses.
// (Unified with platform/Geometry.h so that one rectangle type crosses every library.)

#include "platform/Geometry.h"

namespace qlx {

using CPoint = SPoint;
using CSize = SSize;
using CRect = SRect;

} // namespace qlx
