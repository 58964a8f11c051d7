/*
 * Checks that TruncateSaturating drops a double's fraction, holds values outside the 32-bit range,
 * infinities included, to its nearest end, and turns NaN into 0.
 */
#include "platform/Truncate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qlx {
namespace {

TEST(TruncateSaturating, TruncatesTowardZeroAndHoldsEverythingElseToTheRange)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct SCase {
        double value;
        int32_t expected;
    };
    // In C++ a plain cast of a value beyond the range, such as 3e9, is undefined, so these rows
    // fix what the function must give instead.
    const SCase cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483647.0, kMax},
        {2147483647.9, kMax},
        {-2147483648.0, kMin},
        {3e9, kMax},
        {-3e9, kMin},
        // A script reaches both: (0-1e300)*1e300 evaluates to minus infinity.
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(TruncateSaturating(c.value), c.expected) << c.value;
}

} // namespace
} // namespace qlx
