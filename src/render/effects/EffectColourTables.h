#pragma once
// Colour tables of the Effect object: 256 entries of red, green and blue bytes, index k is the
// colour of value k.

#include "platform/Geometry.h"

#include <array>
#include <cstdint>

namespace qlx {

struct SColourTable {
    std::array<uint8_t, 256> red{};
    std::array<uint8_t, 256> green{};
    std::array<uint8_t, 256> blue{};

    // Entry k as a 32-bit pixel (B, G, R, x in memory).
    uint32_t Pixel(int k) const
    {
        return (uint32_t(red[size_t(k)]) << 16) | (uint32_t(green[size_t(k)]) << 8) | blue[size_t(k)];
    }
    std::array<uint32_t, 256> Pixels() const;
};

// Colour modes 0 to 6 (rainbow, bells, blue, green, ramp A to B, A to black to B, black to A then B
// to black); any other mode gives an all-black table.
SColourTable MakeColourTable(int mode, TColor colourA, TColor colourB);
// The fire table: red first, then green, then blue rise in thirds.
SColourTable MakeFireTable();
// The fixed flame table of the fire effect.
SColourTable MakeFlameTable();

} // namespace qlx
