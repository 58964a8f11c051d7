// Effect type 4: the picture as a relief of points, its brightness as height, turning about three
// axes and seen in perspective. Heat modes (3 to 5) blur the points into a glowing buffer; direct
// modes (0 to 2) put the points over whatever lies under the object at paint time.
//
// The heat buffer is kept in bands of 16 rows, one byte lane per row, each row shifted one column
// further than the row above it. The blur works in place and each cell needs the new values left of
// it and below it, so the cells that can be computed together lie on diagonals; in this layout a
// diagonal of a band is 16 bytes in a row, and the blur runs a band at a time as vector steps.

#include "render/effects/EffectEngine.h"
#include "render/pixels/VectorLoops.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qlx {

namespace {

bool IsHeatMode(int mode) { return mode >= 3 && mode <= 5; }

using TFloats8 = float __attribute__((vector_size(32)));
using TInts8 = int32_t __attribute__((vector_size(32)));
using TBytes8 = uint8_t __attribute__((vector_size(8)));
using TBytes16 = uint8_t __attribute__((vector_size(16)));
using TWords16 = uint16_t __attribute__((vector_size(32)));

template <typename V, typename T>
QLX_INLINE V Load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T, typename V>
QLX_INLINE void Store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// The heat bands (see the top of the file): kLanes rows to a band.
constexpr int kLaneShift = 4;
constexpr int kLanes = 1 << kLaneShift;

// The heat cell of column x, row y in bands of `bandBytes` bytes: byte lane y % kLanes of step
// x + y % kLanes of band y / kLanes. For single numbers and for vectors of them.
template <typename I, typename S>
QLX_INLINE I BandCell(I x, I y, S bandBytes)
{
    return (y >> kLaneShift) * bandBytes + (x << kLaneShift) + (y & (kLanes - 1)) * (kLanes + 1);
}

// Where a projected point is written: in the heat bands, BandCell(column, row, band); on a canvas,
// pixel row x pitch + column. `none` when the point is not shown or
// its brightness is not within (low, high).
struct SPointTargets {
    int32_t band = 0;    // bytes of a heat band
    int32_t pitch = 0;   // pixels of a canvas row
    int32_t none = -1;
    float low = 3, high = 256;
};

// One grid row of the projection: the terms that depend on the column, the row terms, and the
// multiples of the brightness (see ProjectPoints).
struct SProjectionRow {
    const float* colK;
    const float* colM;
    const float* colN;
    float rowK, rowM, rowN;
    float vk, vm, vn;
    float fw, fh, halfW, halfH;
};

// Projects `count` points of a grid row into targets[0 .. count - 1].
template <bool Bands>
QLX_INLINE void ProjectRowBody(const SProjectionRow& r, const SPointTargets& t, const float* levels, int count,
                               int32_t* targets)
{
    // Locals, not the structures' fields: the stores below could otherwise be taken to change them.
    const float* colK = r.colK;
    const float* colM = r.colM;
    const float* colN = r.colN;
    const float rowK = r.rowK, rowM = r.rowM, rowN = r.rowN, vk = r.vk, vm = r.vm, vn = r.vn;
    const float fw = r.fw, fh = r.fh, halfW = r.halfW, halfH = r.halfH, low = t.low, high = t.high;
    const int32_t band = t.band, pitch = t.pitch, none = t.none;
    const TFloats8 wide = TFloats8{} + fw, tall = TFloats8{} + fh, before = TFloats8{} - 1;
    const TFloats8 dim = TFloats8{} + low, glaring = TFloats8{} + high;
    int x = 0;
    // Eight points at a time with the same arithmetic as the single points below.
    for (; x + 8 <= count; x += 8) {
        const TFloats8 v = Load<TFloats8>(levels + x);
        const TFloats8 K = Load<TFloats8>(colK + x) + rowK + vk * v;
        const TFloats8 scale = 128 / K;
        const TFloats8 fx = scale * (Load<TFloats8>(colM + x) + rowM + vm * v) + halfW;
        const TFloats8 fy = scale * (Load<TFloats8>(colN + x) + rowN + vn * v) + halfH;
        const TInts8 shown = (K < 0) & (fx > before) & (fx < wide) & (fy > before) & (fy < tall);
        const TInts8 kept = shown & (v > dim) & (v < glaring);
        // Masked before the conversion, so that no quotient that is not a number is converted.
        const TInts8 px = __builtin_convertvector(std::bit_cast<TFloats8>(std::bit_cast<TInts8>(fx) & shown), TInts8);
        const TInts8 py = __builtin_convertvector(std::bit_cast<TFloats8>(std::bit_cast<TInts8>(fy) & shown), TInts8);
        const TInts8 cell = Bands ? BandCell(px, py, band) : py * pitch + px;
        Store(targets + x, (cell & kept) | (none & ~kept));
    }
    for (; x < count; ++x) {
        const float v = levels[x];
        const float K = colK[x] + rowK + vk * v;
        const float scale = 128 / K;
        const float fx = scale * (colM[x] + rowM + vm * v) + halfW;
        const float fy = scale * (colN[x] + rowN + vn * v) + halfH;
        // Also false when the quotient is not a number at all.
        const bool shown = (K < 0) & (fx > -1) & (fx < fw) & (fy > -1) & (fy < fh);
        const int32_t px = int32_t(shown ? fx : 0), py = int32_t(shown ? fy : 0);
        const bool kept = shown & (v > low) & (v < high);
        const int32_t cell = Bands ? BandCell(px, py, band) : py * pitch + px;
        targets[x] = kept ? cell : none;
    }
}

template <bool Bands>
QLX_AVX2 void ProjectRowAvx2(const SProjectionRow& r, const SPointTargets& t, const float* levels, int count,
                             int32_t* targets)
{
    ProjectRowBody<Bands>(r, t, levels, count, targets);
}

template <bool Bands>
void ProjectRowPortable(const SProjectionRow& r, const SPointTargets& t, const float* levels, int count,
                        int32_t* targets)
{
    ProjectRowBody<Bands>(r, t, levels, count, targets);
}

// Projects every grid point after the rotation by (r1, r2, r3) into a w x h area and hands each
// row of results to `plot(targets, y)`: targets[x] is the cell the point lands on as `cells`
// numbers them, or `cells.none`. The rotation is linear in X, Y and Z, and Z is linear in
// the brightness, so K, M and N are a column term plus a row term plus a multiple of the
// brightness; the row loop has no branches and no table look-ups.
template <bool heat, typename Plot>
void ProjectPoints(int gridW, int gridH, const float* levels, int p4, int w, int h,
                   const double* sine, const double* cosine, int r1, int r2, int r3, const SPointTargets& cells,
                   Plot plot)
{
    const double s1 = sine[r1], c1 = cosine[r1], s2 = sine[r2], c2 = cosine[r2], s3 = sine[r3], c3 = cosine[r3];
    // K = F s1 + J c1 - 1024, M = D c2 - Z s2, N = F c1 - J s1 with F = X s3 + Y c3,
    // D = X c3 - Y s3, J = Z c2 + D s2.
    const double kx = s3 * s1 + c3 * s2 * c1, ky = c3 * s1 - s3 * s2 * c1, kz = c2 * c1;
    const double mx = c3 * c2, my = -s3 * c2, mz = -s2;
    const double nx = s3 * c1 - c3 * s2 * s1, ny = c3 * c1 + s3 * s2 * s1, nz = -c2 * s1;
    const int64_t sx = heat ? 6 : int64_t(w) * 1275 / gridW;
    const int64_t sy = heat ? 6 : int64_t(h) * 1275 / gridH;
    const int zk = heat ? (p4 * gridW / 2) / 255 : (150 * p4 / 2) / 255;   // Z = zk x (v - 128)

    const size_t columns = size_t(gridW);
    std::vector<float> colK(columns), colM(columns), colN(columns);
    for (int x = 0; x < gridW; ++x) {
        const int64_t X = heat ? sx * x - sx * (gridW / 2) : (sx * x - sx * (gridW / 2)) / 255;
        colK[size_t(x)] = float(kx * double(X) - 1024 - kz * zk * 128);
        colM[size_t(x)] = float(mx * double(X) - mz * zk * 128);
        colN[size_t(x)] = float(nx * double(X) - nz * zk * 128);
    }
    SProjectionRow row{colK.data(), colM.data(), colN.data(), 0, 0, 0, float(kz * zk), float(mz * zk),
                       float(nz * zk), float(w), float(h), float(w / 2), float(h / 2)};
    const auto projectRow = UseAvx2Loops() ? ProjectRowAvx2<heat> : ProjectRowPortable<heat>;
    std::vector<int32_t> targets(columns);
    for (int y = 0; y < gridH; ++y) {
        const int64_t Y = heat ? sy * y - sy * (gridH / 2) : (sy * y - sy * (gridH / 2)) / 255;
        row.rowK = float(ky * double(Y));
        row.rowM = float(my * double(Y));
        row.rowN = float(ny * double(Y));
        projectRow(row, cells, levels + size_t(y) * columns, gridW, targets.data());
        plot(targets.data(), y);
    }
}

// The heat cells in bands of kLanes rows, cell (x, y) at BandCell(x, y); a band has
// w + 2 x kLanes steps, so that every neighbour a step reads lies inside it. One spare cell after
// the last band takes the points that land nowhere.
struct SHeatBands {
    SHeatBands(int width, int height)
        : w(width), h(height), bands((height + kLanes - 1) / kLanes), steps(width + 2 * kLanes),
          bandBytes(size_t(steps) * kLanes)
    {
    }
    size_t Cells() const { return size_t(bands) * bandBytes + 1; }
    size_t Spare() const { return size_t(bands) * bandBytes; }
    size_t Cell(int x, int y) const { return BandCell(size_t(x), size_t(y), bandBytes); }
    SPointTargets Targets() const
    {
        SPointTargets t;
        t.band = int32_t(bandBytes);
        t.none = int32_t(Spare());
        return t;
    }

