// Transition types 1 to 12: the pattern dissolve, wipes and slides of whole bytes, blinds and the
// cross-fade. Step (n, r): r counts down from n to 0, k = n - r counts up.

#include "render/transitions/TransitionPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qlx {

namespace {

using TPixels4 = uint32_t __attribute__((vector_size(16)));

// d[x] = the new picture's pixel where masks[x] is all ones, the old one's where it is zero.
void SelectPixels(uint32_t* d, const uint32_t* oldRow, const uint32_t* newRow, const uint32_t* masks, int count)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        TPixels4 a, b, m;
        std::memcpy(&a, oldRow + x, sizeof a);
        std::memcpy(&b, newRow + x, sizeof b);
        std::memcpy(&m, masks + x, sizeof m);
        const TPixels4 chosen = a ^ ((a ^ b) & m);
        std::memcpy(d + x, &chosen, sizeof chosen);
    }
    for (; x < count; ++x)
        d[x] = oldRow[x] ^ ((oldRow[x] ^ newRow[x]) & masks[x]);
}

} // namespace

void TransitionDissolve(const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out, int n,
                        int r, const SDissolvePattern& pattern)
{
    const int w = out.Width(), h = out.Height();
    if (w <= 0 || h <= 0 || n <= 0)
        return;
    static const uint8_t kNoPattern = 0;
    const bool havePattern = pattern.values && pattern.width > 0 && pattern.height > 0;
    const uint8_t* values = havePattern ? pattern.values : &kNoPattern;
    const int pw = havePattern ? pattern.width : 1, ph = havePattern ? pattern.height : 1;
    int threshold = int(255.0 / n * r);
    if (pattern.inverted)
        threshold = 255 - threshold;
    auto showsNew = [&](uint8_t value) {
        return pattern.inverted ? value < threshold : threshold < value;
    };
    const int cellWidth = std::max(1, w / pw);   // a window narrower than the pattern still maps

    // Which pixels of a row show the new picture depends only on the pattern row, so the masks
    // are worked out once for each run of rows that share one.
    std::vector<uint32_t> masks(static_cast<size_t>(w));
    int maskRow = -1;
    for (int y = 0; y < h; ++y) {
        const int j = pattern.stretched ? int(int64_t(y) * ph / h) : y % ph;
        if (j != maskRow) {
            const uint8_t* prow = values + size_t(j) * size_t(pw);
            if (pattern.stretched) {
                // Cells of cellWidth pixels; pixels past the last whole cell belong to the last.
                for (int x = 0, c = 0, left = cellWidth; x < w; ++x) {
                    masks[size_t(x)] = showsNew(prow[c]) ? ~0u : 0u;
                    if (--left == 0 && c < pw - 1) {
                        ++c;
                        left = cellWidth;
                    }
                }
            } else {
                // One pattern row, then copies of it doubling along the row.
                const int first = std::min(w, pw);
                for (int x = 0; x < first; ++x)
                    masks[size_t(x)] = showsNew(prow[x]) ? ~0u : 0u;
                for (int done = first; done < w;) {
                    const int more = std::min(done / pw * pw, w - done);
                    std::memcpy(&masks[size_t(done)], masks.data(), size_t(more) * sizeof(uint32_t));
                    done += more;
                }
            }
            maskRow = j;
        }
        SelectPixels(reinterpret_cast<uint32_t*>(out.Row(y)), reinterpret_cast<const uint32_t*>(oldPicture.Row(y)),
                     reinterpret_cast<const uint32_t*>(newPicture.Row(y)), masks.data(), w);
    }
}

void TransitionWipe(int type, const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out,
                    int n, int r)
{
    const int w = out.Width(), h = out.Height();
    if (w <= 0 || h <= 0 || n <= 0)
        return;
    const int k = n - r;
    const size_t row = out.Stride(), total = out.ByteSize();
    const uint8_t* src = newPicture.Pixels();
    uint8_t* dst = out.Pixels();
    // Lengths of the vertical (whole rows) and horizontal (part of every row) types.
    const size_t vertical = std::min<size_t>(total, size_t(std::max<int64_t>(0, int64_t(h / n) * (k + 2))) * row);
    const size_t horizontal = std::min<size_t>(row, size_t(std::max<int64_t>(0, int64_t(w / n) * (k + 1) * 4)));

    switch (type) {
    case kTransitionUncoverFromTop:
        std::memcpy(dst + total - vertical, src + total - vertical, vertical);
        break;
    case kTransitionUncoverFromBottom:
        std::memcpy(dst, src, vertical);
        break;
    case kTransitionSlideFromTop:
        std::memcpy(dst + total - vertical, src, vertical);
        break;
    case kTransitionSlideFromBottom:
        std::memcpy(dst, src + total - vertical, vertical);
        break;
    case kTransitionUncoverFromLeft:
    case kTransitionUncoverFromRight:
    case kTransitionSlideFromLeft:
    case kTransitionSlideFromRight:
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = src + size_t(y) * row;
            uint8_t* d = dst + size_t(y) * row;
            const size_t end = row - horizontal;
            if (type == kTransitionUncoverFromLeft)
                std::memcpy(d, s, horizontal);
            else if (type == kTransitionUncoverFromRight)
                std::memcpy(d + end, s + end, horizontal);
            else if (type == kTransitionSlideFromLeft)
                std::memcpy(d, s + end, horizontal);
            else
                std::memcpy(d + end, s, horizontal);
        }
        break;
    case kTransitionBlinds:
    case kTransitionSlidingBlinds:
        for (int64_t band = 0; band <= h / n; ++band) {
            const int64_t first = band * n;
            for (int i = 0; i < k; ++i) {
                const int64_t to = first + i, from = type == kTransitionBlinds ? to : first + r + i;
                if (to >= h || from >= h)
                    break;
                std::memcpy(dst + size_t(to) * row, src + size_t(from) * row, row);
            }
        }
        break;
    case kTransitionCrossFade:
        out.Blend(oldPicture, newPicture, std::min(255, int(255.0 / n * k)));
        break;
    default:
        break;
    }
}

} // namespace qlx
