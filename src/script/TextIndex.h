#pragma once
// An open-addressing hash index from a text to a record that holds that text: one probe in the
// common case, no allocation per look-up, and records are never moved by it.

#include "script/EvaluatorText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qlx {

// KeyOf(record) gives the record's key as a string_view.
template <class Record, class KeyOf>
class CTextIndex {
public:
    Record* Find(std::string_view key) const { return Find(key, HashText(key)); }
    Record* Find(std::string_view key, uint64_t hash) const
    {
        if (m_entries.empty())
            return nullptr;
        const size_t mask = m_entries.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const SEntry& entry = m_entries[i];
            if (!entry.record)
                return nullptr;
            if (entry.hash == hash && KeyOf()(*entry.record) == key)
                return entry.record;
        }
    }
    // The record's key must not be in the index yet.
    void Insert(Record* record) { Insert(record, HashText(KeyOf()(*record))); }
    void Insert(Record* record, uint64_t hash)
    {
        if ((m_count + 1) * 2 > m_entries.size())
            Grow();
        Place(record, hash);
        ++m_count;
    }
    void Clear()
    {
        m_entries.clear();
        m_count = 0;
    }
    size_t Size() const { return m_count; }

private:
    struct SEntry {
        uint64_t hash = 0;
        Record* record = nullptr;
    };
    void Place(Record* record, uint64_t hash)
    {
        const size_t mask = m_entries.size() - 1;
        size_t i = size_t(hash) & mask;
        while (m_entries[i].record)
            i = (i + 1) & mask;
        m_entries[i] = {hash, record};
    }
    void Grow()
    {
        std::vector<SEntry> old;
        old.swap(m_entries);
        m_entries.resize(old.empty() ? 16 : old.size() * 2);
        for (const SEntry& entry : old)
            if (entry.record)
                Place(entry.record, entry.hash);
    }

    std::vector<SEntry> m_entries;   // size a power of two, at most half full
    size_t m_count = 0;
};

} // namespace qlx
