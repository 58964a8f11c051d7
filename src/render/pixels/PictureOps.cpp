/*
 * Blends, resamples and rotates RGB byte pictures in memory. Both blend overloads end in one loop
 * that picks a row blender: per-pixel opacities when a mask is present, lookup tables when not.
 * Resample turns each axis into lists of fixed-point weights and applies them across, then down.
 * Rotate copies pixels for quarter turns and otherwise samples the source for each output pixel;
 * its coverage picture has the layout of a blend mask.
 */
#include "render/pixels/PictureOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace qlx {

namespace {

// The key is compared with the picture's pixel, not the background's, so a skipped pixel keeps the
// bytes already there. The cast drops the fraction: with a = 0.5, background 100 and picture 201
// give 150.5, stored as 150.
void BlendRow(uint8_t* bg, const uint8_t* pic, int width, const double* alphaOfPixel, bool keyTransparent,
              TColor key)
{
    for (int x = 0; x < width; ++x, bg += 3, pic += 3) {
        if (keyTransparent && PixelIsKey(pic, key))
            continue;
        const double a = alphaOfPixel[x];
        const double b = 1.0 - a;
        bg[0] = uint8_t(b * bg[0] + a * pic[0]);
        bg[1] = uint8_t(b * bg[1] + a * pic[1]);
        bg[2] = uint8_t(b * bg[2] + a * pic[2]);
    }
}

// The same blend with one opacity for the whole row: both products of every byte value are looked
// up instead of multiplied, which gives the very same sums.
void BlendRowEvenly(uint8_t* bg, const uint8_t* pic, int width, const double* kept, const double* added,
                    bool keyTransparent, TColor key)
{
    for (int x = 0; x < width; ++x, bg += 3, pic += 3) {
        if (keyTransparent && PixelIsKey(pic, key))
            continue;
        bg[0] = uint8_t(kept[bg[0]] + added[pic[0]]);
        bg[1] = uint8_t(kept[bg[1]] + added[pic[1]]);
        bg[2] = uint8_t(kept[bg[2]] + added[pic[2]]);
    }
}

} // namespace

void BlendOpacity(uint8_t* background, const CPicture& picture, const CPicture* mask, double opacity,
                  bool keyTransparent, TColor key)
{
    BlendOpacity(background, picture, SRect{0, 0, picture.width, picture.height}, mask, opacity, keyTransparent, key);
}

void BlendOpacity(uint8_t* background, const CPicture& picture, const SRect& areaIn, const CPicture* mask,
                  double opacity, bool keyTransparent, TColor key)
{
    if (!PicturePresent(picture) || !background)
        return;
    const SRect area = SRect::Intersect(areaIn, SRect{0, 0, picture.width, picture.height});
    // An area reaching outside the picture is refused, not clipped: background rows are packed at
    // the area's width, so a narrower clipped area would address them at the wrong offsets.
    if (area.IsEmpty() || area != areaIn)
        return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    const int w = area.Width();
    std::vector<double> alpha(size_t(w), opacity);
    // An empty or undersized mask counts as no mask, so the picture is blended evenly instead of
    // vanishing.
    const bool masked = mask && PicturePresent(*mask);
    // Opacity for each red value of the mask; at opacity 0.5 a red byte of 51 gives 0.1.
    std::array<double, 256> alphaOfRed{};
    if (masked)
        for (int m = 0; m < 256; ++m)
            alphaOfRed[m] = std::min(1.0, opacity * m / 255.0);
    std::array<double, 256> kept{}, added{};
    if (!masked) {
        for (int v = 0; v < 256; ++v) {
            kept[size_t(v)] = (1.0 - opacity) * v;
            added[size_t(v)] = opacity * v;
        }
    }
    for (int y = area.top; y < area.bottom; ++y) {
        if (masked) {
            // Mask rows and columns are counted in picture coordinates, so a part blends exactly
            // as it would within the whole. With a mask 8 wide and area.left 10, mx starts at 2.
            const uint8_t* maskRow = mask->rgb.data() + size_t(y % mask->height) * size_t(mask->width) * 3;
            for (int x = 0, mx = area.left % mask->width; x < w; ++x) {
                alpha[x] = alphaOfRed[maskRow[mx * 3]];
                if (++mx == mask->width)
                    mx = 0;
            }
        }
        const uint8_t* pic = picture.rgb.data() + (size_t(y) * size_t(picture.width) + size_t(area.left)) * 3;
        uint8_t* bg = background + size_t(y - area.top) * size_t(w) * 3;
        if (masked)
            BlendRow(bg, pic, w, alpha.data(), keyTransparent, key);
        else
            BlendRowEvenly(bg, pic, w, kept.data(), added.data(), keyTransparent, key);
    }
}

// ---- resampling -------------------------------------------------------------------------------

