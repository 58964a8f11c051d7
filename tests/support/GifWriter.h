/*
 * Builds a GIF byte stream in memory from plain structs, so a test can state the pixels and flags
 * it wants and get a file for a decoder. WriteGif runs through the stream in file order: screen
 * header, global table, extensions, then the frames and the trailer. For a frame, the index rows
 * are put in interlace order if asked, compressed by LzwEncode through the bit writer, and cut
 * into length-prefixed sub-blocks. Field values go out as given, without checks, so a test can
 * also describe odd or inconsistent images.
 */
#pragma once
// Writes GIF files for the tests and the fuzz seeds: colour tables, graphic control, looping and
// comment extensions, interlacing, and a real LZW encoder (so frames exercise code-size growth,
// full tables and clear codes).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qlx::test {

// One image of the file. The delay, disposal and transparency fields reach the stream only when
// control is set.
struct STestGifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> indices;          // width x height, rows top to bottom
    std::vector<uint32_t> localTable;      // 0xRRGGBB entries; empty: none
    bool interlaced = false;
    bool control = false;
    int delay = 0;
    int disposal = 0;                      // 0, 4, 8 or 12 (the masked packed bits)
    bool transparent = false;
    int transparentIndex = 0;
    // Index values must stay below 1 << minCodeSize, because the codes from there on are the clear
    // code, the end code and the table entries. The default 2 allows indices 0 to 3.
    int minCodeSize = 2;
};

struct STestGif {
    int width = 1, height = 1;
    std::vector<uint32_t> globalTable;     // 0xRRGGBB entries; empty: none
    int backgroundIndex = 0;
    // Without a value no looping extension is written; 0 is a real value and asks for endless
    // looping.
    std::optional<int> loop;
    bool comment = false;
    std::vector<STestGifFrame> frames;
};

