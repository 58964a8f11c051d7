// Transition types 14 and 15: every pixel of the old page flies towards its own random target
// beyond the top edge (14) or, with both pictures turned half round, beyond the bottom edge (15).

#include "render/pixels/VectorLoops.h"
#include "render/transitions/TransitionPixels.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace qlx {

void CTransitionScatter::Prepare(int width, int height, CCrtRandom& random)
{
    Clear();
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    const size_t count = size_t(width) * size_t(height);
    // Column offsets lie within 3 widths, row offsets within 3 heights.
    const bool narrow = int64_t(std::max(width, height)) * 3 < INT16_MAX;
    if (narrow) {
        m_dx16.resize(count);
        m_dy16.resize(count);
    } else {
        m_dx32.resize(count);
        m_dy32.resize(count);
    }
    m_rowLowest.assign(size_t(height), INT32_MAX);
    // A window one row high has no half height to spread the rows over; one row keeps the
    // modulo defined.
    const int spread = std::max(1, height / 2);
    const int64_t above = int64_t(height) * 5 / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const int tx = random.NextCentred() % (2 * width);
            const int64_t ty = random.NextCentred() % spread + above;
            const int32_t dx = tx - x, dy = int32_t(ty - y);
            if (narrow) {
                m_dx16[i] = int16_t(dx);
                m_dy16[i] = int16_t(dy);
            } else {
                m_dx32[i] = dx;
                m_dy32[i] = dy;
            }
            m_rowLowest[size_t(y)] = std::min(m_rowLowest[size_t(y)], dy);
        }
    }
}

void CTransitionScatter::Clear()
{
    *this = CTransitionScatter();
}

int CTransitionScatter::TargetX(int x, int row) const
{
    const size_t i = size_t(row) * size_t(m_width) + size_t(x);
    return x + (m_dx16.empty() ? m_dx32[i] : m_dx16[i]);
}

int CTransitionScatter::TargetY(int x, int row) const
{
    const size_t i = size_t(row) * size_t(m_width) + size_t(x);
    return row + (m_dy16.empty() ? m_dy32[i] : m_dy16[i]);
}