namespace {

// The source pixels that make up one target pixel: weights[k] belongs to source index first + k.
struct SContribution {
    int first = 0;
    std::vector<int32_t> weights;   // fixed point, sum 1 << 14
};

// Maps each target pixel centre into the source and weights its neighbours by a triangle.
// Shrinking 4 pixels to 2 gives scale and support 2; for i = 0 the centre is 1 and the raw weights
// are 0.75, 0.75, 0.25 and 0. Divided by 1.75 and rounded they are 7022, 7022, 2341 and 0, one
// above 16384, so the first drops to 7021.
std::vector<SContribution> Contributions(int sourceLength, int targetLength)
{
    const double scale = double(sourceLength) / targetLength;
    // Enlarging keeps a reach of one source pixel, which amounts to linear interpolation between
    // neighbours.
    const double support = std::max(1.0, scale);
    std::vector<SContribution> out(static_cast<size_t>(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale;
        // The range may take in a pixel too many, which then weighs 0. At the picture's edge it is
        // cut short, and dividing by the sum makes up for the missing pixels.
        int lo = std::max(0, int(std::floor(centre - support)));
        int hi = std::min(sourceLength - 1, int(std::ceil(centre + support)));
        std::vector<double> w;
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            double d = std::abs((s + 0.5 - centre) / support);
            double v = d < 1.0 ? 1.0 - d : 0.0;
            w.push_back(v);
            sum += v;
        }
        if (sum <= 0) {   // a sample between two pixels of a 1-pixel source: take the nearest
            lo = std::clamp(int(centre), 0, sourceLength - 1);
            w.assign(1, 1.0);
            sum = 1.0;
        }
        SContribution& c = out[size_t(i)];
        c.first = lo;
        int32_t total = 0;
        for (double v : w) {
            c.weights.push_back(int32_t(std::lround(v / sum * 16384.0)));
            total += c.weights.back();
        }
        // Rounding must not change the sum, or flat areas would change colour.
        auto biggest = std::max_element(c.weights.begin(), c.weights.end());
        *biggest += 16384 - total;
    }
    return out;
}

} // namespace

CPicture Resample(const CPicture& source, int width, int height)
{
    CPicture out;
    if (!PicturePresent(source) || width <= 0 || height <= 0)
        return out;
    out.width = width;
    out.height = height;
    out.rgb.resize(size_t(width) * size_t(height) * 3);
    if (width == source.width && height == source.height) {
        std::memcpy(out.rgb.data(), source.rgb.data(), out.rgb.size());
        return out;
    }
    const auto across = Contributions(source.width, width);
    const auto down = Contributions(source.height, height);
    // Horizontal pass first, keeping the 14 fractional bits of the weights for the vertical one.
    std::vector<int32_t> mid(size_t(width) * size_t(source.height) * 3);
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* src = source.rgb.data() + size_t(y) * size_t(source.width) * 3;
        int32_t* dst = mid.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const SContribution& c = across[size_t(x)];
            int32_t r = 0, g = 0, b = 0;
            const uint8_t* p = src + size_t(c.first) * 3;
            for (int32_t wt : c.weights) {
                r += wt * p[0];
                g += wt * p[1];
                b += wt * p[2];
                p += 3;
            }
            dst[x * 3] = r;
            dst[x * 3 + 1] = g;
            dst[x * 3 + 2] = b;
        }
    }
    const size_t rowLen = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const SContribution& c = down[size_t(y)];
        uint8_t* dst = out.rgb.data() + size_t(y) * rowLen;
        for (size_t i = 0; i < rowLen; ++i) {
            // The second set of weights takes values up to about 255 * 2^28, beyond 32 bits.
            int64_t acc = 0;
            const int32_t* p = mid.data() + size_t(c.first) * rowLen + i;
            for (int32_t wt : c.weights) {
                acc += int64_t(wt) * *p;
                p += rowLen;
            }
            // Both passes scaled by 2^14, so the shift is 28 and 1 << 27 is one half, for
            // rounding. A flat area of 200 comes back as exactly 200.
            const int64_t v = (acc + (int64_t(1) << 27)) >> 28;
            dst[i] = uint8_t(std::clamp<int64_t>(v, 0, 255));
        }
    }
    return out;
}

// ---- rotation ---------------------------------------------------------------------------------

double NormaliseAngle(double angle)
{
    if (!std::isfinite(angle))
        return 0.0;
    // fmod keeps the sign, so -450 becomes -90 and then 270. A tiny negative angle can round up to
    // exactly 360, which QuarterTurns folds back to 0.
    angle = std::fmod(angle, 360.0);
    if (angle < 0)
        angle += 360.0;
    return angle;
}

namespace {

// Quarter turns when the angle is a multiple of 90 degrees, else -1.
int QuarterTurns(double angle)
{
    const double q = angle / 90.0;
    const double r = std::round(q);
    if (std::abs(q - r) > 1e-9)
        return -1;
    return int(std::fmod(r, 4.0) + 4) % 4;
}

} // namespace

