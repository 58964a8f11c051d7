// Reading a GIF file: blocks, colour tables, extensions and the LZW image data.

#include "render/formats/GifDecoder.h"

#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace qlx {

namespace {

// Turns the bytes of a GIF file into 8-bit frames in one forward pass. Load walks the blocks
// through a bounds-checked cursor, keeps a graphic control until the next image uses it up, and
// gathers an image's sub-blocks into one buffer. DecodeLzw expands that buffer and hands strings
// of indices to CFrameSink, which puts them in the right rows and drops what is not stored. Frame
// size and storage must be settled before the sink is built, because it writes straight into the
// frame. Structural errors go through Fail, which empties the frame list.
constexpr int kMaxCodes = 4096;

// A cursor over the file that never reads past its end.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    // Cannot wrap below zero, because every read checks what is left before it moves m_pos.
    size_t Left() const { return m_size - m_pos; }
    bool Byte(uint8_t& out)
    {
        if (m_pos >= m_size)
            return false;
        out = m_data[m_pos++];
        return true;
    }
    // Two bytes, low byte first. When fewer are left, neither the output nor the position changes.
    bool Word(int& out)
    {
        if (Left() < 2)
            return false;
        out = LoadLE16(m_data + m_pos);
        m_pos += 2;
        return true;
    }
    // Returns a pointer into the caller's data, not a copy, so it is valid only as long as that
    // data. A short read gives null and leaves the position alone.
    const uint8_t* Take(size_t n)
    {
        if (Left() < n)
            return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool ReadColourTable(CReader& in, int entries, std::array<uint32_t, 256>& table)
{
    const uint8_t* p = in.Take(size_t(entries) * 3);
    if (!p)
        return false;
    // Blackening all 256 entries first lets any 8-bit index be looked up, even one beyond the
    // entries the file supplied.
    table.fill(0);
    for (int i = 0; i < entries; ++i)
        table[size_t(i)] = (uint32_t(p[3 * i]) << 16) | (uint32_t(p[3 * i + 1]) << 8) | p[3 * i + 2];
    return true;
}

// Appends sub-block data to `out` (when given) until the zero-length terminator.
bool ReadSubBlocks(CReader& in, std::vector<uint8_t>* out)
{
    // Only a zero length byte ends the chain with success. Bytes appended before a failure stay in
    // the output, so callers clear the buffer before reusing it.
    for (;;) {
        uint8_t length = 0;
        if (!in.Byte(length))
            return false;
        if (length == 0)
            return true;
        const uint8_t* p = in.Take(length);
        if (!p)
            return false;
        if (out)
            out->insert(out->end(), p, p + length);
    }
}

// Where decoded indices go: the frame's rows (bottom-up, padded), kept only up to the frame's
// stored width and height, which may be smaller than the size the file declares. Rows arrive in
// file order; interlaced files send them in the passes 0, 4, 2, 1 with steps 8, 8, 4, 2.
class CFrameSink {
public:
    // Both file sizes must be above zero, since Put divides by the width. The frame must already
    // have its stored size and its bits allocated.
    CFrameSink(SGifFrame& frame, int fileWidth, int fileHeight, bool interlaced)
        : m_frame(frame), m_fileWidth(size_t(fileWidth)), m_total(size_t(fileWidth) * size_t(fileHeight))
    {
        m_rows.resize(size_t(fileHeight));
        static constexpr int kPassStart[4] = {0, 4, 2, 1};
        static constexpr int kPassStep[4] = {8, 8, 4, 2};
        int pass = 0, row = 0;
        for (int i = 0; i < fileHeight; ++i) {
            // For an interlaced height of 5 the map becomes 0, 4, 2, 1, 3: row 0, then 8 is too
            // far so pass two starts at 4, pass three at 2, and pass four gives 1 and 3.
            m_rows[size_t(i)] = interlaced ? row : i;
            if (interlaced) {
                row += kPassStep[pass];
                // A loop rather than one test, because short pictures skip whole passes: at height
                // 2, starts 4 and 2 are both too far and row 1 follows row 0.
                while (row >= fileHeight && pass < 3) {
                    ++pass;
                    row = kPassStart[pass];
                }
            }
        }
    }

    size_t Left() const { return m_total - m_done; }

    // Splits the run at file row ends, since one LZW string may cross several rows. The caller
    // must not pass more than Left() bytes, or the row lookup would run past m_rows.
    void Put(const uint8_t* bytes, size_t n)
    {
        while (n > 0) {
            const size_t column = m_done % m_fileWidth;
            const size_t take = std::min(n, m_fileWidth - column);
            const int target = m_rows[m_done / m_fileWidth];
            const size_t width = size_t(m_frame.width);
            if (target < m_frame.height && column < width) {
                // The target counts from the top while storage is bottom-up, hence the flip: in a
                // frame 10 high, picture row 0 goes to stored row 9.
                uint8_t* row = m_frame.bits.data() + size_t(m_frame.height - 1 - target) * size_t(m_frame.Stride());
                std::memcpy(row + column, bytes, std::min(take, width - column));
            }
            bytes += take;
            n -= take;
            // Advances over pixels that were not stored too, so that the position stays in step
            // with the file's declared width.
            m_done += take;
        }
    }

private:
    SGifFrame& m_frame;
    size_t m_fileWidth;
    size_t m_total;
    size_t m_done = 0;
    std::vector<int> m_rows;   // file row -> picture row (0 = top)
};

// LZW decoding with the GIF rules. Output stops once the frame is full; false on a bad code or
// when the data ends before the frame is full.
bool DecodeLzw(const std::vector<uint8_t>& data, int minSize, CFrameSink& out)
{
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes), first(kMaxCodes);
    std::vector<uint16_t> length(kMaxCodes);
    std::array<uint8_t, kMaxCodes> string{};
    // With minSize 2 the literals are 0 to 3, clear is 4, end is 5, the first free code is 6 and
    // codes start 3 bits wide.
    const int clear = 1 << minSize, end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
        length[size_t(i)] = 1;
    }
    int size = minSize + 1, next = clear + 2, previous = -1;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    size_t pos = 0;
    while (out.Left() > 0) {
        while (bitCount < size) {
            if (pos >= data.size())
                return false;
            // Codes are packed lowest bit first. At most 11 bits are waiting when a byte is added,
            // so the buffer never holds more than 19.
            bitBuffer |= uint32_t(data[pos++]) << bitCount;
            bitCount += 8;
        }
        const int code = int(bitBuffer & ((1u << size) - 1));
        bitBuffer >>= size;
        bitCount -= size;
        if (code == clear) {
            size = minSize + 1;
            // The old entries are not wiped. Lowering next is enough, because codes above it are
            // refused until they have been defined again.
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return false;   // the frame is not full yet
        int entry = code;
        uint8_t head;
        if (code < next && (code < clear || previous >= 0)) {
            head = first[size_t(code)];
        } else if (code == next && previous >= 0) {
            // The code names the entry about to be made. With minSize 2, codes 1 then 6 arrive
            // while next is 6: entry 6 becomes string 1 plus its first index 1, so the output is
            // 1, 1, 1.
            head = first[size_t(previous)];
            entry = -1;   // previous string plus its own first byte
        } else {
            return false;
        }
        // The first code after a clear has no predecessor and adds nothing. Once all 4096 codes
        // are taken the table stays as it is, and decoding goes on with it until a clear.
        if (previous >= 0 && next < kMaxCodes) {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = head;
            first[size_t(next)] = first[size_t(previous)];
            length[size_t(next)] = uint16_t(length[size_t(previous)] + 1);
            if (entry < 0)
                entry = next;
            ++next;
            // The width grows as soon as the next free code no longer fits: after entry 7 is
            // stored next is 8, so the following code is read with 4 bits. It stops at 12.
            if (next == (1 << size) && size < 12)
                ++size;
        } else if (entry < 0) {
            return false;
        }
        // The string is built back to front, then handed on without what lies beyond the frame.
        const size_t len = length[size_t(entry)];
        // Each entry is one longer than an earlier one. Even with minSize 2, a chain through all
        // 4090 added codes gives 4091 bytes, which fits the string buffer.
        int c = entry;
        for (size_t i = len; i-- > 0;) {
            string[i] = suffix[size_t(c)];
            c = prefix[size_t(c)];
        }
        out.Put(string.data(), std::min(len, out.Left()));
        previous = code;
    }
    return true;
}

} // namespace

