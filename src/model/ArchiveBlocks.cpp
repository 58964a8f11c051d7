#include "model/ArchiveBlocks.h"

#include "model/ArchiveReader.h"
#include "model/Project.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace qlx {

namespace {

// Deflate cannot expand by more than this factor (plus a few bytes of framing); an expanded size
// beyond it cannot come from the packed bytes at hand, so nothing is allocated for it.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 64;

bool CouldExpandTo(size_t packedBytes, uint64_t expanded)
{
    return expanded <= packedBytes * kMaxInflateRatio + kInflateSlack;
}

// The size limit every pixel buffer obeys; negative sizes are as broken as huge ones. A size
// beyond it fails the archive.
bool PixelBytesFor(CArchiveReader& archive, int64_t width, int64_t height, int64_t& bytes)
{
    // Each side is checked first, so that the product cannot overflow.
    if (width >= 0 && height >= 0 && width <= kMaxPictureBytes && height <= kMaxPictureBytes) {
        bytes = width * height * 3;
        if (bytes <= kMaxPictureBytes)
            return true;
    }
    archive.Fail(kMsgTooLarge);
    return false;
}

bool BuildsPictures(const CArchiveReader& archive)
{
    return archive.Options().buildPictures;
}

// The pixel buffer, once the load's expansion budget holds it. A load that only checks pictures
// takes the bytes from the budget all the same and makes no buffer.
bool AllocatePicture(CArchiveReader& archive, CPicture& picture, int32_t width, int32_t height)
{
    if (!BuildsPictures(archive))
        return archive.Reserve(uint64_t(int64_t(width) * height * 3));
    if (!archive.Reserve(uint64_t(int64_t(width) * height * 3)))
        return false;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(int64_t(width) * height * 3));
    return true;
}

// A plain pixel buffer at the cursor.
bool ReadPixels(CArchiveReader& archive, int32_t width, int32_t height, CPicture& picture)
{
    int64_t bytes = 0;
    if (!PixelBytesFor(archive, width, height, bytes))
        return false;
    // The buffer is filled from the stream, so it can never be larger than what is left.
    if (uint64_t(bytes) > archive.Remaining()) {
        archive.RanOut();
        return false;
    }
    if (!AllocatePicture(archive, picture, width, height))
        return false;
    if (!BuildsPictures(archive)) {
        archive.Take(size_t(bytes));
        return !archive.Failed();
    }
    archive.ReadBytes(picture.rgb.data(), picture.rgb.size());
    return !archive.Failed();
}

// A plain pixel buffer at the cursor, kept as the raw form of a packed or method picture.
bool ReadRawPixels(CArchiveReader& archive, int32_t width, int32_t height, CPicture& picture)
{
    if (!ReadPixels(archive, width, height, picture))
        return false;
    picture.storage = EPictureStorage::Raw;
    return true;
}

// A zlib stream of packedBytes that must expand to width x height x 3 bytes. A stream that cannot
// or does not expand to exactly that is reported; the picture keeps the zlib form either way.
bool ReadZlibPixels(CArchiveReader& archive, uint32_t packedBytes, int32_t width, int32_t height, CPicture& picture)
{
    std::span<const uint8_t> packed = archive.Take(packedBytes);
    if (archive.Failed())
        return false;
    int64_t bytes = 0;
    if (!PixelBytesFor(archive, width, height, bytes))
        return false;
    if (!CouldExpandTo(packed.size(), uint64_t(bytes))) {
        archive.Report(kMsgUncompress);
    } else {
        if (!AllocatePicture(archive, picture, width, height))
            return false;
        // Whether the stream expands to the picture changes that picture and a report, never
        // the load.
        if (BuildsPictures(archive) && !InflateExactly(packed, picture.rgb))
            archive.Report(kMsgUncompress);
    }
    picture.storage = EPictureStorage::Zlib;
    return true;
}

