#pragma once
// Text objects: the line splitting both forms share, the natural size the Create commands and the
// evaluator need, and the two ways of drawing (plain, and anti-aliased by drawing at twice the size
// and averaging 2 x 2 blocks over the captured background).

#include "platform/Geometry.h"
#include "platform/LogFont.h"

#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CCompositor;
class CDrawDevice;

// Line feeds split while any remain (the character before each, normally a carriage return, is
// dropped); only then does the two-character escape backslash-n split.
std::vector<std::string> SplitTextLines(std::string_view text);

// Widest line and the sum of the line heights in the font, measured on the screen device.
SSize TextNaturalSize(CCompositor& compositor, const SLogFont& font, std::string_view text);

} // namespace qlx
