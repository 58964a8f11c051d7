// Decodes any bytes as the picture files a project can name (JPEG, Windows bitmap, a bitmap's
// information block and pixels as metafiles hold them). No decode may allocate more than its
// bytes could describe: a header is never trusted to size the picture.
#include "model/ArchiveBlocks.h"
#include "render/formats/PictureFiles.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace qlx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    CPicture picture;
    if (DecodeJpeg(bytes, picture, kMaxPictureFilePixels * 3)) {
        // The decoder's own bound on what a stream of this size can fill.
        if (picture.rgb.size() > size * 2048 + 4096 || picture.rgb.size() != size_t(picture.width) * picture.height * 3)
            __builtin_trap();
    } else if (!picture.rgb.empty()) {
        __builtin_trap();
    }
    DecodeWindowsBitmap(bytes, picture);
    // The first byte chooses where the information block ends and the pixels begin.
    const size_t split = size == 0 ? 0 : size_t(data[0]) * size / 256;
    DecodeDib(bytes.first(split), bytes.subspan(split), picture);
    return 0;
}
