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
        for (int x = 0; x < g_width; ++x) {
            const double dx = x - cx;
            const double d = diamond ? fabs(dx) + fabs(dy) : dx * dx + dy * dy;
            g_output[row + x] = d <= limit ? g_new[row + x] : g_old[row + x];
        }
    }
}