    int w, h, bands, steps;
    size_t bandBytes;
};

// The lanes of step `step` of a band whose cells lie in the columns 1 to w - 2.
TBytes16 ColumnMask(int step, int w)
{
    TBytes16 mask{};
    for (int lane = 0; lane < kLanes; ++lane)
        mask[lane] = step - lane >= 1 && step - lane <= w - 2 ? 0xFF : 0;
    return mask;
}

// One band of the blur in progress: every cell of the columns 1 to w - 2 in the lanes of `rows`
// becomes the faded average of itself and its four neighbours, the new values left and above, the
// old ones right and below. `above` and `below` are the neighbouring bands (null at the ends).
struct SBandBlur {
    uint8_t* band;
    const uint8_t* above;
    const uint8_t* below;
    TBytes16 rows;
    TBytes16 previous;   // the result of the step before
    TBytes16 current;    // the old cells of this step
};

QLX_INLINE void BlurStep(SBandBlur& b, int step, int w, TWords16 fade)
{
    constexpr int L = kLanes;
    const TBytes16 next = Load<TBytes16>(b.band + size_t(step + 1) * L);
    // Lane 0's upper neighbour is the lowest lane of the band above, L - 1 steps further on; the
    // highest lane's lower neighbour is lane 0 of the band below, L - 1 steps back.
    const uint8_t aboveCell = b.above ? b.above[size_t(step + L - 1) * L + L - 1] : 0;
    const uint8_t belowCell = b.below ? b.below[size_t(std::max(0, step - L + 1)) * L] : 0;
    const TBytes16 up = __builtin_shufflevector(b.previous, TBytes16{} + aboveCell, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                10, 11, 12, 13, 14);
    const TBytes16 down = __builtin_shufflevector(next, TBytes16{} + belowCell, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                  13, 14, 15, 16);
    const TWords16 sum = __builtin_convertvector(up, TWords16) + __builtin_convertvector(down, TWords16) +
                         __builtin_convertvector(next, TWords16) + __builtin_convertvector(b.current, TWords16) +
                         __builtin_convertvector(b.previous, TWords16);
    const TWords16 average = sum / 5;
    const TBytes16 value = __builtin_convertvector(average > fade ? average - fade : TWords16{}, TBytes16);
    const TBytes16 mask = step >= L && step <= w - 2 ? b.rows : b.rows & ColumnMask(step, w);
    const TBytes16 result = (value & mask) | (b.current & ~mask);
    Store(b.band + size_t(step) * L, result);
    b.previous = result;
    b.current = next;
}

// Bands running side by side, each kLag steps behind the one above it: by then the band above
// has the new cells this one needs, and this one has not yet changed the cells it still reads.
// Each step waits for the one before it in the same band, so the bands hide each other's waits.
constexpr int kBandsTogether = 4;
constexpr int kLag = kLanes;

QLX_INLINE void BlurBandsBody(SBandBlur* group, int count, int w, int fade)
{
    const TWords16 faded = TWords16{} + uint16_t(fade);
    const int last = w - 2 + kLanes - 1;   // the step of the last lane's last column
    SBandBlur bands[kBandsTogether];
    for (int g = 0; g < count; ++g)
        bands[g] = group[g];
    for (int s = 1; s <= last + kLag * (count - 1); ++s) {
#pragma GCC unroll 4
        for (int g = 0; g < kBandsTogether; ++g) {
            const int step = s - kLag * g;
            if (g < count && step >= 1 && step <= last)
                BlurStep(bands[g], step, w, faded);
        }
    }
}

QLX_AVX2 void BlurBandsAvx2(SBandBlur* group, int count, int w, int fade)
{
    BlurBandsBody(group, count, w, fade);
}

void BlurBandsPortable(SBandBlur* group, int count, int w, int fade)
{
    BlurBandsBody(group, count, w, fade);
}

// The blur of the whole heat buffer, from the first band to the last, then the edges cleared.
void BlurHeat(uint8_t* heat, const SHeatBands& b, int fade)
{
    constexpr int L = kLanes;
    const auto blurBands = UseAvx2Loops() ? BlurBandsAvx2 : BlurBandsPortable;
    if (b.w > 2 && b.h > 2) {
        for (int first = 0; first < b.bands; first += kBandsTogether) {
            SBandBlur group[kBandsTogether];
            const int count = std::min(kBandsTogether, b.bands - first);
            for (int g = 0; g < count; ++g) {
                const int band = first + g;
                SBandBlur& blur = group[g];
                blur.band = heat + size_t(band) * b.bandBytes;
                blur.above = band > 0 ? blur.band - b.bandBytes : nullptr;
                blur.below = band + 1 < b.bands ? blur.band + b.bandBytes : nullptr;
                for (int lane = 0; lane < L; ++lane) {
                    const int y = band * L + lane;
                    blur.rows[lane] = y >= 1 && y <= b.h - 2 ? 0xFF : 0;
                }
                blur.previous = Load<TBytes16>(blur.band);
                blur.current = Load<TBytes16>(blur.band + L);
            }
            blurBands(group, count, b.w, fade);
        }
    }
    for (int x = 0; x < b.w; ++x)
        heat[b.Cell(x, 0)] = heat[b.Cell(x, b.h - 1)] = 0;
    for (int y = 0; y < b.h; ++y)
        heat[b.Cell(0, y)] = heat[b.Cell(b.w - 1, y)] = 0;
}

} // namespace

