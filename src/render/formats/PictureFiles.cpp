/*
 * Turns the bytes of a Windows bitmap into top-down RGB triples, and chooses a decoder from the
 * ending of a file name. A whole file enters at DecodeWindowsBitmap, which checks the file header
 * and hands the rest to DecodeDib; a bitmap without that header enters at DecodeDib directly.
 * There the header, the masks, the palette and the amount of pixel data are dealt with in that
 * order, RLE data is expanded to palette indices, and a loop over the rows writes the colours. The
 * output is cleared first and filled only after the last check, so a false result leaves it
 * cleared.
 */
#include "render/formats/PictureFiles.h"

#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qlx {

// Only the last four characters count, and ASCII letters are raised by hand so that the locale has
// no say. "page.Jpg" ends in ".JPG" and gives Jpeg, while "page.jpeg" ends in "JPEG" and gives
// None.
EPictureFileType PictureFileTypeOf(std::string_view name)
{
    if (name.size() < 4)
        return EPictureFileType::None;
    char ending[4];
    for (int i = 0; i < 4; ++i) {
        char ch = name[name.size() - 4 + size_t(i)];
        ending[i] = (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
    }
    const std::string_view e(ending, 4);
    if (e == ".JPG")
        return EPictureFileType::Jpeg;
    if (e == ".BMP")
        return EPictureFileType::Bitmap;
    return EPictureFileType::None;
}

namespace {

// Reads little-endian values from bytes it does not own. Only Has checks a range; the other
// accessors rely on the caller having asked it first.
class CByteReader {
public:
    explicit CByteReader(std::span<const uint8_t> data) : m_data(data) {}
    // Adding offset and count could wrap round, so the count is compared with what is left after
    // the offset. The first test keeps that subtraction from going below zero.
    bool Has(size_t offset, size_t count) const { return offset <= m_data.size() && count <= m_data.size() - offset; }
    uint16_t U16(size_t o) const { return LoadLE16(&m_data[o]); }
    uint32_t U32(size_t o) const { return LoadLE32(&m_data[o]); }
    int32_t I32(size_t o) const { return int32_t(U32(o)); }
    const uint8_t* At(size_t o) const { return m_data.data() + o; }
    size_t Size() const { return m_data.size(); }

private:
    std::span<const uint8_t> m_data;
};

// One colour channel of a bit-field pixel, scaled to 0..255.
struct SChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit SChannel(uint32_t m) : mask(m)
    {
        // A zero mask has no set bit for the loop below to stop at. Its max stays 0, which makes
        // Of return 0 for the channel.
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        // For the mask 0x7C00 the shift is 10 and max is 31, so a stored 16 becomes 16 * 255 / 31
        // = 131 and a stored 31 becomes 255.
        max = m >> shift;
    }
    uint8_t Of(uint32_t pixel) const { return max ? uint8_t(((pixel & mask) >> shift) * 255 / max) : 0; }
};

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3 };

