#pragma once
// The read-only archive over an in-memory project: primitive decoders and the project version.
// Reads never run past the data. The first failure is sticky: afterwards every read returns zero
// or empty and the cursor stays, so records can read field after field and test Failed() where it
// matters (before loops and allocations).

#include "model/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

struct CLoadOptions;

// The buffers one load makes for what it reads (packed layers, page and object pictures, packed
// blocks) share one budget: what the file's bytes could describe in the most expanding stored form
// (a JPEG stream, about 2048 output bytes to one), and never more than kMaxLoadExpansion. A few
// bytes that declare gigabytes, through many pictures or nested packed layers, run out of it
// before anything is allocated, instead of out of memory.
inline constexpr int64_t kMaxLoadExpansion = int64_t(1) << 30;
int64_t ExpansionBudgetFor(size_t inputBytes);

// What every reader of one load shares: the version, the shown messages and the options. A packed
// outer layer gets a reader of its own over the same context.
struct CReadContext {
    int32_t version = 30;
    std::vector<std::string> messages;
    bool failed = false;
    std::string failure;
    const CLoadOptions* options = nullptr;   // null: defaults
    // The end of the whole file being read, when known: a read that runs out of data there means
    // the file is cut short, rather than that a packed layer or a block inside it is damaged.
    const uint8_t* fileEnd = nullptr;
    bool ranOutAtFileEnd = false;
    // What the load's expanded buffers may still take (see ExpansionBudgetFor).
    int64_t expansionLeft = kMaxLoadExpansion;
    // A load that checks pictures without decoding them (CLoadOptions::buildPictures off) does
    // not know which JPEG streams decode, and only those take their frames from the budget: the
    // frames of the streams that pass their header are this unsure part of what is left. When
    // the budget would decide the load one way or the other depending on them, the load stops,
    // undecided.
    int64_t expansionUnsure = 0;
    bool undecided = false;
};

class CArchiveReader {
public:
    // A reader with a context of its own (tests, single blocks).
    explicit CArchiveReader(std::span<const uint8_t> data, int32_t version = 30);
    CArchiveReader(std::span<const uint8_t> data, CReadContext& context);
    CArchiveReader(const CArchiveReader&) = delete;
    CArchiveReader& operator=(const CArchiveReader&) = delete;

    // The reads of the fixed-size values that make up most of a project are inline: a project
    // holds tens of thousands of them.
    int32_t ReadInt() { return static_cast<int32_t>(ReadSize()); }
    uint32_t ReadSize()
    {
        if (!Need(4))
            return 0;
        const uint8_t* p = m_data.data() + m_pos;
        m_pos += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    bool ReadFlag() { return ReadInt() != 0; }
    uint8_t ReadByte()
    {
        if (!Need(1))
            return 0;
        return m_data[m_pos++];
    }
    bool ReadByteFlag();
    double ReadReal();
    uint32_t ReadColour();
    CRect ReadRect();
    std::string ReadString();
    // Copies up to n bytes; a read past the end stops at the end (the rest of dst is zeroed) and
    // the next primitive read fails. Returns the number of bytes copied.
    size_t ReadBytes(void* dst, size_t n);
    // The next n bytes (fewer at the end of the data) without copying; advances like ReadBytes.
    std::span<const uint8_t> Take(size_t n);

    int32_t Version() const { return m_context->version; }
    void SetVersion(int32_t version) { m_context->version = version; }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    size_t Remaining() const { return m_data.size() - m_pos; }
    size_t Position() const { return m_pos; }

    // The load must stop: the message (if any) is shown, and every later read yields nothing.
    void Fail(std::string_view message);
    // The end-of-data failure: the data holds less than a read or a count asks for.
    void RanOut();
    bool Failed() const { return m_context->failed; }
    // A message shown while reading goes on.
    void Report(std::string_view message);
    // Whether count items of at least minBytesEach bytes could still follow; fails with the
    // end-of-data message at once when they cannot.
    bool CheckCount(int64_t count, size_t minBytesEach);
    // Takes bytes from the load's expansion budget before a buffer of that size is made; when the
    // budget cannot hold them the load fails with the out-of-memory message.
    bool Reserve(uint64_t bytes);
    // The frame of a JPEG stream that was not decoded: what the budget would take if it decodes.
    void ReserveUnsure(int64_t bytes);
    int64_t ExpansionLeft() const { return m_context->expansionLeft; }

    CReadContext& Context() { return *m_context; }
    const CLoadOptions& Options() const;
    bool ApplyCorrections() const;

private:
    // Fails with the end-of-data message when fewer than n bytes are left.
    bool Need(size_t n) { return (!m_context->failed && Remaining() >= n) || NeedFails(); }
    // Need's answer when the archive has failed or the bytes are not there: false, and the
    // end-of-data failure unless another came first.
    bool NeedFails();
    void Undecided();   // stops a load that checks pictures only (see CReadContext)

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    CReadContext m_ownContext;
    CReadContext* m_context;
};

} // namespace qlx
