// Cursor files embedded in projects: any bytes decode to a cursor or to nothing.
#include "app/CursorFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<qlx::SCursorImage> cursor = qlx::DecodeCursorFile(std::span<const uint8_t>(data, size));
    if (cursor && !cursor->frames.empty()) {
        const qlx::SCursorFrame& frame = cursor->frames[0];
        if (frame.argb.size() != size_t(frame.width) * size_t(frame.height))
            __builtin_trap();
    }
    return 0;
}
