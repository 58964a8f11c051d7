// Pictures and compressed blocks in the write direction, and the encoders they use.

#include "writer/ProjectWriter.h"

#include "model/ArchiveBlocks.h"
#include "model/JpegErrors.h"

#include <zlib.h>

namespace qlx {

// Returns a zlib stream, or an empty vector when zlib refuses, for example for an invalid level.
std::vector<uint8_t> DeflateBytes(std::span<const uint8_t> data, int level)
{
    // The bound is the worst case for one call; compress2 then puts the real length in size, and
    // the buffer is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Rows are read straight from rgb without padding, so the buffer must hold exactly width x height
// x 3 bytes. Empty pictures are refused, as libjpeg cannot encode them.
bool EncodeJpeg(const CPicture& picture, int quality, std::vector<uint8_t>& out)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != size_t(picture.width) * picture.height * 3)
        return false;
    jpeg_compress_struct info;
    SJpegErrors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = UseJpegErrors(errors);
    // Set before the first libjpeg call, so that an error in any of them lands here.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(picture.width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last data and sets buffer and size, so both are read only after it.
    // The memory destination allocates with malloc and leaves the freeing to the caller.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

std::vector<uint8_t> CRecordWriter::Deflate(std::span<const uint8_t> data)
{
    return DeflateBytes(data, m_options.zlibLevel);
}

// Unlike EncodeJpeg this lets a 0 x 0 picture with no pixels through. A 2 x 2 picture needs 12
// bytes.
bool CRecordWriter::CheckPicture(const CPicture& picture)
{
    if (picture.width < 0 || picture.height < 0 ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
        return Fail("the pixel buffer does not hold width x height x 3 bytes");
    return true;
}

bool CRecordWriter::Jpeg(const CPicture& picture, std::vector<uint8_t>& out)
{
    // A stored stream goes out byte for byte, which avoids a second lossy encoding; the quality
    // option then has no effect.
    if (!picture.storedJpeg.empty()) {
        out = picture.storedJpeg;
    } else if (!EncodeJpeg(picture, m_options.jpegQuality, out)) {
        return Fail("the picture cannot be encoded as JPEG");
    }
    // The limit holds for stored and newly encoded streams alike.
    if (out.size() > kMaxPictureStream)
        return Fail("the JPEG stream is larger than a project can hold");
    return true;
}

// Layout: plain size, packed size, data. An empty block is the plain size 0 alone, and a packed
// size of 0 says the data follows unpacked: 10 bytes stored give 10, 0 and the 10 bytes.
void CRecordWriter::CompressedBlock(std::span<const uint8_t> data)
{
    m_archive.WriteInt(int32_t(data.size()));
    if (data.empty())
        return;
    if (!m_options.packBlocks) {
        m_archive.WriteInt(0);
        m_archive.WriteBytes(data);
        return;
    }
    std::vector<uint8_t> packed = Deflate(data);
    m_archive.WriteInt(int32_t(packed.size()));
    m_archive.WriteBytes(packed);
}

// The marker takes the place where a plain picture has its width, which is what tells the two
// layouts apart.
void CRecordWriter::MarkedSize(const CPicture& picture)
{
    if (picture.storage != EPictureStorage::Plain)
        m_archive.WriteInt(kMarkedPictureWidth);
    m_archive.WriteInt(picture.width);
    m_archive.WriteInt(picture.height);
}

// After the marked size one number tells the storage: 0 for raw pixels, the zlib marker, or else
// the length of the JPEG stream itself. Plain pictures have no such number.
bool CRecordWriter::PagePicture(const CPicture& picture)
{
    CArchiveWriter& a = m_archive;
    if (!CheckPicture(picture))
        return false;
    MarkedSize(picture);
    switch (picture.storage) {
    case EPictureStorage::Plain:
        a.WriteBytes(picture.rgb);
        return true;
    case EPictureStorage::Raw:
        a.WriteSize(0);
        a.WriteBytes(picture.rgb);
        return true;
    case EPictureStorage::Zlib: {
        std::vector<uint8_t> packed = Deflate(picture.rgb);
        a.WriteSize(kZlibPictureMarker);
        a.WriteSize(uint32_t(packed.size()));
        a.WriteBytes(packed);
        return true;
    }
    default: {
        std::vector<uint8_t> jpeg;
        if (!Jpeg(picture, jpeg))
            return false;
        a.WriteSize(uint32_t(jpeg.size()));
        a.WriteBytes(jpeg);
        return true;
    }
    }
}

// Shares the size header with PagePicture, but marks the storage by the kind number that ImageBody
// writes.
bool CRecordWriter::ObjectImage(const CPicture& picture)
{
    if (!CheckPicture(picture))
        return false;
    MarkedSize(picture);
    if (picture.storage == EPictureStorage::Plain) {
        m_archive.WriteBytes(picture.rgb);
        return true;
    }
    return ImageBody(picture);
}

// Writes a kind (0 zlib, 1 JPEG, 2 raw pixels) and the data, without width or height. It checks
// the picture itself and so does not depend on ObjectImage having done it.
bool CRecordWriter::ImageBody(const CPicture& picture)
{
    CArchiveWriter& a = m_archive;
    if (!CheckPicture(picture))
        return false;
    switch (picture.storage) {
    case EPictureStorage::Zlib: {
        std::vector<uint8_t> packed = Deflate(picture.rgb);
        a.WriteInt(0);
        a.WriteSize(uint32_t(picture.rgb.size()));
        a.WriteInt(int32_t(packed.size()));
        a.WriteBytes(packed);
        return true;
    }
    case EPictureStorage::Jpeg: {
        std::vector<uint8_t> jpeg;
        if (!Jpeg(picture, jpeg))
            return false;
        a.WriteInt(1);
        a.WriteSize(uint32_t(jpeg.size()));
        a.WriteBytes(jpeg);
        return true;
    }
    // Raw pixels carry no length; it follows from width and height.
    default:
        a.WriteInt(2);
        a.WriteBytes(picture.rgb);
        return true;
    }
}

} // namespace qlx
