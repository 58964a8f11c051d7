#pragma once
// The hot loops of the effects and transitions come in two compilations: one for AVX2 and a
// portable one for any x86-64 (or other) processor. Both do the same operations in the same order,
// so their results are equal to the bit; the AVX2 one only does more of them at a time.

// Forces a shared loop body into each of its callers, so that an AVX2 caller compiles it with
// AVX2. (FMA stays off: a fused multiply-add would round differently.)
#define QLX_INLINE inline __attribute__((always_inline))
#if defined(__x86_64__) || defined(__i386__)
#define QLX_AVX2 __attribute__((target("avx2")))
#else
#define QLX_AVX2
#endif

// Helpers that take or return 32-byte vectors are always inlined, so no call passes one where the
// portable and the AVX2 conventions would differ; GCC warns about the convention all the same.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qlx {

// Whether the AVX2 compilations run: the processor has AVX2 and they are allowed.
bool UseAvx2Loops();
// The tests run both compilations: false makes every loop take the portable one.
void AllowAvx2Loops(bool allowed);

} // namespace qlx
