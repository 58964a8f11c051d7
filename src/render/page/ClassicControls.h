#pragma once
// The classic 3-D controls the text buttons and paragraph scroll bars are drawn with: push-button
// frames (raised, pushed, flat, mono) and scroll arrows, in the grey scheme of the original
// desktop. Every edge is a one-pixel strip, so the look is exact on any device.

#include "platform/DrawDevice.h"

namespace qlx {

namespace classic {
constexpr TColor kFace = 0xC0C0C0;
constexpr TColor kLight = 0xDFDFDF;
constexpr TColor kHighlight = 0xFFFFFF;
constexpr TColor kShadow = 0x808080;
constexpr TColor kDarkShadow = 0x000000;
} // namespace classic

// The greys of the 3-D borders of Rectangle and Circle objects and edit boxes.
namespace bevel {
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kLightGrey = 0xE0E0E0;
constexpr TColor kGrey = 0x808080;
constexpr TColor kDarkGrey = 0x404040;
} // namespace bevel

enum EControlLook : uint32_t {
    kLookRaised = 0,
    kLookPushed = 1,   // sunken frame; scroll arrows draw flat with the glyph moved by (1, 1)
    kLookFlat = 2,     // a one-pixel shadow border instead of the 3-D edges
    kLookMono = 4,     // with flat: the border is black
};

enum class EArrow : uint8_t { Up, Down, Left, Right };

// A push button on `rect`: the two-pixel edge and the face filled with the face colour.
void DrawPushButtonFrame(CDrawDevice& dc, const SRect& rect, uint32_t look);
// A scroll-bar arrow button with its black arrow glyph.
void DrawScrollArrow(CDrawDevice& dc, const SRect& rect, EArrow arrow, uint32_t look);
// The arrow glyph alone, centred in `rect`.
void DrawArrowGlyph(CDrawDevice& dc, const SRect& rect, EArrow arrow, TColor colour);

// The raised or sunken 3-D border of Rectangle objects and edit boxes, two pixels deep, with its
// outer edges on `outer`'s right and bottom coordinates.
void DrawBevel(CDrawDevice& dc, const SRect& outer, bool raised);

} // namespace qlx
