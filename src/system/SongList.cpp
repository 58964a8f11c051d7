#include "system/SongList.h"

#include "script/SystemVariables.h"

namespace qlx {

std::string CSongList::Item(int64_t n) const
{
    if (n < 1 || n > int64_t(m_items.size()))
        return {};
    return m_items[size_t(n - 1)];
}

void CSongList::Publish(CSystemVariables& variables) const
{
    variables.PublishNumber("CBK_CurItemList", m_current);
    variables.PublishNumber("CBK_NumInList", double(m_items.size()));
    variables.PublishText("CBK_TotalList", "");
    // The total time is never known here, and an object showing it shows nothing.
    variables.PublishNumber("CBK_TotalListSec", 0, "");
}

} // namespace qlx
