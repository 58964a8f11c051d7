#pragma once
// The frame header of a baseline JPEG stream (SOF0: FF C0, length, precision, height, width),
// rewritten so that a small stream claims a frame of another size.

#include <cstdint>
#include <vector>

namespace qlx::test {

// Sets the frame size the stream's header claims; false when the stream has no SOF0 header.
inline bool SetJpegFrameSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height)
{
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return true;
        }
    }
    return false;
}

} // namespace qlx::test