SSize RotatedSize(int width, int height, double angleDegrees)
{
    const double angle = NormaliseAngle(angleDegrees);
    const int quarter = QuarterTurns(angle);
    if (quarter >= 0)
        return quarter % 2 ? SSize{height, width} : SSize{width, height};
    const double rad = angle * M_PI / 180.0;
    const double c = std::abs(std::cos(rad));
    const double s = std::abs(std::sin(rad));
    // Each side is the sum of both edges' projections: 100 x 50 at 30 degrees gives 111.6 and
    // 93.3, so 112 x 94. Subtracting 1e-9 stops rounding noise just above a whole number from
    // adding a pixel.
    return {int(std::ceil(width * c + height * s - 1e-9)), int(std::ceil(width * s + height * c - 1e-9))};
}

CPicture Rotate(const CPicture& source, double angleDegrees, CPicture* coverage)
{
    CPicture out;
    // Cleared before the source is checked, so an empty source leaves no old mask behind. It must
    // not be the source itself.
    if (coverage)
        coverage->Clear();
    if (!PicturePresent(source))
        return out;
    const int sw = source.width;
    const int sh = source.height;
    const double angle = NormaliseAngle(angleDegrees);
    const SSize size = RotatedSize(sw, sh, angle);
    out.width = size.cx;
    out.height = size.cy;
    out.rgb.assign(size_t(size.cx) * size_t(size.cy) * 3, 0);
    if (coverage) {
        coverage->width = size.cx;
        coverage->height = size.cy;
        coverage->rgb.assign(out.rgb.size(), 0);
    }
    const uint8_t* src = source.rgb.data();
    const int quarter = QuarterTurns(angle);
    if (quarter >= 0) {
        for (int oy = 0; oy < size.cy; ++oy) {
            for (int ox = 0; ox < size.cx; ++ox) {
                int sx = ox, sy = oy;
                // Finds the source pixel for this output pixel. In case 1 with a source 2 high,
                // output (0, 0) reads (0, 1): the bottom-left corner moves to the top left.
                switch (quarter) {
                case 1: sx = oy; sy = sh - 1 - ox; break;
                case 2: sx = sw - 1 - ox; sy = sh - 1 - oy; break;
                case 3: sx = sw - 1 - oy; sy = ox; break;
                default: break;
                }
                std::memcpy(&out.rgb[(size_t(oy) * size.cx + ox) * 3], src + (size_t(sy) * sw + sx) * 3, 3);
            }
        }
        if (coverage)
            std::fill(coverage->rgb.begin(), coverage->rgb.end(), uint8_t(255));
        return out;
    }
    const double rad = angle * M_PI / 180.0;
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    const double ocx = size.cx / 2.0, ocy = size.cy / 2.0;
    const double scx = sw / 2.0, scy = sh / 2.0;
    for (int oy = 0; oy < size.cy; ++oy) {
        for (int ox = 0; ox < size.cx; ++ox) {
            const double dx = ox + 0.5 - ocx;
            const double dy = oy + 0.5 - ocy;
            // Inverse of the clockwise turn: continuous source coordinates, pixel centres at i + 0.5.
            const double u = dx * c + dy * s + scx;
            const double v = -dx * s + dy * c + scy;
            // Coverage fades over one pixel centred on the source's edge: 0 at half a pixel
            // outside, 0.5 on the edge, 1 from half a pixel inside.
            const double covX = std::clamp(std::min(u, sw - u) + 0.5, 0.0, 1.0);
            const double covY = std::clamp(std::min(v, sh - v) + 0.5, 0.0, 1.0);
            const double cov = covX * covY;
            if (cov <= 0.0)
                continue;
            // Sample positions are held inside the source, so rim pixels repeat the border colour
            // rather than mixing in black. The colour is not scaled by cov; a smooth edge needs
            // the coverage picture as mask.
            const double fx = std::clamp(u - 0.5, 0.0, double(sw - 1));
            const double fy = std::clamp(v - 0.5, 0.0, double(sh - 1));
            const int x0 = int(fx), y0 = int(fy);
            const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
            const double ax = fx - x0, ay = fy - y0;
            uint8_t* dst = &out.rgb[(size_t(oy) * size.cx + ox) * 3];
            for (int k = 0; k < 3; ++k) {
                const double top = src[(size_t(y0) * sw + x0) * 3 + k] * (1 - ax) + src[(size_t(y0) * sw + x1) * 3 + k] * ax;
                const double bot = src[(size_t(y1) * sw + x0) * 3 + k] * (1 - ax) + src[(size_t(y1) * sw + x1) * 3 + k] * ax;
                dst[k] = uint8_t(std::lround(top * (1 - ay) + bot * ay));
            }
            if (coverage)
                std::memset(&coverage->rgb[(size_t(oy) * size.cx + ox) * 3], int(std::lround(cov * 255)), 3);
        }
    }
    return out;
}

} // namespace qlx
