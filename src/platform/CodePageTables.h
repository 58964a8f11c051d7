#pragma once

#include <cstddef>

namespace qlx {

struct SCodePageTable {
    int number;
    const char16_t* upperHalf;   // 128 characters for the bytes 0x80 to 0xFF
};

extern const SCodePageTable kCodePageTables[];
extern const size_t kCodePageTableCount;

}  // namespace qlx