bool ReadJpegPixels(CArchiveReader& archive, uint32_t streamBytes, CPicture& picture)
{
    std::span<const uint8_t> stream = archive.Take(streamBytes);
    if (archive.Failed())
        return false;
    const bool keep = archive.Options().keepStoredPictures;
    if (!BuildsPictures(archive)) {
        // Only a stream that decodes takes its frame from the budget; which ones do is not known
        // here, so their frames are set aside as the budget's unsure part.
        if (const std::optional<int64_t> frame = JpegFrameBytes(stream); frame && *frame <= kMaxPictureBytes)
            archive.ReserveUnsure(*frame);
        picture.storage = EPictureStorage::Jpeg;
        if (keep)
            picture.storedJpeg.assign(stream.begin(), stream.end());
        return !archive.Failed();
    }
    // A frame beyond the budget gets no memory, as one beyond the format's limit does.
    if (!DecodeJpeg(stream, picture, std::min(kMaxPictureBytes, archive.ExpansionLeft())) ||
        !archive.Reserve(picture.rgb.size())) {
        picture.Clear();
        archive.Report(kMsgUncompress);
        return true;
    }
    picture.storage = EPictureStorage::Jpeg;
    if (keep)
        picture.storedJpeg.assign(stream.begin(), stream.end());
    return true;
}

} // namespace

