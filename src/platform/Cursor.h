#pragma once
// Pointer cursors as plain data: either one of the shapes every desktop has, or an image (one
// frame of a .cur file, or the frames of an animated .ani cursor). The player window chooses a
// cursor and hands it to IHostWindow::SetCursor; the headless window only records it.

#include <cstdint>
#include <memory>
#include <vector>

namespace qlx {

enum class ECursorShape : uint8_t {
    Arrow,        // the default pointer
    Hand,
    Wait,
    AppStarting,  // arrow with hourglass
    IBeam,
    Cross,
    Help,
    No,
    UpArrow,
    SizeAll,
    SizeNS,
    SizeWE,
    SizeNWSE,
    SizeNESW,
    Blank,
};

struct SCursorFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;   // width * height pixels, rows top to bottom, 0xAARRGGBB
    uint32_t displayMs = 0;       // how long the frame shows in an animated cursor
};

struct SCursorImage {
    int hotX = 0;
    int hotY = 0;
    std::vector<SCursorFrame> frames;   // one for a still cursor
};

struct SCursor {
    ECursorShape shape = ECursorShape::Arrow;
    // When set and holding a frame, the image is shown instead of the shape.
    std::shared_ptr<const SCursorImage> image;
    // Free for the caller: which of its own cursors this is (for example a pointer shape number),
    // so that records of set cursors can be compared in tests.
    int tag = 0;

    bool IsImage() const { return image && !image->frames.empty(); }
};

} // namespace qlx
