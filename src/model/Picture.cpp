/*
 * Decodes numbers from the stored placeable header on request, low byte first, leaving its bytes
 * untouched.
 */
#include "model/Picture.h"

#include "platform/LittleEndian.h"

namespace qlx {

uint32_t CMetafilePicture::Key() const
{
    return LoadLE32(&header[0]);
}

uint16_t CMetafilePicture::Handle() const
{
    return LoadLE16(&header[4]);
}

uint16_t CMetafilePicture::UnitsPerInch() const
{
    return LoadLE16(&header[14]);
}

uint16_t CMetafilePicture::Checksum() const
{
    return LoadLE16(&header[20]);
}

int16_t CMetafilePicture::Int16At(size_t offset) const
{
    // The cast restores the sign: 0xFFFF becomes -1.
    return int16_t(LoadLE16(&header[offset]));
}

} // namespace qlx