// Packs codes of varying width into bytes, lowest bit first, as GIF's LZW data requires.
class CBitWriter {
public:
    void Put(int code, int size)
    {
        // The code must fit in size bits, or its upper bits would mix with the next code. Fewer
        // than 8 bits wait here between calls, so a 12-bit code needs at most 19 of the 32.
        m_buffer |= uint32_t(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            bytes.push_back(uint8_t(m_buffer));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    void Flush()
    {
        // The last partial byte goes out with zero bits on top. Codes 4, 1 and 5 at 3 bits make
        // 0x14C: Put writes 4C and this writes 01.
        if (m_count > 0)
            bytes.push_back(uint8_t(m_buffer));
        m_buffer = 0;
        m_count = 0;
    }
    std::vector<uint8_t> bytes;

private:
    uint32_t m_buffer = 0;
    int m_count = 0;
};

inline std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& indices, int minSize)
{
    const int clear = 1 << minSize, end = clear + 1;
    CBitWriter out;
    std::map<uint32_t, int> table;
    int next = clear + 2, size = minSize + 1;
    // The stream opens with a clear code, so the decoder starts from an empty table. Empty input
    // gives just the clear and end codes.
    out.Put(clear, size);
    int prefix = -1, sinceClear = 0;
    for (uint8_t b : indices) {
        if (prefix < 0) {
            prefix = b;
            continue;
        }
        // A prefix code stays below 4096, so shifting it by 8 leaves room for the index byte and
        // gives each pair its own key.
        const uint32_t key = (uint32_t(prefix) << 8) | b;
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.Put(prefix, size);
        ++sinceClear;
        table[key] = next++;
        // The decoder's table lags one entry behind, so the width grows one entry after the codes
        // fill it. With minSize 2, entry 7 makes next 8 and the codes stay at 3 bits; entry 8
        // makes next 9 and they become 4 bits.
        if (next > (1 << size) && size < 12)
            ++size;
        // Entry 4095 is the last a 12-bit code can name. The clear code still goes out at the old
        // width, before the width is reset.
        if (next == 4096) {
            out.Put(clear, size);
            table.clear();
            next = clear + 2;
            size = minSize + 1;
            sinceClear = 0;
        }
        prefix = b;
    }
    if (prefix >= 0) {
        out.Put(prefix, size);
        // The decoder adds its entry for this last code (unless it follows a clear) and may widen
        // its codes before it reads the end code.
        if (++sinceClear >= 2 && next == (1 << size) && size < 12)
            ++size;
    }
    out.Put(end, size);
    out.Flush();
    return out.bytes;
}

inline void PutWord(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Entries padded to a power of two; returns the size bits of the packed field.
inline int PutTable(std::vector<uint8_t>& out, const std::vector<uint32_t>& table)
{
    int bits = 0;
    // The stored size means 2 << bits entries: 5 colours give bits 2, hence 8 entries and 24
    // bytes. The 3-bit field ends at 7, which is 256 colours.
    while ((2 << bits) < int(table.size()))
        ++bits;
    for (int i = 0; i < (2 << bits); ++i) {
        const uint32_t c = i < int(table.size()) ? table[size_t(i)] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
    return bits;
}

inline void PutSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data)
{
    // A length byte can count to 255, and a zero length ends the chain: 300 bytes become blocks of
    // 255 and 45, then 0.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
}

// Rows in the order of the interlace passes.
inline std::vector<uint8_t> Interlace(const std::vector<uint8_t>& indices, int width, int height)
{
    std::vector<uint8_t> out;
    // For a height of 10 the passes take rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            out.insert(out.end(), indices.begin() + long(y) * width, indices.begin() + long(y + 1) * width);
    return out;
}

inline std::vector<uint8_t> WriteGif(const STestGif& gif)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, gif.width);
    PutWord(out, gif.height);
    std::vector<uint8_t> table;
    // The table is built aside first, because its size bits belong in the packed byte that
    // precedes it.
    const int bits = gif.globalTable.empty() ? 0 : PutTable(table, gif.globalTable);
    out.push_back(uint8_t(gif.globalTable.empty() ? 0 : 0x80 | bits));
    out.push_back(uint8_t(gif.backgroundIndex));
    out.push_back(0);
    out.insert(out.end(), table.begin(), table.end());
    if (gif.loop) {
        out.insert(out.end(), {0x21, 0xFF, 11});
        const std::string app = "NETSCAPE2.0";
        out.insert(out.end(), app.begin(), app.end());
        out.insert(out.end(), {3, 1, uint8_t(*gif.loop), uint8_t(*gif.loop >> 8), 0});
    }
    if (gif.comment) {
        out.insert(out.end(), {0x21, 0xFE});
        PutSubBlocks(out, std::vector<uint8_t>(300, 'c'));
    }
    for (const STestGifFrame& f : gif.frames) {
        if (f.control) {
            // disposal is already shifted to its place in the packed byte, so 8 means method 2;
            // bit 0 is the transparency flag.
            out.insert(out.end(), {0x21, 0xF9, 4, uint8_t(f.disposal | (f.transparent ? 1 : 0))});
            PutWord(out, f.delay);
            out.push_back(uint8_t(f.transparentIndex));
            out.push_back(0);
        }
        out.push_back(',');
        PutWord(out, f.left);
        PutWord(out, f.top);
        PutWord(out, f.width);
        PutWord(out, f.height);
        std::vector<uint8_t> local;
        const int localBits = f.localTable.empty() ? 0 : PutTable(local, f.localTable);
        out.push_back(uint8_t((f.localTable.empty() ? 0 : 0x80 | localBits) | (f.interlaced ? 0x40 : 0)));
        out.insert(out.end(), local.begin(), local.end());
        out.push_back(uint8_t(f.minCodeSize));
        // Reordering comes before compression, since the LZW data must follow the order in which
        // rows are stored.
        const std::vector<uint8_t> rows = f.interlaced ? Interlace(f.indices, f.width, f.height) : f.indices;
        PutSubBlocks(out, LzwEncode(rows, f.minCodeSize));
    }
    out.push_back(';');
    return out;
}

} // namespace qlx::test
