// Transition types 1 to 12: the pattern dissolve, wipes and slides of whole bytes, blinds and the
// cross-fade. Step (n, r): r counts down from n to 0, k = n - r counts up.

#include "render/TransitionEffects.h"

#include <algorithm>
#include <cstring>

namespace qlx {

// Picks old or new for each pixel by comparing its pattern value with a threshold that falls from
// about 255 to 0 as r counts down. With n = 10 and r = 5 the threshold is 127 and values above it
// show the new picture; an inverted pattern uses 128 and shows it for values below.
void TransitionDissolve(const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out, int n,
                        int r, const SDissolvePattern& pattern)
{
    const int w = out.Width(), h = out.Height();
    if (w <= 0 || h <= 0 || n <= 0)
        return;
    static const uint8_t kNoPattern = 0;
    const bool havePattern = pattern.values && pattern.width > 0 && pattern.height > 0;
    // A missing pattern becomes a single cell of value 0, so the loops below need no special case.
    const uint8_t* values = havePattern ? pattern.values : &kNoPattern;
    const int pw = havePattern ? pattern.width : 1, ph = havePattern ? pattern.height : 1;
    int threshold = int(255.0 / n * r);
    if (pattern.inverted)
        threshold = 255 - threshold;

    // Pattern column of every buffer column, worked out once per step.
    std::vector<int> column(static_cast<size_t>(w));
    // Columns get cells of fixed width and the last cell takes the remainder: w = 100 and pw = 8
    // give cells of 12, and x = 99 is held at column 7. Rows are scaled evenly instead.
    const int cellWidth = std::max(1, w / pw);   // a window narrower than the pattern still maps
    for (int x = 0; x < w; ++x)
        column[size_t(x)] = pattern.stretched ? std::min(pw - 1, x / cellWidth) : x % pw;

    for (int y = 0; y < h; ++y) {
        const int j = pattern.stretched ? int(int64_t(y) * ph / h) : y % ph;
        const uint8_t* prow = values + size_t(j) * size_t(pw);
        const uint32_t* a = reinterpret_cast<const uint32_t*>(oldPicture.Row(y));
        const uint32_t* b = reinterpret_cast<const uint32_t*>(newPicture.Row(y));
        uint32_t* d = reinterpret_cast<uint32_t*>(out.Row(y));
        if (pattern.inverted) {
            for (int x = 0; x < w; ++x)
                d[x] = prow[column[size_t(x)]] < threshold ? b[x] : a[x];
        } else {
            for (int x = 0; x < w; ++x)
                d[x] = threshold < prow[column[size_t(x)]] ? b[x] : a[x];
        }
    }
}

// Apart from type 12, this copies just the uncovered part of newPicture and leaves the rest of out
// as it was, so out must already hold the old picture or an earlier step. Both buffers are
// addressed with the stride and size of out and must share its layout.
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
    // For w = 640 and n = 20 this is 128 bytes at k = 0 and the full 2560 at k = 19. The lower
    // bound stops a negative k from turning into a huge size_t.
    const size_t horizontal = std::min<size_t>(row, size_t(std::max<int64_t>(0, int64_t(w / n) * (k + 1) * 4)));

    switch (type) {
    case 2:
        std::memcpy(dst + total - vertical, src + total - vertical, vertical);
        break;
    case 3:
        std::memcpy(dst, src, vertical);
        break;
    // Types 6 and 7 copy between opposite ends of the buffers, so the new picture slides in,
    // whereas 2 and 3 uncover it in place. Types 8 and 9 differ from 4 and 5 in the same way
    // within a row.
    case 6:
        std::memcpy(dst + total - vertical, src, vertical);
        break;
    case 7:
        std::memcpy(dst, src + total - vertical, vertical);
        break;
    case 4:
    case 5:
    case 8:
    case 9:
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = src + size_t(y) * row;
            uint8_t* d = dst + size_t(y) * row;
            const size_t end = row - horizontal;
            if (type == 4)
                std::memcpy(d, s, horizontal);
            else if (type == 5)
                std::memcpy(d + end, s + end, horizontal);
            else if (type == 8)
                std::memcpy(d, s + end, horizontal);
            else
                std::memcpy(d + end, s, horizontal);
        }
        break;
    case 10:
    case 11:
        // The extra band covers the rows left over when n does not divide h; the break below ends
        // it at the picture's edge.
        for (int64_t band = 0; band <= h / n; ++band) {
            const int64_t first = band * n;
            for (int i = 0; i < k; ++i) {
                // Type 11 reads r rows further on, so each slat slides in: with n = 10 and r = 7,
                // rows 0 to 2 of a band receive its rows 7 to 9.
                const int64_t to = first + i, from = type == 10 ? to : first + r + i;
                if (to >= h || from >= h)
                    break;
                std::memcpy(dst + size_t(to) * row, src + size_t(from) * row, row);
            }
        }
        break;
    case 12:
        out.Blend(oldPicture, newPicture, std::min(255, int(255.0 / n * k)));
        break;
    default:
        break;
    }
}

} // namespace qlx
