#pragma once
// Writes small Flash movies for the tests, the benchmark and the fuzz seeds: the header (plain or
// zlib-compressed) with any frame rectangle and field width, and a few tags: the background
// colour, DoAction with a GetURL ("FSCommand:qlx" reaches the player's scripts) and ShowFrame.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::test {

class CSwfWriter {
public:
    int version = 6;
    // The frame rectangle in twips, written with this many bits a field (0: the fewest that hold
    // the values).
    int32_t xMin = 0, xMax = 320 * 20, yMin = 0, yMax = 240 * 20;
    int fieldBits = 0;
    uint16_t frameRate = 12 << 8;
    uint16_t frameCount = 1;

    CSwfWriter& Background(uint32_t rgb)
    {
        return Tag(9, {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
    // A frame script of one getURL(url, target); "FSCommand:qlx" with a script text as target is
    // the movie's way of running player scripts.
    CSwfWriter& GetUrl(std::string_view url, std::string_view target)
    {
        std::vector<uint8_t> action;
        action.push_back(0x83);
        const size_t length = url.size() + target.size() + 2;
        action.push_back(uint8_t(length));
        action.push_back(uint8_t(length >> 8));
        action.insert(action.end(), url.begin(), url.end());
        action.push_back(0);
        action.insert(action.end(), target.begin(), target.end());
        action.push_back(0);
        action.push_back(0);   // end of the action list
        return Tag(12, action);
    }
    // A frame script that stops the timeline (so a movie plays its frames once).
    CSwfWriter& Stop() { return Tag(12, {0x07, 0x00}); }
    CSwfWriter& ShowFrame() { return Tag(1, {}); }
    CSwfWriter& Tag(int code, const std::vector<uint8_t>& body)
    {
        if (body.size() < 0x3F) {
            Put16(uint16_t(code << 6 | int(body.size())));
        } else {
            Put16(uint16_t(code << 6 | 0x3F));
            Put32(uint32_t(body.size()));
        }
        m_tags.insert(m_tags.end(), body.begin(), body.end());
        return *this;
    }

    // The movie file; a compressed one holds the announced length of the uncompressed movie.
    std::vector<uint8_t> Build(bool compressed = false) const
    {
        std::vector<uint8_t> rest = Rectangle();
        rest.push_back(uint8_t(frameRate));
        rest.push_back(uint8_t(frameRate >> 8));
        rest.push_back(uint8_t(frameCount));
        rest.push_back(uint8_t(frameCount >> 8));
        rest.insert(rest.end(), m_tags.begin(), m_tags.end());
        rest.push_back(0);   // End tag
        rest.push_back(0);
        std::vector<uint8_t> file = {uint8_t(compressed ? 'C' : 'F'), 'W', 'S', uint8_t(version)};
        const uint32_t length = uint32_t(8 + rest.size());
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(length >> (8 * i)));
        if (compressed)
            rest = Deflate(rest);
        file.insert(file.end(), rest.begin(), rest.end());
        return file;
    }

    static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes)
    {
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<uint8_t> packed(size);
        compress(packed.data(), &size, bytes.data(), uLong(bytes.size()));
        packed.resize(size);
        return packed;
    }

private:
    std::vector<uint8_t> Rectangle() const
    {
        int bits = fieldBits;
        if (bits == 0) {
            bits = 1;
            for (int32_t v : {xMin, xMax, yMin, yMax})
                while (bits < 31 && (v < -(int64_t(1) << (bits - 1)) || v >= (int64_t(1) << (bits - 1))))
                    ++bits;
        }
        std::vector<uint8_t> out;
        uint32_t buffer = 0;
        int count = 0;
        auto put = [&](uint32_t value, int width) {
            for (int i = width - 1; i >= 0; --i) {
                buffer = buffer << 1 | ((value >> i) & 1u);
                if (++count == 8) {
                    out.push_back(uint8_t(buffer));
                    buffer = 0;
                    count = 0;
                }
            }
        };
        put(uint32_t(bits), 5);
        for (int32_t v : {xMin, xMax, yMin, yMax})
            put(uint32_t(v), bits);
        if (count > 0)
            out.push_back(uint8_t(buffer << (8 - count)));
        return out;
    }
    void Put16(uint16_t v)
    {
        m_tags.push_back(uint8_t(v));
        m_tags.push_back(uint8_t(v >> 8));
    }
    void Put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_tags.push_back(uint8_t(v >> (8 * i)));
    }

    std::vector<uint8_t> m_tags;
};

} // namespace qlx::test
