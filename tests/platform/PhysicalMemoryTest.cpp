/*
 * Feeds texts in the form of Linux's /proc/meminfo to ParseMemInfo and checks the total and
 * available memory in bytes. A readable total is required; where the kernel gives no estimate, the
 * free memory takes its place.
 */
#include "platform/PhysicalMemory.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(PhysicalMemory, AvailableIsWhatTheKernelEstimatesNotWhatIsFree)
{
    constexpr uint64_t kKiB = 1024;
    // An empty memory means the text must be refused. Sizes are given in kB of 1024 bytes, so 2048
    // kB is 2097152.
    struct SCase {
        const char* what;
        const char* text;
        std::optional<SPhysicalMemory> memory;
    } cases[] = {
        {"a kernel that estimates",
         "MemTotal:       16318568 kB\nMemFree:         1203456 kB\nMemAvailable:    9876544 kB\nBuffers: 1 kB\n",
         SPhysicalMemory{16318568 * kKiB, 9876544 * kKiB}},
        {"an old kernel without the estimate", "MemTotal: 2048 kB\nMemFree: 512 kB\n",
         SPhysicalMemory{2048 * kKiB, 512 * kKiB}},
        {"names that only begin alike", "MemTotalX: 1 kB\nMemTotal: 4 kB\nMemAvailableX: 9 kB\nMemAvailable: 3 kB",
         SPhysicalMemory{4 * kKiB, 3 * kKiB}},
        {"no total", "MemFree: 512 kB\nMemAvailable: 600 kB\n", std::nullopt},
        {"a total without a number", "MemTotal: kB\nMemAvailable: 600 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SPhysicalMemory> memory = ParseMemInfo(c.text);
        // Ends the test on a mismatch, so the comparisons below never read an expected value that
        // is empty.
        ASSERT_EQ(memory.has_value(), c.memory.has_value());
        if (memory) {
            EXPECT_EQ(memory->totalBytes, c.memory->totalBytes);
            EXPECT_EQ(memory->availableBytes, c.memory->availableBytes);
        }
    }
}

} // namespace
} // namespace qlx
