// Reads arbitrary bytes as a movie header, the way the Flash object reads a movie's file.
#include "media/flash/SwfHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const std::optional<qlx::SSwfHeader> header = qlx::ReadSwfHeader({data, size}))
        (void)(header->WidthPixels() + header->HeightPixels());
    return 0;
}