namespace {

// Whether the step's numbers fit the vector kernel's 32-bit lanes: the reach at most 1024 keeps
// every scaled offset within its offset, and the bounds keep targets and buffer indices below 2^31.
bool FitsVectorLanes(int w, int h, int64_t f)
{
    return f <= 1048576 && std::max(w, h) < (1 << 28) && int64_t(w) * int64_t(h) <= INT32_MAX;
}

// The target column and row of the pixel at (x, y) with offsets dx, dy after f / 2^20 of the way.
// Targets lie above: dy > 0.
struct STarget {
    int64_t x, y;
};
STarget TargetAt(int x, int y, int64_t dx, int64_t dy, int64_t f)
{
    return {x + dx * f / 1048576, y + int64_t((uint64_t(uint32_t(dy)) * uint64_t(f)) >> 20)};
}

// No pixel of a row that even its lowest target carries past the edge lands inside.
bool RowLandsNowhere(int y, const int32_t* rowLowest, int h, int64_t f)
{
    return y + int64_t(rowLowest[y]) * f / 1048576 >= h;
}

// One pixel at a time: the path for every machine and every step, and the definition the vector
// kernel agrees with.
template <bool Turned, typename Offset>
void ScatterEachPixel(const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w, int h,
                      const uint32_t* src, uint32_t* dst, int64_t f)
{
    const size_t last = size_t(w) * size_t(h) - 1;
    for (int y = 0; y < h; ++y) {
        if (RowLandsNowhere(y, rowLowest, h, f))
            continue;
        const Offset* dx = dxs + size_t(y) * size_t(w);
        const Offset* dy = dys + size_t(y) * size_t(w);
        const size_t from = size_t(y) * size_t(w);
        uint32_t spare = 0;
        const uintptr_t spareAddress = reinterpret_cast<uintptr_t>(&spare);
        for (int x = 0; x < w; ++x) {
            const auto [tx, ty] = TargetAt(x, y, dx[x], dy[x], f);
            // Whether a pixel still lands inside is as good as random: no branch, a spare target,
            // chosen with a mask (a conditional choice is compiled into a branch that guesses
            // wrong half the time).
            const bool inside = (uint64_t(tx) < uint64_t(w)) & (uint64_t(ty) < uint64_t(h));
            const size_t to = size_t(ty) * size_t(w) + size_t(tx);
            // Turned half round: the picture is read and written through the 180-degree turn.
            const uintptr_t target = reinterpret_cast<uintptr_t>(dst + (Turned ? last - to : to));
            const uintptr_t mask = uintptr_t(0) - uintptr_t(inside);
            *reinterpret_cast<uint32_t*>((target & mask) | (spareAddress & ~mask)) =
                src[Turned ? last - (from + size_t(x)) : from + size_t(x)];
        }
    }
}

template <typename Offset>
void ScatterEachPixel(bool turned, const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w, int h,
                      const uint32_t* src, uint32_t* dst, int64_t f)
{
    if (turned)
        ScatterEachPixel<true>(dxs, dys, rowLowest, w, h, src, dst, f);
    else
        ScatterEachPixel<false>(dxs, dys, rowLowest, w, h, src, dst, f);
}

#if defined(__x86_64__) || defined(__i386__)

// For each 8-bit mask, the lanes whose bit is set, in order, then zeros: the permutation that packs
// the chosen lanes of a vector to its front.
constexpr std::array<std::array<uint8_t, 8>, 256> MakeLeftPack()
{
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (mask >> lane & 1)
                table[size_t(mask)][size_t(n++)] = uint8_t(lane);
    }
    return table;
}
constexpr std::array<std::array<uint8_t, 8>, 256> kLeftPack = MakeLeftPack();

// floor(a * f / 2^20) for unsigned a: 32 x 32 -> 64-bit products of the even and the odd lanes, so
// that nothing is rounded.
QLX_AVX2 inline __m256i ScaledDown(__m256i a, __m256i f)
{
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, f), 20);
    const __m256i odd = _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), f), 12);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

QLX_AVX2 inline __m256i LoadOffsets(const int16_t* p)
{
    return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

QLX_AVX2 inline __m256i LoadOffsets(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The pixels of source row y that land inside, eight at a time: their buffer targets and colours
// packed in scan order into targets/pixels (room for w + 8). `row` points at the row's first pixel
// as read; turned, the row is read backwards from there. Returns how many landed.
template <bool Turned, typename Offset>
QLX_AVX2 int LandingPixels(const Offset* dx, const Offset* dy, const uint32_t* row, int y, int w, int h, int64_t f,
                           uint32_t* targets, uint32_t* pixels)
{
    const uint32_t last = uint32_t(int64_t(w) * h - 1);
    const __m256i scale = _mm256_set1_epi64x(f), yv = _mm256_set1_epi32(y), wv = _mm256_set1_epi32(w);
    const __m256i hv = _mm256_set1_epi32(h), minusOne = _mm256_set1_epi32(-1), lastv = _mm256_set1_epi32(int(last));
    const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    __m256i xv = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int n = 0, x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i ox = LoadOffsets(dx + x), oy = LoadOffsets(dy + x);
        // Truncation towards zero: the magnitude scaled down, the sign put back.
        const __m256i tx = _mm256_add_epi32(xv, _mm256_sign_epi32(ScaledDown(_mm256_abs_epi32(ox), scale), ox));
        const __m256i ty = _mm256_add_epi32(yv, ScaledDown(oy, scale));
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(wv, tx), _mm256_cmpgt_epi32(tx, minusOne)), _mm256_cmpgt_epi32(hv, ty));
        __m256i to = _mm256_add_epi32(_mm256_mullo_epi32(ty, wv), tx);
        __m256i colours;
        if constexpr (Turned) {
            to = _mm256_sub_epi32(lastv, to);
            colours = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row - x - 7)), backwards);
        } else {
            colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        }
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
        const __m256i pack = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kLeftPack[size_t(mask)].data())));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(targets + n), _mm256_permutevar8x32_epi32(to, pack));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + n), _mm256_permutevar8x32_epi32(colours, pack));
        n += __builtin_popcount(unsigned(mask));
        xv = _mm256_add_epi32(xv, _mm256_set1_epi32(8));
    }
    for (; x < w; ++x) {
        const auto [tx, ty] = TargetAt(x, y, dx[x], dy[x], f);
        const uint32_t to = uint32_t(ty * w + tx);
        targets[n] = Turned ? last - to : to;
        pixels[n] = Turned ? row[-x] : row[x];
        n += (uint64_t(tx) < uint64_t(w)) & (uint64_t(ty) < uint64_t(h));
    }
    return n;
}

