#pragma once
// A top-down 32-bit surface like a QImage of Format_RGB32, for the buffer and effect tests.

#include "platform/DrawDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qlx::test {

struct CSurface {
    int w, h;
    std::vector<uint32_t> px;
    CSurface(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    SMutableBitmapView View() { return {reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4, false}; }
    SBitmapView ConstView() const
    {
        return {reinterpret_cast<const uint8_t*>(px.data()), w, h, w * 4, EPixelFormat::Bgrx32, false};
    }
    uint32_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

} // namespace qlx::test
