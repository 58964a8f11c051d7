#pragma once
// Plays enhanced metafiles (the stored vector pictures of Metafile objects) onto the drawing
// device. The picture frame of the metafile's header is mapped onto a destination rectangle; a
// rectangle with left > right or top > bottom mirrors the picture. The records projects use are
// drawn: polygons, polylines and Beziers (32- and 16-bit point forms), rectangles, rounded
// rectangles, ellipses, arcs, chords and pies, lines, paths with fill and stroke, pens, brushes,
// fonts and text, world and page transforms, clipping, bitmap blits and stretched blits, and the
// saving and restoring of the device state. Other records are skipped.
//
// The data is never trusted: every record is checked against its size and the data, counts
// against what the record holds, and a damaged metafile just stops playing where it breaks.

#include "platform/DrawDevice.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qlx {

struct SMetafileHeader {
    SRect bounds;            // inclusive bounds of the drawing, reference-device pixels
    SRect frame;             // inclusive picture frame, 0.01 mm
    uint32_t bytes = 0;      // size of the metafile as the header states it
    uint32_t records = 0;
    uint16_t handles = 0;    // size of the object table (entry 0 is reserved)
    SSize devicePixels;      // reference device size in pixels
    SSize deviceMillimetres; // and in millimetres
};

class CMetafilePlayer {
public:
    // The header record, or none when the data does not start with a valid one.
    static std::optional<SMetafileHeader> ReadHeader(std::span<const uint8_t> data);

    // Plays the metafile into `destination` (page coordinates). Returns false when the data has no
    // valid header (nothing is drawn); a metafile damaged further on is drawn up to the damage.
    // The device's drawing state and clip are the same afterwards.
    static bool Play(CDrawDevice& dc, std::span<const uint8_t> data, const SRect& destination,
                     const CCodePage* codePage = nullptr);
};

} // namespace qlx
