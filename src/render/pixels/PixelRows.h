#pragma once
// Row access shared by the code that writes 32-bit pixel views directly (image buffers, GIF
// frames): a view may be stored bottom-up, and its callers think in picture rows from the top.

#include "platform/DrawDevice.h"

#include <cstddef>

namespace qlx {

// Picture row y (0 = top) of a view, whichever way it is stored.
template <typename View>
auto TopDownRow(const View& view, int y)
{
    const int stored = view.bottomUp ? view.height - 1 - y : y;
    return view.bits + ptrdiff_t(stored) * view.stride;
}

// A writable 32-bit view seen as a source to read from.
inline SBitmapView ReadOnlyView(const SMutableBitmapView& view)
{
    return {view.bits, view.width, view.height, view.stride, EPixelFormat::Bgrx32, view.bottomUp};
}

} // namespace qlx
