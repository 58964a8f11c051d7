/*
 * Chooses between the AVX2 and portable loops: the processor must have AVX2, checked once and
 * kept, and an atomic switch, initially on, must allow it.
 */
#include "render/pixels/VectorLoops.h"

#include <atomic>

namespace qlx {

namespace {

std::atomic<bool> g_avx2Allowed{true};

bool HasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace

bool UseAvx2Loops() { return HasAvx2() && g_avx2Allowed.load(std::memory_order_relaxed); }

void AllowAvx2Loops(bool allowed) { g_avx2Allowed.store(allowed, std::memory_order_relaxed); }

} // namespace qlx
