#pragma once
// Pictures as the model keeps them: width x height x 3 bytes, rows top to bottom, bytes red, green,
// blue, no row padding. Byte k of pixel (x, y) is rgb[(x + width * y) * 3 + k].

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qlx {

// How a picture is (or is to be) stored in a project. The reader records the form it found; the
// project writer uses it to choose the form it writes.
enum class EPictureStorage : uint8_t {
    Plain,   // the pixel buffer right after the width and height
    Raw,     // the marked form with an unpacked pixel buffer (page picture N = 0, image method 2)
    Zlib,    // the marked form with a zlib stream
    Jpeg,    // the marked form with a JPEG stream
};

struct CPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;   // width * height * 3 bytes, or empty when there is no picture
    EPictureStorage storage = EPictureStorage::Plain;
    // The JPEG stream as stored, kept only when the reader is asked to keep stored forms (the
    // project tool needs it to write the same bytes again) or set by whoever builds a project.
    std::vector<uint8_t> storedJpeg;

    bool Empty() const { return rgb.empty(); }
    void Clear() { *this = CPicture{}; }
};

// An object's vector picture: the 24-byte placeable header exactly as stored and the bits of an
// enhanced metafile, kept as bytes for the metafile player.
class CMetafilePicture {
public:
    std::array<uint8_t, 24> header{};
    std::vector<uint8_t> bits;

    uint32_t Key() const;
    uint16_t Handle() const;
    // Bounding box of the placeable header (left, top, right, bottom as signed 16-bit values).
    int16_t BoundsLeft() const { return Int16At(6); }
    int16_t BoundsTop() const { return Int16At(8); }
    int16_t BoundsRight() const { return Int16At(10); }
    int16_t BoundsBottom() const { return Int16At(12); }
    uint16_t UnitsPerInch() const;
    uint16_t Checksum() const;

private:
    int16_t Int16At(size_t offset) const;
};

} // namespace qlx
