#pragma once
// The one conversion of script numbers to 32-bit integers where a command or a drawing position
// needs one: truncated toward zero and saturating at the 32-bit range. Infinities saturate like
// any other value beyond the range; not-a-number gives 0.

#include <cstdint>
#include <limits>

namespace qlx {

inline int32_t TruncateSaturating(double value)
{
    if (value != value)
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace qlx
