/*
 * Appends encoded values to the end of one growing buffer, so the order of calls is the layout of
 * the archive. The compound writers reduce to the primitives, and both string forms share one
 * length prefix.
 */
#include "writer/ArchiveWriter.h"

#include <cstring>

namespace qlx {

void CArchiveWriter::WriteSize(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
}

void CArchiveWriter::WriteReal(double value)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    m_bytes.insert(m_bytes.end(), bytes, bytes + 8);
}

void CArchiveWriter::WriteRect(const CRect& rect)
{
    WriteInt(rect.left);
    WriteInt(rect.top);
    WriteInt(rect.right);
    WriteInt(rect.bottom);
}

void CArchiveWriter::WritePoint(const CPoint& point)
{
    WriteInt(point.x);
    WriteInt(point.y);
}

// Lengths 5, 300 and 70000 give 05, FF 2C 01 and FF FF FF 70 11 01 00. 0xFFFE itself takes the
// long form, because its short form FF FE FF is the mark that opens a wide string.
void CArchiveWriter::WriteLengthPrefix(uint64_t length)
{
    if (length < 0xFF) {
        WriteByte(uint8_t(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteByte(uint8_t(length));
        WriteByte(uint8_t(length >> 8));
    } else {
        WriteByte(0xFF);
        WriteByte(0xFF);
        WriteByte(0xFF);
        WriteSize(uint32_t(length));
    }
}

void CArchiveWriter::WriteString(std::string_view text)
{
    WriteLengthPrefix(text.size());
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

// The length counts UTF-16 units, not bytes.
void CArchiveWriter::WriteWideString(std::u16string_view text)
{
    WriteByte(0xFF);
    WriteByte(0xFE);
    WriteByte(0xFF);
    WriteLengthPrefix(text.size());
    for (char16_t unit : text) {
        WriteByte(uint8_t(unit));
        WriteByte(uint8_t(unit >> 8));
    }
}

void CArchiveWriter::WriteBytes(std::span<const uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

} // namespace qlx
