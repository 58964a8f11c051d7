#pragma once
// A compositor with the drawer of every kind installed, as the player's window has it.

#include "render/objects/ObjectDrawers.h"
#include "render/page/Compositor.h"

namespace qlx {

class CDrawingCompositor : public CCompositor {
public:
    CDrawingCompositor() { RegisterDrawers(*this); }
};

} // namespace qlx