bool InflateExactly(std::span<const uint8_t> packed, std::span<uint8_t> out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.next_out = out.data();
    // Sizes above 4 GB never reach here (every expanded size is a 32-bit count), but feed in
    // chunks anyway so the counters cannot wrap.
    size_t inLeft = packed.size();
    size_t outLeft = out.size();
    int status = Z_OK;
    while (status == Z_OK) {
        const uInt inChunk = inLeft > 0x40000000u ? 0x40000000u : uInt(inLeft);
        const uInt outChunk = outLeft > 0x40000000u ? 0x40000000u : uInt(outLeft);
        stream.avail_in = inChunk;
        stream.avail_out = outChunk;
        status = inflate(&stream, Z_FINISH);
        inLeft -= inChunk - stream.avail_in;
        outLeft -= outChunk - stream.avail_out;
        if (status == Z_BUF_ERROR && (inLeft > 0 && outLeft > 0))
            status = Z_OK;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && outLeft == 0;
}

std::vector<uint8_t> ReadCompressedBlock(CArchiveReader& archive, std::string_view failMessage)
{
    std::vector<uint8_t> data;
    const int32_t size = archive.ReadInt();
    if (size == 0 || archive.Failed())
        return data;
    const int32_t packedSize = archive.ReadInt();
    if (archive.Failed())
        return data;
    if (size < 0) {
        // The packed bytes still follow; skip them so the next field is read where it stands.
        if (packedSize > 0)
            archive.Take(uint32_t(packedSize));
        archive.Report(failMessage);
        return data;
    }
    if (packedSize == 0) {
        std::span<const uint8_t> raw = archive.Take(uint32_t(size));
        if (!archive.Reserve(raw.size()))
            return data;
        data.assign(raw.begin(), raw.end());
        return data;
    }
    std::span<const uint8_t> packed = archive.Take(uint32_t(packedSize));
    if (archive.Failed())
        return data;
    if (packedSize < 0 || !CouldExpandTo(packed.size(), uint64_t(size))) {
        archive.Report(failMessage);
        return data;
    }
    if (!archive.Reserve(uint64_t(size)))
        return data;
    data.resize(size_t(size));
    if (!InflateExactly(packed, data))
        archive.Report(failMessage);
    return data;
}

namespace {
// The byte count of a stored picture stream, just read: false when the data ended, or (failing
// the archive) when the count is beyond any real picture.
bool StreamSizeFits(CArchiveReader& archive, uint32_t size)
{
    if (archive.Failed())
        return false;
    if (size > kMaxPictureStream) {
        archive.Fail(kMsgCorrupted);
        return false;
    }
    return true;
}

// The packed form of a page picture: the stream size (after the zlib marker for the zlib form),
// then the raw pixels (size 0), the zlib stream or the JPEG stream.
bool ReadPackedBody(CArchiveReader& archive, int32_t width, int32_t height, CPicture& picture)
{
    uint32_t n = archive.ReadSize();
    const bool zlib = n == kZlibPictureMarker;
    if (zlib)
        n = archive.ReadSize();
    if (!StreamSizeFits(archive, n))
        return false;
    if (n == 0)
        return ReadRawPixels(archive, width, height, picture);
    if (zlib)
        return ReadZlibPixels(archive, n, width, height, picture);
    return ReadJpegPixels(archive, n, picture);
}

// Width and height of a stored picture, then its pixels. A first int of 600000 marks the packed
// (page) or method (object) form: the real width follows as a second int, and readMarked reads
// the rest. False when the load must stop.
bool ReadStoredPicture(CArchiveReader& archive, CPicture& picture,
                       bool (*readMarked)(CArchiveReader&, int32_t, int32_t, CPicture&))
{
    picture.Clear();
    int32_t width = archive.ReadInt();
    const bool marked = width == kMarkedPictureWidth;
    if (marked)
        width = archive.ReadInt();
    const int32_t height = archive.ReadInt();
    if (archive.Failed())
        return false;
    if (!marked)
        return ReadPixels(archive, width, height, picture);
    return readMarked(archive, width, height, picture);
}
} // namespace

bool ReadPagePicture(CArchiveReader& archive, CPicture& picture)
{
    return ReadStoredPicture(archive, picture, ReadPackedBody);
}

bool ReadObjectImage(CArchiveReader& archive, CPicture& picture)
{
    return ReadStoredPicture(archive, picture, ReadImageBody);
}

bool ReadImageBody(CArchiveReader& archive, int32_t width, int32_t height, CPicture& picture)
{
    picture.Clear();
    const int32_t method = archive.ReadInt();
    if (archive.Failed())
        return false;
    switch (method) {
    case 0: {
        const uint32_t size = archive.ReadSize();
        if (!StreamSizeFits(archive, size))
            return false;
        const int32_t packedSize = archive.ReadInt();
        if (archive.Failed())
            return false;
        int64_t bytes = 0;
        if (!PixelBytesFor(archive, width, height, bytes))
            return false;
        // The stored bytes (raw when packedSize is 0, else zlib) make the pixel buffer; a size
        // that does not match the picture's leaves no usable picture, but the stream stays
        // aligned.
        if (int64_t(size) != bytes) {
            archive.Take(packedSize == 0 ? size : uint32_t(packedSize));
            archive.Report(kMsgUncompress);
            return !archive.Failed();
        }
        if (packedSize == 0)
            return ReadRawPixels(archive, width, height, picture);
        return ReadZlibPixels(archive, uint32_t(packedSize), width, height, picture);
    }
    case 1: {
        const uint32_t size = archive.ReadSize();
        if (!StreamSizeFits(archive, size))
            return false;
        if (size == 0)
            return ReadRawPixels(archive, width, height, picture);
        return ReadJpegPixels(archive, size, picture);
    }
    case 2:
        return ReadRawPixels(archive, width, height, picture);
    default:
        archive.Fail(kMsgBadMethod);
        return false;
    }
}

std::optional<CMetafilePicture> ReadMetafileRecord(CArchiveReader& archive)
{
    CMetafilePicture metafile;
    archive.ReadBytes(metafile.header.data(), metafile.header.size());
    const int32_t size = archive.ReadInt();
    if (archive.Failed() || size <= 0)
        return std::nullopt;
    std::span<const uint8_t> bits = archive.Take(uint32_t(size));
    metafile.bits.assign(bits.begin(), bits.end());
    return metafile;
}

} // namespace qlx