// Drops frames already decoded, so a failed load never leaves a partial animation. It returns
// false so that callers can return its result directly.
bool CGifDecoder::Fail(const char* why)
{
    m_frames.clear();
    m_error = why;
    return false;
}

TColor CGifDecoder::BackgroundColour() const
{
    if (!m_hasGlobalTable)
        return 0;
    // The index is a byte and the table has 256 entries, so no range check is needed.
    return Pixel32ToColor((*m_globalTable)[m_backgroundIndex]);
}

int CGifDecoder::FramePeriodMs(int index, int speedPercent) const
{
    if (index < 0 || index >= FrameCount())
        return 0;
    const int d = m_frames[size_t(index)].delay == 0 ? 1 : m_frames[size_t(index)].delay;
    // The percentage scales the period, not the rate: a delay of 5 at 200 percent gives 100 ms,
    // and at 100 percent 50 ms. Fractions are cut off.
    return int(speedPercent * 0.01 * d * 10);
}

bool CGifDecoder::Load(const uint8_t* data, size_t size)
{
    m_frames.clear();
    m_error.clear();
    m_loopCount.reset();
    m_hasGlobalTable = false;
    // Without a global table, frames without their own are black.
    m_globalTable = std::make_shared<std::array<uint32_t, 256>>();
    // The saved background belongs to the animation loaded before and must not be restored under
    // the new one.
    ResetDrawing();
    // Null data is read as an empty file, which then fails at the signature.
    CReader in(data, data ? size : 0);

    const uint8_t* signature = in.Take(6);
    if (!signature || (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return Fail("not a GIF file");
    uint8_t packed = 0, aspect = 0;
    if (!in.Word(m_screenWidth) || !in.Word(m_screenHeight) || !in.Byte(packed) || !in.Byte(m_backgroundIndex) ||
        !in.Byte(aspect))
        return Fail("short logical screen descriptor");
    m_hasGlobalTable = (packed & 0x80) != 0;
    // The low three bits give the table size: a value of 1 means 4 entries, 12 bytes, and 7 means
    // 256. The table is filled before any frame shares it.
    if (m_hasGlobalTable && !ReadColourTable(in, 2 << (packed & 7), *m_globalTable))
        return Fail("short global colour table");

    // A graphic control comes before the image it describes, so its bytes wait here. A second one
    // before the image replaces the first.
    bool haveControl = false;
    std::array<uint8_t, 4> control{};
    std::vector<uint8_t> blocks;
    size_t storedBytes = 0;
    // A file that stops between blocks without the closing semicolon still loads, with the frames
    // read so far.
    while (!in.AtEnd()) {
        uint8_t introducer = 0;
        in.Byte(introducer);
        if (introducer == ';')
            break;
        if (introducer == '!') {
            uint8_t label = 0, length = 0;
            if (!in.Byte(label))
                return Fail("short extension");
            // These two labels start with a block whose content matters, so it is taken whole
            // before the remaining sub-blocks. Other extensions are skipped from their first
            // length byte.
            if (label == 0xF9 || label == 0xFF) {
                if (!in.Byte(length))
                    return Fail("short extension");
                const uint8_t* body = in.Take(length);
                if (!body)
                    return Fail("short extension");
                if (label == 0xF9 && length >= 4) {
                    std::memcpy(control.data(), body, 4);
                    haveControl = true;
                }
                const bool looping = label == 0xFF && length == 11 &&
                                     (std::memcmp(body, "NETSCAPE2.0", 11) == 0 ||
                                      std::memcmp(body, "ANIMEXTS1.0", 11) == 0);
                if (looping) {
                    blocks.clear();
                    if (!ReadSubBlocks(in, &blocks))
                        return Fail("short extension");
                    // Sub-block id 1 is followed by the count, low byte first: bytes 1, 5, 0 give
                    // 5.
                    if (blocks.size() >= 3 && blocks[0] == 1)
                        m_loopCount = LoadLE16(&blocks[1]);
                    continue;
                }
                if (length == 0)
                    continue;   // that zero length was the terminator
            }
            if (!ReadSubBlocks(in, nullptr))
                return Fail("short extension");
            continue;
        }
        if (introducer != ',')
            return Fail("unknown block");

        SGifFrame frame;
        uint8_t flags = 0, minSize = 0;
        if (!in.Word(frame.left) || !in.Word(frame.top) || !in.Word(frame.width) || !in.Word(frame.height) ||
            !in.Byte(flags))
            return Fail("short image descriptor");
        frame.interlaced = (flags & 0x40) != 0;
        if (flags & 0x80) {
            auto local = std::make_shared<std::array<uint32_t, 256>>();
            if (!ReadColourTable(in, 2 << (flags & 7), *local))
                return Fail("short local colour table");
            frame.palette = std::move(local);
        } else {
            frame.palette = m_globalTable;
        }
        if (!in.Byte(minSize))
            return Fail("short image data");
        // The upper limit keeps literals within a byte and leaves room in the code tables.
        if (minSize < 2 || minSize > 8)
            return Fail("bad LZW code size");
        blocks.clear();
        if (!ReadSubBlocks(in, &blocks))
            return Fail("short image data");
        if (haveControl) {
            frame.hasControl = true;
            frame.control = control;
            frame.transparent = (control[0] & 1) != 0;
            // The bits stay where they are in the byte, to match EGifDisposal: packed 0x09 gives
            // transparent and kGifDisposalBackground (8).
            frame.disposal = control[0] & 0x1C;
            frame.delay = LoadLE16(&control[1]);
            frame.transparentIndex = control[3];
            // The control applies to one image only; an image without its own keeps the frame
            // defaults.
            haveControl = false;
        }
        // Only what a page can show is kept: columns and rows beyond the bounds are decoded (the
        // rows that follow depend on them) but not stored, and a file cannot make the frames
        // together take more than the budget.
        const int fileWidth = frame.width, fileHeight = frame.height;
        frame.width = std::min(fileWidth, kMaxGifFrameSide);
        // A frame 8192 wide may keep 16777216 / 8192 = 2048 rows. The lower bound of 1 avoids
        // dividing by zero for an empty width.
        frame.height = std::min({fileHeight, kMaxGifFrameSide,
                                 int(kMaxGifFramePixels / size_t(std::max(1, frame.width)))});
        const size_t stored = size_t(frame.Stride()) * size_t(frame.height);
        // Subtracting from the limit cannot wrap, as storedBytes never exceeds it, whereas adding
        // first could.
        if (stored > kMaxGifBytes - storedBytes)
            break;   // the frames so far are kept
        storedBytes += stored;
        frame.bits.assign(stored, 0);
        if (fileWidth > 0 && fileHeight > 0) {
            CFrameSink sink(frame, fileWidth, fileHeight, frame.interlaced);
            if (!DecodeLzw(blocks, minSize, sink))
                return Fail("bad image data");
        }
        m_frames.push_back(std::move(frame));
    }
    // A still picture keeps its zero delay. In an animation zero becomes 10, which is 100 ms at
    // 100 percent.
    if (m_frames.size() > 1) {
        for (SGifFrame& frame : m_frames)
            if (frame.delay == 0)
                frame.delay = 10;
    }
    return true;
}

} // namespace qlx
