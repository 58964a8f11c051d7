#pragma once
// Decoding the picture files a project names at run time (a page background set by a script) into
// the RGB pictures the model keeps. Hostile files fail cleanly: every read is checked against the
// data, and no header can make us allocate more than a page background could need.

#include <cstddef>

#include "model/Picture.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qlx {

// Decoders of picture files; false (and `out` cleared) when the data is not a picture they read.
// Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, bit fields, RLE4 and RLE8,
// bottom-up and top-down.
bool DecodeWindowsBitmap(std::span<const uint8_t> data, CPicture& out);
// A device-independent bitmap given as its information block (header, masks, palette) and its
// pixel bytes, as metafiles and clipboard data hold it.
bool DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> pixels, CPicture& out);
// JPEG files go to the model's DecodeJpeg (model/ArchiveBlocks.h), given this limit.

// Above this many pixels a picture file is refused: a page background never needs more, and a
// hostile header must not make us allocate gigabytes.
inline constexpr int64_t kMaxPictureFilePixels = int64_t(1) << 26;

// The page background loader's choice of decoder: the last four characters of the name, without
// regard to case: ".JPG" JPEG, ".BMP" Windows bitmap, anything else none.
enum class EPictureFileType : uint8_t { None, Jpeg, Bitmap };
EPictureFileType PictureFileTypeOf(std::string_view fileName);

} // namespace qlx
