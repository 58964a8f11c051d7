#pragma once
// The write direction of the archive encodings: little-endian primitives and length-prefixed
// strings appended to a byte buffer. The player never writes projects; the project tool and the
// test fixtures do.

#include "model/Geometry.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qlx {

class CArchiveWriter {
public:
    explicit CArchiveWriter(int32_t version = 30) : m_version(version) {}

    int32_t Version() const { return m_version; }

    void WriteInt(int32_t value) { WriteSize(uint32_t(value)); }
    void WriteSize(uint32_t value);
    void WriteFlag(bool value) { WriteInt(value ? 1 : 0); }
    void WriteByte(uint8_t value) { m_bytes.push_back(value); }
    void WriteByteFlag(bool value) { WriteByte(value ? 1 : 0); }
    void WriteReal(double value);
    void WriteColour(uint32_t value) { WriteSize(value); }
    void WriteRect(const CRect& rect);
    void WritePoint(const CPoint& point);
    // Narrow string with the shortest length prefix.
    void WriteString(std::string_view text);
    // Wide string (UTF-16 code units), as newer authoring tools may store them.
    void WriteWideString(std::u16string_view text);
    void WriteBytes(std::span<const uint8_t> bytes);

    std::vector<uint8_t>& Bytes() { return m_bytes; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void WriteLengthPrefix(uint64_t length);

    int32_t m_version;
    std::vector<uint8_t> m_bytes;
};

} // namespace qlx
