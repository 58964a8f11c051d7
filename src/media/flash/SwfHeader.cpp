#include "media/flash/SwfHeader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace qlx {

namespace {

constexpr size_t kFixedHeaderSize = 8;   // signature, version, file length
// The rectangle takes at most 5 + 4 * 31 bits (17 bytes); frame rate and count follow.
constexpr size_t kRestNeeded = 17 + 4;

// Reads fields most significant bit first, as the rectangle stores them.
class CBitReader {
public:
    explicit CBitReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<uint32_t> Bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const size_t byte = m_bit / 8;
            if (byte >= m_bytes.size())
                return std::nullopt;
            value = (value << 1) | ((m_bytes[byte] >> (7 - m_bit % 8)) & 1u);
            ++m_bit;
        }
        return value;
    }
    std::optional<int32_t> SignedBits(int count)
    {
        std::optional<uint32_t> raw = Bits(count);
        if (!raw || count == 0)
            return raw ? std::optional<int32_t>(0) : std::nullopt;
        const uint32_t sign = 1u << (count - 1);
        return int32_t(int64_t(*raw ^ sign) - int64_t(sign));
    }
    // The byte after the last bit read.
    size_t NextByte() const { return (m_bit + 7) / 8; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_bit = 0;
};

// Inflates the whole body, keeping only its first bytes. Fails when the stream is damaged, ends
// early, or gives more than `limit` bytes.
std::optional<std::vector<uint8_t>> InflateHead(std::span<const uint8_t> body, uint64_t limit, size_t keep)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> head;
    std::array<uint8_t, 64 * 1024> scratch;
    uint64_t total = 0;
    int status = Z_OK;
    // zlib counts input in 32-bit units: feed large bodies in pieces.
    size_t offset = 0;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && offset < body.size()) {
            const size_t piece = std::min<size_t>(body.size() - offset, 1u << 30);
            stream.next_in = const_cast<Bytef*>(body.data() + offset);
            stream.avail_in = uInt(piece);
            offset += piece;
        }
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = scratch.size() - stream.avail_out;
        total += produced;
        if (head.size() < keep)
            head.insert(head.end(), scratch.begin(), scratch.begin() + std::min(produced, keep - head.size()));
        if (total > limit)
            break;
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && offset >= body.size())
            break;   // the input ran out before the stream ended
        if (status == Z_BUF_ERROR)
            status = Z_OK;   // no progress this round only because the output was full
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || total > limit)
        return std::nullopt;
    return head;
}

} // namespace

std::optional<SSwfHeader> ReadSwfHeader(std::span<const uint8_t> file)
{
    if (file.size() < kFixedHeaderSize)
        return std::nullopt;
    if ((file[0] != 'F' && file[0] != 'C') || file[1] != 'W' || file[2] != 'S')
        return std::nullopt;
    SSwfHeader header;
    header.compressed = file[0] == 'C';
    header.version = file[3];
    header.fileLength = uint32_t(file[4]) | uint32_t(file[5]) << 8 | uint32_t(file[6]) << 16 | uint32_t(file[7]) << 24;

    std::vector<uint8_t> inflated;
    std::span<const uint8_t> rest = file.subspan(kFixedHeaderSize);
    if (header.compressed) {
        if (header.fileLength > kMaxSwfFileLength)
            return std::nullopt;
        std::optional<std::vector<uint8_t>> head = InflateHead(rest, header.fileLength, kRestNeeded);
        if (!head)
            return std::nullopt;
        inflated = std::move(*head);
        rest = inflated;
    }

    CBitReader bits(rest);
    const std::optional<uint32_t> fieldBits = bits.Bits(5);
    if (!fieldBits)
        return std::nullopt;
    const int n = int(*fieldBits);
    std::optional<int32_t> xMin = bits.SignedBits(n), xMax = bits.SignedBits(n);
    std::optional<int32_t> yMin = bits.SignedBits(n), yMax = bits.SignedBits(n);
    if (!xMin || !xMax || !yMin || !yMax)
        return std::nullopt;
    header.xMin = *xMin;
    header.xMax = *xMax;
    header.yMin = *yMin;
    header.yMax = *yMax;
    // Frame rate and count follow the rectangle; a file that stops before them still has its
    // frame, and no frames.
    const size_t at = bits.NextByte();
    if (at + 4 <= rest.size()) {
        header.frameRate = uint16_t(rest[at] | rest[at + 1] << 8);
        header.frameCount = uint16_t(rest[at + 2] | rest[at + 3] << 8);
    }
    return header;
}

} // namespace qlx