void CEffectEngine::SetupRelief()
{
    m_sin1024.resize(1024);
    m_cos1024.resize(1024);
    for (int i = 0; i < 1024; ++i) {
        m_sin1024[size_t(i)] = std::sin(i * 2 * std::numbers::pi / 1024);
        m_cos1024[size_t(i)] = std::cos(i * 2 * std::numbers::pi / 1024);
    }
    const int pw = m_source.Width(), ph = m_source.Height();
    const size_t points = size_t(m_width) * size_t(m_height);
    m_gridColour.resize(points);
    m_gridBrightness.resize(points);
    m_gridLevels.resize(points);
    for (int y = 0; y < m_height; ++y) {
        const int row = std::clamp(int(ph - double(ph) / m_height * y - 1), 0, ph - 1);
        const uint8_t* src = m_source.Row(row);
        for (int x = 0; x < m_width; ++x) {
            const int col = std::clamp(int(pw - double(pw) / m_width * x - 1), 0, pw - 1);
            const uint8_t* p = src + size_t(col) * 4;
            const size_t i = size_t(y) * size_t(m_width) + size_t(x);
            m_gridColour[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            m_gridBrightness[i] = uint8_t((p[0] + p[1] + p[2]) / 3);
            m_gridLevels[i] = float(m_gridBrightness[i]);
        }
    }
    m_r1 = m_r2 = m_r3 = 0;
    if (m_p[3] == 0)
        m_p[3] = 1;
    if (IsHeatMode(m_mode))
        m_heat.assign(SHeatBands(m_width, m_height).Cells(), 0);
    if (m_mode == 3)
        m_colours = MakeFireTable();
    else if (m_mode == 4 || m_mode == 0)
        m_colours = MakeColourTable(4, m_colourA, m_colourB);
    else if (m_mode == 5)
        m_colours = MakeColourTable(1, m_colourA, m_colourB);
    m_palette = m_colours.Pixels();
}

void CEffectEngine::FrameRelief()
{
    if (IsHeatMode(m_mode)) {
        const int w = m_width, h = m_height;
        const SHeatBands bands(w, h);
        uint8_t* heat = m_heat.data();
        const uint8_t* bright = m_gridBrightness.data();
        auto plot = [&](const int32_t* targets, int y) {
            const uint8_t* v = bright + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                heat[targets[x]] = v[x];
        };
        ProjectPoints<true>(w, h, m_gridLevels.data(), m_p[3], w, h, m_sin1024.data(), m_cos1024.data(), m_r1,
                            m_r2, m_r3, bands.Targets(), plot);
        BlurHeat(heat, bands, m_p[4]);
        // Every cell, edges included, shows its colour: the cleared edges are the table's first.
        for (int y = 0; y < h; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
            const uint8_t* cells = heat + bands.Cell(0, y);
            for (int x = 0; x < w; ++x)
                out[x] = m_palette[cells[size_t(x) * kLanes]];
        }
    }
    m_r1 = (m_r1 + m_p[0]) % 1024;
    m_r2 = (m_r2 + m_p[1]) % 1024;
    m_r3 = (m_r3 + m_p[2]) % 1024;
}

std::vector<uint8_t> CEffectEngine::Heat() const
{
    if (m_type != kEffectRelief || m_heat.empty())
        return m_heat;
    std::vector<uint8_t> rows(size_t(m_width) * size_t(m_height));
    const SHeatBands bands(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            rows[size_t(y) * size_t(m_width) + size_t(x)] = m_heat[bands.Cell(x, y)];
    return rows;
}

void CEffectEngine::ProjectRelief(CDIBSection& canvas) const
{
    const int w = canvas.Width(), h = canvas.Height();
    if (w <= 0 || h <= 0)
        return;
    SPointTargets rows;   // the canvas's own pixel numbers
    rows.pitch = w;
    if (m_mode == 2)
        rows.low = -1, rows.high = 254;
    const uint8_t* bright = m_gridBrightness.data();
    uint32_t* pixels = reinterpret_cast<uint32_t*>(canvas.Pixels());
    uint32_t spare = 0;
    auto project = [&](auto colourOf) {
        auto plot = [&](const int32_t* targets, int y) {
            const size_t first = size_t(y) * size_t(m_width);
            for (int x = 0; x < m_width; ++x)
                *(targets[x] >= 0 ? pixels + targets[x] : &spare) = colourOf(first + size_t(x));
        };
        ProjectPoints<false>(m_width, m_height, m_gridLevels.data(), m_p[3], w, h, m_sin1024.data(),
                             m_cos1024.data(), m_r1, m_r2, m_r3, rows, plot);
    };
    if (m_mode == 0)
        project([palette = m_palette.data(), bright](size_t i) { return palette[bright[i]]; });
    else
        project([colours = m_gridColour.data()](size_t i) { return colours[i]; });
}

} // namespace qlx
