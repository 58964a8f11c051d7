// Loads arbitrary bytes as a GIF and draws every frame both ways the player does.
#include "render/formats/GifDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qlx::CGifDecoder gif;
    if (!gif.Load(data, size))
        return 0;
    std::vector<uint32_t> surface(48 * 40, 0);
    const qlx::SMutableBitmapView view{reinterpret_cast<uint8_t*>(surface.data()), 48, 40, 48 * 4, false};
    const qlx::SGifDrawOptions own{true, false, 0}, keyed{false, true, 0x00FF00FF};
    for (int i = 0; i <= gif.FrameCount(); ++i) {
        gif.DrawFrame(view, 3, -2, i, i % 2 ? own : keyed);
        (void)gif.FramePeriodMs(i, 100);
    }
    (void)gif.ComposeFrames(0x808080, own, size_t(1) << 18);
    return 0;
}
