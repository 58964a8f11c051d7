#pragma once
// The player's one song list: the full paths SearchForFiles finds, read by scripts through
// "<List>" and the four song-list variables.

#include <cstdint>
#include <string>
#include <vector>

namespace qlx {

class CSystemVariables;

class CSongList {
public:
    void Clear() { m_items.clear(); }
    void Append(std::string path) { m_items.push_back(std::move(path)); }
    // Item n counted from 1; empty below 1 and past the end.
    std::string Item(int64_t n) const;
    int32_t Count() const { return int32_t(m_items.size()); }
    int32_t Current() const { return m_current; }
    void SetCurrent(int32_t current) { m_current = current; }
    // CBK_CurItemList, CBK_NumInList, CBK_TotalList (always empty) and CBK_TotalListSec (always 0),
    // and the objects that show them.
    void Publish(CSystemVariables& variables) const;

private:
    std::vector<std::string> m_items;
    int32_t m_current = 0;
};

} // namespace qlx
