#pragma once
// The composite blocks several records share: compressed block, page picture, object image, image
// body and metafile record. Each reads from the archive in place and decodes straight into the
// final buffer. Failures are shown through the archive: those after which the stream can no longer
// be trusted stop the load (Failed()), the others are reported and reading goes on.

#include "model/Picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qlx {

class CArchiveReader;

// The largest pixel buffer and the largest stored picture stream the format allows.
inline constexpr int64_t kMaxPictureBytes = 75000000;
inline constexpr uint32_t kMaxPictureStream = 75000000;
inline constexpr int32_t kMarkedPictureWidth = 600000;
inline constexpr uint32_t kZlibPictureMarker = 4000000000u;

// Size, packed size, data. Returns the expanded bytes (empty for size 0). failMessage is reported
// when the data does not expand to exactly size bytes; the bytes expanded so far are kept.
std::vector<uint8_t> ReadCompressedBlock(CArchiveReader& archive, std::string_view failMessage);

// The background picture of a page. False when the load must stop; picture is replaced (and left
// empty when the stored picture could not be decoded).
bool ReadPagePicture(CArchiveReader& archive, CPicture& picture);
// One of an object's first three pictures.
bool ReadObjectImage(CArchiveReader& archive, CPicture& picture);
// The method form of an object image, given the stored width and height.
bool ReadImageBody(CArchiveReader& archive, int32_t width, int32_t height, CPicture& picture);
// Header, size, bits; nullopt for size 0.
std::optional<CMetafilePicture> ReadMetafileRecord(CArchiveReader& archive);

// Expands packed data into out, which must hold exactly the expected size; returns whether the
// data expanded to exactly that size. Exposed for the project tool and the benchmarks.
bool InflateExactly(std::span<const uint8_t> packed, std::span<uint8_t> out);
// The one JPEG decoder: stored pictures, the project tool and picture files a script names.
// Decodes a JPEG (JFIF) stream into picture (width, height and rgb replaced). Fails, with the
// picture cleared, on a broken stream, one whose pixels exceed maxBytes, or one whose frame is far
// larger than its bytes could describe.
bool DecodeJpeg(std::span<const uint8_t> jpeg, CPicture& picture, int64_t maxBytes = kMaxPictureBytes);
// The bytes of the frame DecodeJpeg makes of a stream, from its header alone (whatever maxBytes);
// none when DecodeJpeg refuses the stream before decoding it. Whether the rest of the stream
// decodes is not looked at.
std::optional<int64_t> JpegFrameBytes(std::span<const uint8_t> jpeg);

} // namespace qlx
