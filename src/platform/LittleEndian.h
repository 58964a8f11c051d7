#pragma once
// Numbers stored low byte first, as every binary format the player reads keeps them (projects,
// pictures, metafiles, GIF, stand-alone files, the single-instance channel). Read byte by byte,
// so that neither the host's byte order nor the alignment of the data matters.

#include <cstdint>

namespace qlx {

constexpr uint16_t LoadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace qlx
