/*
 * Builds a new filled image and copies the shared top-left rows over it, leaving the source frame
 * untouched.
 */
#include "platform/HostWindow.h"

#include <algorithm>
#include <cstring>

namespace qlx {

QImage ResizedFrame(const QImage& frame, int width, int height, QImage::Format format, uint32_t fill)
{
    if (width == 0 || height == 0)
        return QImage();
    QImage resized(width, height, format);
    resized.fill(fill);
    if (!frame.isNull()) {
        const int rows = std::min(height, frame.height());
        // Both images must hold 32-bit pixels; going from 800 to 640 wide copies 2560 bytes a row.
        const int bytes = std::min(width, frame.width()) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(resized.scanLine(y), frame.constScanLine(y), size_t(bytes));
    }
    return resized;
}

} // namespace qlx
