/*
 * Decodes integers, reals, strings and byte runs from a memory span, with one cursor per reader,
 * while the failure, the messages and the expansion budget sit in a context that several readers
 * may share. Fixed-size reads pass through Need, which turns a shortage into the end-of-data
 * failure; Take and ReadBytes hand out what is left instead. Since the failure is in the context,
 * one reader's failure also stops the others over it.
 */
#include "model/ArchiveReader.h"

#include "model/Project.h"

#include <algorithm>
#include <cstring>

namespace qlx {

namespace {

const CLoadOptions& DefaultOptions()
{
    static const CLoadOptions options;
    return options;
}

} // namespace

int64_t ExpansionBudgetFor(size_t inputBytes)
{
    constexpr int64_t kMostExpansion = 2048, kSlack = 64 * 1024;
    if (inputBytes >= size_t(kMaxLoadExpansion))
        return kMaxLoadExpansion;
    // The early return keeps inputBytes below 2^30, so the product fits 64 bits. An input of 100
    // bytes gets 100 * 2048 + 65536 = 270336.
    return std::min(kMaxLoadExpansion, int64_t(inputBytes) * kMostExpansion + kSlack);
}

CArchiveReader::CArchiveReader(std::span<const uint8_t> data, int32_t version)
    : m_data(data), m_context(&m_ownContext)
{
    m_ownContext.version = version;
    m_ownContext.expansionLeft = ExpansionBudgetFor(data.size());
}

// The shared budget is left as it stands: a fresh one per reader would let nested layers escape
// the limit.
CArchiveReader::CArchiveReader(std::span<const uint8_t> data, CReadContext& context)
    : m_data(data), m_context(&context)
{
}

const CLoadOptions& CArchiveReader::Options() const
{
    return m_context->options ? *m_context->options : DefaultOptions();
}

bool CArchiveReader::ApplyCorrections() const
{
    return Options().applyCorrections;
}

void CArchiveReader::Fail(std::string_view message)
{
    if (m_context->failed)
        return;
    m_context->failed = true;
    m_context->failure = std::string(message);
    if (!message.empty())
        m_context->messages.emplace_back(message);
}

void CArchiveReader::Report(std::string_view message)
{
    if (!m_context->failed)
        m_context->messages.emplace_back(message);
}

bool CArchiveReader::NeedFails()
{
    if (!m_context->failed)
        RanOut();
    return false;
}

void CArchiveReader::RanOut()
{
    // This must run before Fail, which sets failed and would make the test false. Only a reader
    // whose span ends at fileEnd sets the flag, so a shortage in a separately unpacked layer does
    // not count as a cut file.
    if (!m_context->failed && m_context->fileEnd && m_data.data() + m_data.size() == m_context->fileEnd)
        m_context->ranOutAtFileEnd = true;
    Fail(kMsgEndOfData);
}

bool CArchiveReader::CheckCount(int64_t count, size_t minBytesEach)
{
    if (m_context->failed)
        return false;
    if (count <= 0)
        return true;
    // Division keeps a huge count from overflowing the product.
    if (minBytesEach > 0 && static_cast<uint64_t>(count) > Remaining() / minBytesEach) {
        RanOut();
        return false;
    }
    return true;
}

bool CArchiveReader::Reserve(uint64_t bytes)
{
    if (m_context->failed)
        return false;
    if (bytes > uint64_t(m_context->expansionLeft)) {
        Fail(kMsgOutOfMemory);
        return false;
    }
    // With 100 bytes left, 30 of them unsure, a request for 70 is granted, 80 stops as undecided
    // and 120 fails as out of memory. Granting only from the sure part keeps expansionUnsure from
    // exceeding expansionLeft.
    if (bytes > uint64_t(m_context->expansionLeft - m_context->expansionUnsure)) {
        Undecided();
        return false;
    }
    m_context->expansionLeft -= int64_t(bytes);
    return true;
}

void CArchiveReader::ReserveUnsure(int64_t bytes)
{
    if (m_context->failed || bytes > m_context->expansionLeft)
        return;   // a frame beyond the budget is refused whichever streams decode
    if (bytes > m_context->expansionLeft - m_context->expansionUnsure) {
        Undecided();
        return;
    }
    m_context->expansionUnsure += bytes;
}

void CArchiveReader::Undecided()
{
    // Set directly rather than through Fail, so the text lands in failure but not among the shown
    // messages.
    m_context->failed = true;
    m_context->undecided = true;
    m_context->failure = "whether the project loads depends on pictures that were not decoded";
}

bool CArchiveReader::ReadByteFlag()
{
    return ReadByte() != 0;
}

double CArchiveReader::ReadReal()
{
    if (!Need(8))
        return 0.0;
    double value;
    std::memcpy(&value, m_data.data() + m_pos, 8);
    m_pos += 8;
    return value;
}

uint32_t CArchiveReader::ReadColour()
{
    return ReadSize();
}

CRect CArchiveReader::ReadRect()
{
    CRect r;
    r.left = ReadInt();
    r.top = ReadInt();
    r.right = ReadInt();
    r.bottom = ReadInt();
    return r;
}

// The length prefix grows with the value: 03 means 3 characters, FF 2C 01 means 300, and FF FF FF
// is followed by a four-byte count. FF FE FF marks 16-bit units and is followed by a new prefix
// that counts units, not bytes.
std::string CArchiveReader::ReadString()
{
    bool wide = false;
    uint64_t length = 0;
    // A wide marker is followed by a complete prefix again; two markers in a row are no string.
    for (int prefix = 0; prefix < 2; ++prefix) {
        uint8_t l = ReadByte();
        if (Failed())
            return {};
        if (l < 0xFF) {
            length = l;
            break;
        }
        if (!Need(2))
            return {};
        uint16_t w = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        if (w == 0xFFFE) {
            if (wide) {
                Fail(kMsgEndOfData);
                return {};
            }
            wide = true;
            continue;
        }
        length = w == 0xFFFF ? ReadSize() : w;
        break;
    }
    if (Failed())
        return {};
    // The length fits 32 bits, so doubling it cannot overflow. Need then checks it against the
    // data left before the string is allocated.
    const uint64_t bytes = wide ? length * 2 : length;
    if (!Need(bytes))
        return {};
    const uint8_t* p = m_data.data() + m_pos;
    m_pos += bytes;
    if (!wide)
        return std::string(reinterpret_cast<const char*>(p), length);
    std::u16string units(length, u'\0');
    for (uint64_t i = 0; i < length; ++i)
        units[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    const CLoadOptions& options = Options();
    return options.wideToAnsi ? options.wideToAnsi(units) : WideToWindows1252(units);
}

size_t CArchiveReader::ReadBytes(void* dst, size_t n)
{
    std::span<const uint8_t> part = Take(n);
    if (!part.empty())
        std::memcpy(dst, part.data(), part.size());
    if (part.size() < n)
        std::memset(static_cast<uint8_t*>(dst) + part.size(), 0, n - part.size());
    return part.size();
}

std::span<const uint8_t> CArchiveReader::Take(size_t n)
{
    if (Failed())
        return {};
    const size_t count = n < Remaining() ? n : Remaining();
    std::span<const uint8_t> part = m_data.subspan(m_pos, count);
    m_pos += count;
    return part;
}

} // namespace qlx
