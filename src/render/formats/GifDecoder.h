#pragma once
// Our own GIF decoder for AnimatedGif objects: reads the file once into 8-bit frames with their
// positions, delays, disposal and transparency, and draws a frame the way the player always has:
// each paint draws one frame over what the page painted beneath it, with a saved background that
// stands in for the earlier frames (see DrawFrame). ComposeFrames runs that same drawing over a
// plain backdrop to give every frame as a picture of the logical screen.
//
// Hostile input fails to load (or decodes to fewer or smaller frames) but never reads past the
// data, and no allocation is larger than the bounds below.

#include "platform/Geometry.h"
#include "render/pixels/DIBSection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

class CDrawDevice;

// What a frame keeps of what its file declares. Frames are drawn 1:1 on the page, and a page
// wider or taller than kMaxGifFrameSide is beyond any screen, so columns and rows past it never
// show; a frame
// keeps at most kMaxGifFramePixels, and all frames of a file together at most kMaxGifBytes
// (later frames are dropped). A few bytes of LZW data can declare gigabytes of pixels.
inline constexpr int kMaxGifFrameSide = 8192;
inline constexpr size_t kMaxGifFramePixels = size_t(4096) * 4096;
inline constexpr size_t kMaxGifBytes = size_t(256) << 20;

// Disposal codes: the graphic-control packed byte masked with 0x1C.
enum EGifDisposal : int {
    kGifDisposalNone = 0,
    kGifDisposalKeep = 4,
    kGifDisposalBackground = 8,
    kGifDisposalPrevious = 12,
};

struct SGifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = 0;                       // hundredths of a second, after the zero-delay rule
    bool hasControl = false;             // a graphic-control block preceded the image
    std::array<uint8_t, 4> control{};    // its four bytes: packed, delay low, delay high, index
    bool transparent = false;
    uint8_t transparentIndex = 0;
    int disposal = kGifDisposalNone;
    bool interlaced = false;
    // Colour table in the order B, G, R, 0 (as 0x00RRGGBB words); unused entries are black.
    // Frames without a table of their own share the global one.
    std::shared_ptr<const std::array<uint32_t, 256>> palette;
    // 8-bit indices, rows bottom-up, each row padded to a multiple of 4 bytes.
    std::vector<uint8_t> bits;

    const std::array<uint32_t, 256>& Palette() const { return *palette; }
    int Stride() const { return (width + 3) & ~3; }
    // Index at column x of picture row y (0 = top).
    uint8_t IndexAt(int x, int y) const { return bits[size_t(height - 1 - y) * size_t(Stride()) + size_t(x)]; }
};

// How the object wants transparency: the file's own, or the object's key colour.
struct SGifDrawOptions {
    bool useGifTransparency = true;
    bool transparent = false;   // the object's transparent flag (when the file's is not used)
    TColor keyColour = 0;       // the object's key colour, 0x00BBGGRR
};

struct SGifComposedFrame {
    CDIBSection image;   // the logical screen
    int delay = 0;       // hundredths of a second
};

class CGifDecoder {
public:
    // Replaces whatever was loaded. False on a structural error (the decoder then holds no frames
    // and Error() says why).
    bool Load(const uint8_t* data, size_t size);
    bool Load(const std::vector<uint8_t>& data) { return Load(data.data(), data.size()); }

    int FrameCount() const { return int(m_frames.size()); }
    const SGifFrame& Frame(int index) const { return m_frames[size_t(index)]; }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    bool HasGlobalTable() const { return m_hasGlobalTable; }
    uint8_t BackgroundIndex() const { return m_backgroundIndex; }
    // The background index looked up in the global table; black without one.
    TColor BackgroundColour() const;
    // Repeat count of a looping application extension (0 = for ever), when the file has one.
    std::optional<int> LoopCount() const { return m_loopCount; }
    const std::string& Error() const { return m_error; }

    // Timer period of a frame in milliseconds at a speed in percent: a delay of 0 counts as 1.
    int FramePeriodMs(int index, int speedPercent) const;

    // Draws frame `index` (0 when out of range) with the object's top-left at (x, y). Frame 0 saves
    // the area under the first frame; later transparent frames restore it first; the previous
    // frame's disposal (background fill, or the frame two back for "previous") applies; a "keep"
    // frame saves the area again after drawing.
    void DrawFrame(const SMutableBitmapView& device, int x, int y, int index, const SGifDrawOptions& options);
    void DrawFrame(CDrawDevice& dc, int x, int y, int index, const SGifDrawOptions& options);
    // Forgets the saved background and the last disposal.
    void ResetDrawing();

    // Every frame as the logical screen after drawing frames 0, 1, ... in turn over a backdrop of
    // one colour. Empty when all the screens together would hold more than maxPixels.
    std::vector<SGifComposedFrame> ComposeFrames(TColor backdrop, const SGifDrawOptions& options,
                                                 size_t maxPixels = size_t(1) << 26) const;

    // The surface a frame is drawn on; implemented over pixel views and over the drawing device.
    class ISurface {
    public:
        virtual ~ISurface() = default;
        virtual void Save(CDIBSection& into, int x, int y, int width, int height) = 0;
        virtual void Restore(const CDIBSection& saved, int x, int y) = 0;
        virtual void Fill(int x, int y, int width, int height, TColor colour) = 0;
        // palette as in SGifFrame; with `keyed`, pixels whose colour is `keyPixel` are left alone.
        virtual void Paint(const SGifFrame& frame, int x, int y, const std::array<uint32_t, 256>& palette,
                           bool keyed, uint32_t keyPixel) = 0;
    };

private:
    struct SDrawState {
        CDIBSection saved;
        int lastDisposal = kGifDisposalNone;
    };

    void DrawOn(ISurface& surface, SDrawState& state, int x, int y, int index, const SGifDrawOptions& options) const;
    void PaintFrame(ISurface& surface, int x, int y, const SGifFrame& frame, const SGifDrawOptions& options) const;
    bool IsTransparent(const SGifFrame& frame, const SGifDrawOptions& options) const;
    bool Fail(const char* why);

    std::vector<SGifFrame> m_frames;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_hasGlobalTable = false;
    uint8_t m_backgroundIndex = 0;
    std::shared_ptr<std::array<uint32_t, 256>> m_globalTable;
    std::optional<int> m_loopCount;
    std::string m_error;
    SDrawState m_draw;
};

} // namespace qlx
