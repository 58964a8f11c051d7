#pragma once
// A small writer of enhanced metafiles, record by record, for the metafile player's tests. The
// header maps reference-device pixels 1:1 onto a destination of the frame's size: the reference
// device has 10 pixels per millimetre and the frame is given in pixels.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qlx::test {

class CEmfWriter {
public:
    explicit CEmfWriter(int framePixelsW = 40, int framePixelsH = 40)
    {
        // Header: bounds, frame (0.01 mm), signature, version, sizes filled in by Bytes().
        std::vector<uint32_t> h = {0, 0, uint32_t(framePixelsW - 1), uint32_t(framePixelsH - 1),
                                   0, 0, uint32_t(framePixelsW * 10), uint32_t(framePixelsH * 10),
                                   0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 1000, 1000, 100, 100};
        Record(1, h);
    }

    CEmfWriter& Record(uint32_t type, const std::vector<uint32_t>& words)
    {
        Put(type);
        Put(uint32_t(8 + words.size() * 4));
        for (uint32_t w : words)
            Put(w);
        ++m_records;
        return *this;
    }
    // A record with raw bytes after its type and size (padded to 4 bytes).
    CEmfWriter& Raw(uint32_t type, std::vector<uint8_t> payload)
    {
        while (payload.size() % 4)
            payload.push_back(0);
        Put(type);
        Put(uint32_t(8 + payload.size()));
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
        ++m_records;
        return *this;
    }

    static uint32_t F(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
    static uint32_t I(int v) { return uint32_t(v); }
    static uint32_t Pack16(int x, int y) { return uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16); }

    CEmfWriter& Pen(uint32_t handle, uint32_t style, int width, uint32_t colour)
    {
        return Record(38, {handle, style, I(width), 0, colour});
    }
    CEmfWriter& Brush(uint32_t handle, uint32_t style, uint32_t colour) { return Record(39, {handle, style, colour, 0}); }
    CEmfWriter& Select(uint32_t handle) { return Record(37, {handle}); }
    CEmfWriter& Box(uint32_t type, int l, int t, int r, int b) { return Record(type, {I(l), I(t), I(r), I(b)}); }
    // Polygon 3, polyline 4, Bezier 2 and their 16-bit forms 86, 87, 85.
    CEmfWriter& Points(uint32_t type, const std::vector<std::pair<int, int>>& pts, bool small)
    {
        std::vector<uint32_t> w = {0, 0, 0, 0, uint32_t(pts.size())};
        for (auto [x, y] : pts) {
            if (small) {
                w.push_back(Pack16(x, y));
            } else {
                w.push_back(I(x));
                w.push_back(I(y));
            }
        }
        return Record(type, w);
    }
    CEmfWriter& MoveTo(int x, int y) { return Record(27, {I(x), I(y)}); }
    CEmfWriter& LineTo(int x, int y) { return Record(54, {I(x), I(y)}); }
    CEmfWriter& Transform(float m11, float m12, float m21, float m22, float dx, float dy)
    {
        return Record(35, {F(m11), F(m12), F(m21), F(m22), F(dx), F(dy)});
    }
    // ExtTextOutW: reference point, the text as UTF-16 after the fixed part.
    CEmfWriter& TextW(int x, int y, const std::u16string& text, uint32_t options = 0)
    {
        std::vector<uint32_t> w = {0, 0, 0, 0, 1, F(1), F(1), I(x), I(y), uint32_t(text.size()), 76, options,
                                   0, 0, 0, 0, 0};
        std::vector<uint8_t> bytes;
        for (uint32_t v : w)
            for (int k = 0; k < 4; ++k)
                bytes.push_back(uint8_t(v >> (8 * k)));
        for (char16_t c : text) {
            bytes.push_back(uint8_t(c));
            bytes.push_back(uint8_t(c >> 8));
        }
        return Raw(84, bytes);
    }
    // StretchDIBits of a 24-bit bottom-up DIB given top row first as 0x00BBGGRR colours; the
    // source rectangle (x, y from the bottom row, width, height) is the whole DIB unless given.
    CEmfWriter& StretchDib(int x, int y, int w, int h, int dibW, int dibH, const std::vector<uint32_t>& topDown,
                           std::optional<std::array<int, 4>> source = std::nullopt)
    {
        const std::array<int, 4> src = source.value_or(std::array<int, 4>{0, 0, dibW, dibH});
        const int stride = (dibW * 3 + 3) & ~3;
        std::vector<uint8_t> bits(size_t(stride) * dibH, 0);
        for (int row = 0; row < dibH; ++row)
            for (int col = 0; col < dibW; ++col) {
                const uint32_t c = topDown[size_t(row) * dibW + col];
                uint8_t* d = &bits[size_t(dibH - 1 - row) * stride + size_t(col) * 3];
                d[0] = uint8_t(c >> 16);
                d[1] = uint8_t(c >> 8);
                d[2] = uint8_t(c);
            }
        const uint32_t offBmi = 80, cbBmi = 40, offBits = offBmi + cbBmi;
        std::vector<uint32_t> words = {0, 0, 0, 0, I(x), I(y), I(src[0]), I(src[1]), I(src[2]), I(src[3]), offBmi, cbBmi, offBits,
                                       uint32_t(bits.size()), 0, 0x00CC0020, I(w), I(h),
                                   // BITMAPINFOHEADER
                                       40, I(dibW), I(dibH), 1 | (24u << 16), 0, uint32_t(bits.size()), 0, 0, 0, 0};
        std::vector<uint8_t> bytes;
        for (uint32_t v : words)
            for (int k = 0; k < 4; ++k)
                bytes.push_back(uint8_t(v >> (8 * k)));
        bytes.insert(bytes.end(), bits.begin(), bits.end());
        return Raw(81, bytes);
    }

    std::vector<uint8_t> Bytes(bool withEnd = true)
    {
        std::vector<uint8_t> out = m_bytes;
        if (withEnd) {
            const uint32_t eof[5] = {14, 20, 0, 16, 20};
            for (uint32_t v : eof)
                for (int k = 0; k < 4; ++k)
                    out.push_back(uint8_t(v >> (8 * k)));
        }
        auto put = [&](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k)
                out[at + k] = uint8_t(v >> (8 * k));
        };
        put(48, uint32_t(out.size()));
        put(52, m_records + (withEnd ? 1 : 0));
        put(56, 16);   // handles
        return out;
    }

private:
    void Put(uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            m_bytes.push_back(uint8_t(v >> (8 * k)));
    }
    std::vector<uint8_t> m_bytes;
    uint32_t m_records = 0;
};

} // namespace qlx::test
