/*
 * Turns the bytes of a cursor file into one frame of 32-bit ARGB pixels with a hot spot.
 * DecodeCursorFile checks the directory, cuts out the first image and picks the decoder by its
 * signature: a PNG goes through Qt, anything else is taken as a bitmap and unpacked here. Each
 * decoder sees only that cut-out, so its offsets count from the image's own start. A failed check
 * at any stage gives nullopt, not a partial cursor.
 */
#include "app/CursorFile.h"

#include "platform/LittleEndian.h"

#include <QImage>

namespace qlx {

namespace {

constexpr int kMaxCursorSide = 256;

// Checks no bounds: the caller must already know that two bytes from at lie inside the data.
uint32_t Read16(std::span<const uint8_t> d, std::size_t at)
{
    return LoadLE16(&d[at]);
}

uint32_t Read32(std::span<const uint8_t> d, std::size_t at)
{
    return LoadLE32(&d[at]);
}

std::optional<SCursorFrame> DecodePng(std::span<const uint8_t> image)
{
    QImage decoded;
    if (!decoded.loadFromData(image.data(), qsizetype(image.size()), "PNG") || decoded.width() > kMaxCursorSide
        || decoded.height() > kMaxCursorSide)
        return std::nullopt;
    decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    SCursorFrame frame;
    frame.width = decoded.width();
    frame.height = decoded.height();
    frame.argb.resize(std::size_t(frame.width) * std::size_t(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        // Copied row by row because a QImage keeps its own row layout, while the frame is packed
        // with exactly width pixels a row.
        const auto* row = reinterpret_cast<const uint32_t*>(decoded.constScanLine(y));
        std::copy(row, row + frame.width, frame.argb.begin() + std::ptrdiff_t(y) * frame.width);
    }
    return frame;
}

std::optional<SCursorFrame> DecodeDib(std::span<const uint8_t> image)
{
    // The fields read below reach up to byte 35, so the 40-byte header must be there first.
    if (image.size() < 40)
        return std::nullopt;
    const uint32_t headerSize = Read32(image, 0);
    const int32_t width = int32_t(Read32(image, 4));
    const int32_t doubledHeight = int32_t(Read32(image, 8));
    const uint32_t bitCount = Read16(image, 14);
    const uint32_t compression = Read32(image, 16);
    const uint32_t coloursUsed = Read32(image, 32);
    // The stored height counts colour rows and mask rows together: 64 means 32 pixels. A negative
    // height is refused below.
    const int32_t height = doubledHeight / 2;
    if (headerSize < 40 || headerSize > image.size() || width <= 0 || height <= 0 || width > kMaxCursorSide
        || height > kMaxCursorSide || compression != 0)
        return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    // A count of 0 means the full palette, 256 entries at 8 bits; a count beyond what the depth
    // can index is cut to that.
    const uint32_t paletteSize = bitCount <= 8 ? (coloursUsed ? std::min<uint32_t>(coloursUsed, 1u << bitCount) : 1u << bitCount) : 0;
    const std::size_t paletteAt = headerSize;
    const std::size_t xorAt = paletteAt + std::size_t(paletteSize) * 4;
    // Rows are padded to 4 bytes: 20 pixels at 4 bits are 80 bits and take 12 bytes here, 4 in the
    // one-bit mask.
    const std::size_t xorStride = ((std::size_t(width) * bitCount + 31) / 32) * 4;
    const std::size_t andAt = xorAt + xorStride * std::size_t(height);
    const std::size_t andStride = ((std::size_t(width) + 31) / 32) * 4;
    // The AND mask may be left out of 32-bit images; every other part must be there.
    const bool hasMask = andAt + andStride * std::size_t(height) <= image.size();
    // The mask starts where the colour rows end, so this test covers palette and colour rows, and
    // the loops below need no checks of their own.
    if (andAt > image.size() || (!hasMask && bitCount != 32))
        return std::nullopt;

    SCursorFrame frame;
    frame.width = width;
    frame.height = height;
    frame.argb.assign(std::size_t(width) * std::size_t(height), 0);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::size_t row = xorAt + xorStride * std::size_t(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bitCount == 32) {
                argb = Read32(image, row + std::size_t(x) * 4);
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bitCount == 24) {
                const std::size_t at = row + std::size_t(x) * 3;
                argb = 0xFF000000u | uint32_t(image[at + 2]) << 16 | uint32_t(image[at + 1]) << 8 | image[at];
            } else {
                const std::size_t bit = std::size_t(x) * bitCount;
                const uint8_t byte = image[row + bit / 8];
                // The leftmost pixel has the highest bits: at 4 bits, x = 3 starts at bit 12, so
                // byte 1 is shifted by 0 and its low half is the index.
                const uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                // An index past a short palette keeps 0, which the mask pass makes opaque black or
                // transparent.
                if (index < paletteSize) {
                    const std::size_t at = paletteAt + std::size_t(index) * 4;
                    argb = 0xFF000000u | uint32_t(image[at + 2]) << 16 | uint32_t(image[at + 1]) << 8 | image[at];
                }
            }
            frame.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = argb;
        }
    }
    // One non-zero alpha byte is enough to use the stored alpha and ignore the mask. With all of
    // them zero the image would be invisible, so the mask decides, or without one every pixel
    // becomes opaque.
    if (bitCount == 32 && anyAlpha)
        return frame;
    if (!hasMask) {
        for (uint32_t& pixel : frame.argb)
            pixel |= 0xFF000000u;
        return frame;
    }
    for (int32_t y = 0; y < height; ++y) {
        const std::size_t row = andAt + andStride * std::size_t(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            // A set mask bit clears the pixel whatever its colour; x = 10 tests bit 5 of byte 1.
            const bool transparent = (image[row + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
            uint32_t& pixel = frame.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            pixel = transparent ? 0 : (pixel | 0xFF000000u);
        }
    }
    return frame;
}

} // namespace

std::optional<SCursorImage> DecodeCursorFile(std::span<const uint8_t> data)
{
    if (data.size() < 6 + 16 || Read16(data, 0) != 0 || (Read16(data, 2) != 2 && Read16(data, 2) != 1)
        || Read16(data, 4) == 0)
        return std::nullopt;
    const uint32_t size = Read32(data, 6 + 8);
    const uint32_t offset = Read32(data, 6 + 12);
    // Subtracting after the first test avoids the wrap that offset + size could have; the
    // signature comparison needs 8 bytes.
    if (offset > data.size() || size > data.size() - offset || size < 8)
        return std::nullopt;
    std::span<const uint8_t> image = data.subspan(offset, size);
    static constexpr uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::optional<SCursorFrame> frame = std::equal(kPngMagic, kPngMagic + 8, image.begin()) ? DecodePng(image)
                                                                                            : DecodeDib(image);
    if (!frame)
        return std::nullopt;
    SCursorImage cursor;
    // A hot spot outside the image is pulled to its edge: 40 on a 32-pixel frame becomes 31.
    cursor.hotX = std::min<int>(int(Read16(data, 6 + 4)), frame->width - 1);
    cursor.hotY = std::min<int>(int(Read16(data, 6 + 6)), frame->height - 1);
    cursor.frames.push_back(std::move(*frame));
    return cursor;
}

} // namespace qlx