// Expands RLE8 or RLE4 data into one palette index per pixel (rows bottom-up as stored). Runs that
// leave the picture are cut; the decoder stops at the end of the data or the end-of-bitmap code.
void ExpandRle(const uint8_t* p, size_t n, bool four, int width, int height, std::vector<uint8_t>& idx)
{
    int x = 0, y = 0;
    size_t i = 0;
    // Counts x on even when nothing is written, so the part of a run beyond the right edge is
    // dropped instead of wrapping into the next row.
    auto put = [&](uint8_t v) {
        if (x < width && y < height)
            idx[size_t(y) * size_t(width) + size_t(x)] = v;
        ++x;
    };
    while (i + 1 < n && y < height) {
        const uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count) {
            // An RLE4 run alternates the two halves of its value byte, high half first: count 5
            // with value 0x12 gives 1, 2, 1, 2, 1.
            for (int k = 0; k < count; ++k)
                put(four ? uint8_t((k & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {   // end of line
            x = 0;
            ++y;
        } else if (value == 1) {   // end of bitmap
            break;
        } else if (value == 2) {   // delta
            if (i + 1 >= n)
                break;
            // A delta only moves the position; the pixels it passes over keep the index they had.
            // If it lands below the picture, the loop condition ends the decoding.
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {   // absolute run of `value` pixels, padded to a 16-bit boundary
            // Two RLE4 pixels share a byte, so 5 pixels take 3 bytes and the position then moves
            // on by 4. Only the 3 bytes that are read must exist, so a last run without its
            // padding is still decoded.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (i + bytes > n)
                break;
            for (int k = 0; k < value; ++k)
                put(four ? uint8_t((k & 1) ? p[i + size_t(k / 2)] & 15 : p[i + size_t(k / 2)] >> 4) : p[i + size_t(k)]);
            i += (bytes + 1) & ~size_t(1);
        }
    }
}

} // namespace

bool DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> pixelData, CPicture& out)
{
    out.Clear();
    CByteReader r(info);
    if (!r.Has(0, 4))
        return false;
    const uint32_t headerSize = r.U32(0);
    if (headerSize < 12 || !r.Has(0, headerSize))
        return false;
    int64_t width, height;
    uint32_t bits, compression = kBiRgb, colours = 0;
    size_t paletteEntry = 4;
    if (headerSize == 12) {   // the old core header: 16-bit sizes, 3-byte palette entries
        width = r.U16(4);
        height = int16_t(r.U16(6));
        bits = r.U16(10);
        paletteEntry = 3;
    } else {
        // The whole header is already known to be present, so 40 bytes cover the field reads
        // below, the last of which ends at byte 36.
        if (headerSize < 40)
            return false;
        width = r.I32(4);
        height = r.I32(8);
        bits = r.U16(14);
        compression = r.U32(16);
        colours = r.U32(32);
    }
    const bool topDown = height < 0;
    // The 64-bit type matters here: the lowest 32-bit height can be negated, and the product in
    // the next check cannot overflow.
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0 || width * height > kMaxPictureFilePixels)
        return false;
    const int w = int(width), h = int(height);

    uint32_t masks[3] = {0, 0, 0};
    if (compression == kBiBitFields) {
        if (bits != 16 && bits != 32)
            return false;
        // The masks follow a plain 40-byte header and lie inside the larger ones, at the same place.
        if (!r.Has(40, 12))
            return false;
        for (int k = 0; k < 3; ++k)
            masks[k] = r.U32(40 + size_t(k) * 4);
    } else if (bits == 16) {
        masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
    }

    std::vector<uint8_t> palette;   // RGB triples
    if (bits <= 8) {
        const uint32_t maxColours = 1u << bits;
        // A count of 0 means a full palette, and a count above what the pixel depth can address is
        // cut to that size.
        if (colours == 0 || colours > maxColours)
            colours = maxColours;
        const size_t at = headerSize;
        // Entries are stored blue, green, red and are turned round here. The loop ends early when
        // the information block does.
        for (uint32_t k = 0; k < colours && r.Has(at + k * paletteEntry, 3); ++k) {
            const uint8_t* e = r.At(at + k * paletteEntry);
            palette.insert(palette.end(), {e[2], e[1], e[0]});
        }
        // Filling up to the full size with black means that every index a pixel of this depth can
        // hold has an entry, so the row loop needs no check of its own.
        palette.resize(size_t(maxColours) * 3, 0);
    }
    if (pixelData.empty())
        return false;
    const uint8_t* pixels = pixelData.data();
    const size_t available = pixelData.size();

    std::vector<uint8_t> indices;
    if (compression == kBiRle8 || compression == kBiRle4) {
        if ((compression == kBiRle8 && bits != 8) || (compression == kBiRle4 && bits != 4))
            return false;
        // Two bytes of a run cover at most 255 pixels; more pixels than that cannot be justified.
        if (int64_t(w) * h > int64_t(available) * 128 + 256)
            return false;
        // Pixels that the RLE data skips or never reaches keep index 0. The vector is never empty
        // here, which is how the code below recognises RLE pictures.
        indices.assign(size_t(w) * size_t(h), 0);
        ExpandRle(pixels, available, compression == kBiRle4, w, h, indices);
    } else if (compression != kBiRgb && compression != kBiBitFields) {
        return false;
    } else if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits take 15 bytes, and (120 + 31) /
    // 32 * 4 gives 16.
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    if (indices.empty() && stride * size_t(h) > available)
        return false;

    out.width = w;
    out.height = h;
    out.rgb.resize(size_t(w) * size_t(h) * 3);
    const SChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int row = 0; row < h; ++row) {
        // The output is top-down, so a bottom-up picture is read from its last stored row
        // backwards.
        const int storedRow = topDown ? row : h - 1 - row;
        uint8_t* dst = out.rgb.data() + size_t(row) * size_t(w) * 3;
        if (!indices.empty()) {
            const uint8_t* src = indices.data() + size_t(storedRow) * size_t(w);
            for (int x = 0; x < w; ++x)
                std::memcpy(dst + x * 3, &palette[size_t(src[x]) * 3], 3);
            continue;
        }
        const uint8_t* src = pixels + size_t(storedRow) * stride;
        for (int x = 0; x < w; ++x, dst += 3) {
            switch (bits) {
            case 1: case 4: case 8: {
                // Pixels are packed from the high bits down. With 4 bits per pixel, x = 3 starts
                // at bit 12, which is byte 1 with shift 0, the low half.
                const size_t bit = size_t(x) * bits;
                const unsigned shift = 8 - bits - (bit % 8);
                const unsigned index = (src[bit / 8] >> shift) & ((1u << bits) - 1);
                std::memcpy(dst, &palette[size_t(index) * 3], 3);
                break;
            }
            case 24:
                dst[0] = src[x * 3 + 2]; dst[1] = src[x * 3 + 1]; dst[2] = src[x * 3];
                break;
            default: {
                const uint32_t v = bits == 16 ? LoadLE16(&src[x * 2]) : LoadLE32(&src[x * 4]);
                dst[0] = red.Of(v); dst[1] = green.Of(v); dst[2] = blue.Of(v);
                break;
            }
            }
        }
    }
    return true;
}

bool DecodeWindowsBitmap(std::span<const uint8_t> data, CPicture& out)
{
    out.Clear();
    CByteReader r(data);
    // 18 bytes are the 14-byte file header plus the size field that opens the information header.
    if (!r.Has(0, 18) || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t pixelOffset = r.U32(10);
    if (pixelOffset >= data.size())
        return false;
    // The information block runs to the end of the file, as the palette's length is not known yet.
    // The offset check above keeps the second subspan valid and not empty.
    return DecodeDib(data.subspan(14), data.subspan(pixelOffset), out);
}

} // namespace qlx
