/* Example transition plug-in: the new page opens from the middle of the window as a circle
 * (effect number 0 or 1) or a diamond (effect number 2).
 *
 * The player hands over three buffers of width x height pixels (4 bytes B, G, R, x; rows
 * bottom-up): the output it shows, the old page and the new page; then it calls Next with the
 * progress from 0 to 1 for every frame. Every entry point is optional. */

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static uint32_t* g_output;
static const uint32_t* g_old;
static const uint32_t* g_new;
static int g_width;
static int g_height;
static int g_effect;

EXPORT void SetBuffer(void* output) { g_output = (uint32_t*)output; }
EXPORT void SetBufferIn(void* oldPixels) { g_old = (const uint32_t*)oldPixels; }
EXPORT void SetBufferOut(void* newPixels) { g_new = (const uint32_t*)newPixels; }
EXPORT void SetDim(int width, int height)
{
    g_width = width;
    g_height = height;
}
EXPORT void SetType(int effect) { g_effect = effect; }

static int Inside(double dx, double dy, int diamond, double limit)
{
    const double d = diamond ? fabs(dx) + fabs(dy) : dx * dx + dy * dy;
    return d <= limit;
}

EXPORT void Next(float progress)
{
    if (!g_output || !g_old || !g_new || g_width <= 0 || g_height <= 0)
        return;
    if (progress < 0)
        progress = 0;
    if (progress > 1)
        progress = 1;
    const double cx = (g_width - 1) / 2.0, cy = (g_height - 1) / 2.0;
    const int diamond = g_effect == 2;
    /* The opening reaches the corners when the progress reaches 1. */
    const double reach = progress * (diamond ? cx + cy : sqrt(cx * cx + cy * cy));
    const double limit = diamond ? reach : reach * reach;
    for (int y = 0; y < g_height; ++y) {
        const size_t row = (size_t)y * (size_t)g_width;
        const double dy = y - cy;
        /* The opening meets a row in one run of pixels: estimate its ends, then settle them
         * with the exact test. */
        const double room = diamond ? limit - fabs(dy) : limit - dy * dy;
        int first = g_width, last = -1;
        if (room >= 0) {
            const double half = diamond ? room : sqrt(room);
            first = (int)fmax(0, fmin(g_width - 1, ceil(cx - half)));
            last = (int)fmax(0, fmin(g_width - 1, floor(cx + half)));
            while (first > 0 && Inside(first - 1 - cx, dy, diamond, limit))
                --first;
            while (first <= last && !Inside(first - cx, dy, diamond, limit))
                ++first;
            while (last + 1 < g_width && Inside(last + 1 - cx, dy, diamond, limit))
                ++last;
            while (last >= first && !Inside(last - cx, dy, diamond, limit))
                --last;
            if (first > last) {
                first = g_width;
                last = -1;
            }
        }
        if (first > last) {
            memcpy(g_output + row, g_old + row, (size_t)g_width * sizeof(uint32_t));
            continue;
        }
        memcpy(g_output + row, g_old + row, (size_t)first * sizeof(uint32_t));
        memcpy(g_output + row + first, g_new + row + first, (size_t)(last - first + 1) * sizeof(uint32_t));
        memcpy(g_output + row + last + 1, g_old + row + last + 1, (size_t)(g_width - 1 - last) * sizeof(uint32_t));
    }
}
