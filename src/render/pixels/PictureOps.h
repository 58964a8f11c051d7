#pragma once
// Operations on the RGB pictures objects and pages hold (3 bytes per pixel, red first, rows top to
// bottom, no padding): opacity blending with and without a mask, key-colour tests, resampling,
// and rotation about the centre.
// Everything here is pure pixel work; drawing on a device lives with the object kinds.

#include <cstddef>

#include "model/Picture.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace qlx {

inline bool PicturePresent(const CPicture& p)
{
    return p.width > 0 && p.height > 0 && p.rgb.size() >= size_t(p.width) * size_t(p.height) * 3;
}

inline bool PixelIsKey(const uint8_t* px, TColor key)
{
    return px[0] == ColorRed(key) && px[1] == ColorGreen(key) && px[2] == ColorBlue(key);
}

// Blends `picture` over `background` (same size as the picture, RGB) in place. A is the opacity
// (clamped to 0..1), times the red byte of the mask tiled from the picture's top-left corner over
// 255 when a mask is given. Each byte becomes (1 - A) * background + A * picture, truncated.
// With keyTransparent, pixels equal to `key` leave the background as it is.
void BlendOpacity(uint8_t* background, const CPicture& picture, const CPicture* mask, double opacity,
                  bool keyTransparent, TColor key);
// The same for the part `area` of the picture (picture coordinates, within the picture) over a
// background that holds just that part (area width x area height, RGB). The mask stays tiled from
// the picture's own top-left corner.
void BlendOpacity(uint8_t* background, const CPicture& picture, const SRect& area, const CPicture* mask,
                  double opacity, bool keyTransparent, TColor key);

// The picture resampled to width x height (triangle filter, widened when shrinking, so that both
// directions average rather than drop pixels). An empty picture or size gives an empty picture.
CPicture Resample(const CPicture& source, int width, int height);

// Size of the bounding box of a width x height rectangle turned by angleDegrees, corners rounded
// outwards. Exact for multiples of 90 degrees.
SSize RotatedSize(int width, int height, double angleDegrees);

// The picture turned by angleDegrees (clockwise on screen) about its centre into the bounding box
// of RotatedSize. Pixels outside the turned picture are black. When `coverage` is given it receives
// a mask picture of the same size: red, green and blue 255 inside, 0 outside, in between along the
// edge. Multiples of 90 degrees are turned exactly.
CPicture Rotate(const CPicture& source, double angleDegrees, CPicture* coverage = nullptr);

// Angle normalised into 0 .. 360 (negative angles count back from 360).
double NormaliseAngle(double angleDegrees);

} // namespace qlx
