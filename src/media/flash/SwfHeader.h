#pragma once
// The header of a Flash movie file (the published SWF format): signature, format version, file
// length, the frame rectangle in twips, frame rate and frame count. A "CWS" movie keeps everything
// after its first 8 bytes zlib-compressed; the header reads on from the inflated bytes.
//
// The header counts as readable only when the whole file is sound at this level: an "FWS" or "CWS"
// signature, a file length that covers the header, and for a compressed movie a body that inflates
// completely to no more than the length the file announces (the player inflates it the way the
// original did, without ever holding more than a small window of it in memory).

#include <cstdint>
#include <optional>
#include <span>

namespace qlx {

struct SSwfHeader {
    bool compressed = false;
    uint8_t version = 0;
    uint32_t fileLength = 0;   // as the header announces it (the uncompressed length)
    // The frame rectangle, in twips (1/20 pixel), as signed fields of up to 31 bits.
    int32_t xMin = 0;
    int32_t xMax = 0;
    int32_t yMin = 0;
    int32_t yMax = 0;
    uint16_t frameRate = 0;    // 8.8 fixed point frames per second
    uint16_t frameCount = 0;

    // Frame width and height in pixels (twips divided by 20, toward zero).
    int32_t WidthPixels() const { return int32_t((int64_t(xMax) - xMin) / 20); }
    int32_t HeightPixels() const { return int32_t((int64_t(yMax) - yMin) / 20); }
};

// Movies announcing more than this are refused rather than inflated (no real movie comes close;
// a hostile length would otherwise make the check inflate gigabytes).
inline constexpr uint32_t kMaxSwfFileLength = 512u << 20;

// Reads the header from the file's bytes; nothing when any step fails.
std::optional<SSwfHeader> ReadSwfHeader(std::span<const uint8_t> file);

} // namespace qlx