// Row by row: the landing pixels worked out in vectors, then written in scan order, so that of two
// pixels with one target the later one stays.
template <bool Turned, typename Offset>
QLX_AVX2 void ScatterByRows(const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w, int h,
                            const uint32_t* src, uint32_t* dst, int64_t f)
{
    const size_t last = size_t(w) * size_t(h) - 1;
    std::vector<uint32_t> targets(size_t(w) + 8), pixels(size_t(w) + 8);
    for (int y = 0; y < h; ++y) {
        if (RowLandsNowhere(y, rowLowest, h, f))
            continue;
        const size_t from = size_t(y) * size_t(w);
        const uint32_t* row = src + (Turned ? last - from : from);
        const int n = LandingPixels<Turned>(dxs + from, dys + from, row, y, w, h, f, targets.data(), pixels.data());
        for (int k = 0; k < n; ++k)
            dst[targets[size_t(k)]] = pixels[size_t(k)];
    }
}

template <typename Offset>
QLX_AVX2 void ScatterByRows(bool turned, const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w,
                            int h, const uint32_t* src, uint32_t* dst, int64_t f)
{
    if (turned)
        ScatterByRows<true>(dxs, dys, rowLowest, w, h, src, dst, f);
    else
        ScatterByRows<false>(dxs, dys, rowLowest, w, h, src, dst, f);
}

#endif

template <typename Offset>
void Scatter(bool turned, const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w, int h,
             const uint32_t* src, uint32_t* dst, int64_t f)
{
#if defined(__x86_64__) || defined(__i386__)
    if (FitsVectorLanes(w, h, f) && UseAvx2Loops()) {
        ScatterByRows(turned, dxs, dys, rowLowest, w, h, src, dst, f);
        return;
    }
#endif
    ScatterEachPixel(turned, dxs, dys, rowLowest, w, h, src, dst, f);
}

} // namespace

void CTransitionScatter::Render(bool turned, const CDIBSection& oldPicture, const CDIBSection& newPicture,
                                CDIBSection& out, double progress) const
{
    const int w = m_width, h = m_height;
    if (m_rowLowest.empty() || out.Width() != w || out.Height() != h)
        return;
    std::memcpy(out.Pixels(), newPicture.Pixels(), out.ByteSize());
    const int64_t reach = int64_t(progress * 1024);
    const int64_t f = reach * reach;   // out of 1048576
    const uint32_t* src = reinterpret_cast<const uint32_t*>(oldPicture.Pixels());
    uint32_t* dst = reinterpret_cast<uint32_t*>(out.Pixels());
    if (!m_dx16.empty())
        Scatter(turned, m_dx16.data(), m_dy16.data(), m_rowLowest.data(), w, h, src, dst, f);
    else
        Scatter(turned, m_dx32.data(), m_dy32.data(), m_rowLowest.data(), w, h, src, dst, f);
}

} // namespace qlx
