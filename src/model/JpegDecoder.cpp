// JPEG decoding with libjpeg-turbo straight into the picture's buffer. Fatal libjpeg errors jump
// back here (model/JpegErrors.h).

#include "model/ArchiveBlocks.h"
#include "model/JpegErrors.h"

#include <cstdint>

namespace qlx {

namespace {

void OnJpegMessage(j_common_ptr) {}

// Rows decoded per call: libjpeg hands out at most its output buffer height at a time.
constexpr int kRowBatch = 16;

// A Huffman-coded stream spends at least one bit on every 8 x 8 block of every component, so no
// real stream expands beyond about 1536 output bytes per stream byte (grey, written as RGB). A
// header claiming a frame far larger than its stream could fill is not given the memory.
constexpr int64_t kMaxExpansion = 2048;
constexpr int64_t kExpansionSlack = 4096;

// Reads the header of the stream into info (made, not yet read) and works out the RGB frame the
// decoder makes of it, before the decoder allocates anything of its own for the frame: its bytes,
// or -1 when the stream is refused there (no header, not three colours, a frame far larger than
// the stream could fill). Fatal errors jump to the caller's setjmp.
int64_t ReadFrameHeader(jpeg_decompress_struct& info, std::span<const uint8_t> jpeg)
{
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return -1;
    info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    const int64_t bytes = int64_t(info.output_width) * info.output_height * 3;
    if (bytes <= 0 || info.output_components != 3 || bytes > int64_t(jpeg.size()) * kMaxExpansion + kExpansionSlack)
        return -1;
    return bytes;
}

// The decode itself, or with no picture to decode into its header alone: the frame's bytes, or -1
// when the stream is refused or does not decode. On failure the picture may hold a part of the
// frame.
int64_t Decode(std::span<const uint8_t> jpeg, CPicture* picture, int64_t maxBytes)
{
    if (jpeg.empty())
        return -1;
    jpeg_decompress_struct info;
    SJpegErrors errors;
    info.err = UseJpegErrors(errors);
    errors.base.output_message = OnJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    const int64_t bytes = ReadFrameHeader(info, jpeg);
    if (bytes < 0 || bytes > maxBytes || !picture) {
        jpeg_destroy_decompress(&info);
        return bytes > maxBytes ? -1 : bytes;
    }
    jpeg_start_decompress(&info);
    const int32_t width = int32_t(info.output_width);
    const int32_t height = int32_t(info.output_height);
    picture->width = width;
    picture->height = height;
    picture->rgb.resize(size_t(bytes));
    uint8_t* base = picture->rgb.data();
    const size_t stride = size_t(width) * 3;
    JSAMPROW rows[kRowBatch];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        int batch = 0;
        for (; batch < kRowBatch && first + JDIMENSION(batch) < info.output_height; ++batch)
            rows[batch] = base + (size_t(first) + size_t(batch)) * stride;
        if (jpeg_read_scanlines(&info, rows, JDIMENSION(batch)) == 0)
            break;
    }
    const bool complete = info.output_scanline == info.output_height;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete ? bytes : -1;
}

} // namespace

std::optional<int64_t> JpegFrameBytes(std::span<const uint8_t> jpeg)
{
    const int64_t bytes = Decode(jpeg, nullptr, INT64_MAX);
    return bytes < 0 ? std::nullopt : std::optional<int64_t>(bytes);
}

bool DecodeJpeg(std::span<const uint8_t> jpeg, CPicture& picture, int64_t maxBytes)
{
    if (Decode(jpeg, &picture, maxBytes) >= 0)
        return true;
    picture.Clear();
    return false;
}

} // namespace qlx
