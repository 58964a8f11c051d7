#include "model/Picture.h"

namespace qlx {

uint32_t CMetafilePicture::Key() const
{
    return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
}

uint16_t CMetafilePicture::Handle() const
{
    return uint16_t(header[4] | header[5] << 8);
}

uint16_t CMetafilePicture::UnitsPerInch() const
{
    return uint16_t(header[14] | header[15] << 8);
}

uint16_t CMetafilePicture::Checksum() const
{
    return uint16_t(header[20] | header[21] << 8);
}

int16_t CMetafilePicture::Int16At(size_t offset) const
{
    return int16_t(uint16_t(header[offset] | header[offset + 1] << 8));
}

} // namespace qlx
