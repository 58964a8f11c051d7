#pragma once
// Cursor files (.cur) as projects embed them for their custom pointers: the first image of the
// file, as a device-independent bitmap (1, 4, 8, 24 or 32 bits per pixel with its AND mask) or a
// PNG, with its hot spot. Damaged files give nothing; nothing is read past the data.

#include "platform/Cursor.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qlx {

std::optional<SCursorImage> DecodeCursorFile(std::span<const uint8_t> data);

} // namespace qlx
