#pragma once
// The machine's physical memory: all of it, and what programs can still have without the system
// swapping (free memory plus the caches it would give back), as the kernel estimates it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qlx {

struct SPhysicalMemory {
    uint64_t totalBytes = 0;
    uint64_t availableBytes = 0;
};

// The figures of a /proc/meminfo text: MemTotal and MemAvailable (kernels before 3.14 have no
// MemAvailable: MemFree then). Nothing when MemTotal or both others are missing.
std::optional<SPhysicalMemory> ParseMemInfo(std::string_view text);

// The figures of this machine now; zeros when they cannot be read.
SPhysicalMemory PhysicalMemory();

} // namespace qlx
