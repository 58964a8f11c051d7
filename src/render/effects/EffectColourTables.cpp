/*
 * Builds the 256-entry colour tables that turn an effect's value into a pixel. The selectable
 * modes derive their entries from hue and lightness, from bell curves or from ramps over the two
 * given colours, while the fire and flame tables are fixed. Channels computed as fractions go
 * through one clamping conversion to bytes; the ramps work on byte values directly. The functions
 * share no state, so a table depends on its arguments alone and can be packed into pixels once and
 * reused.
 */
#include "render/effects/EffectColourTables.h"

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

struct SRgb {
    double r, g, b;   // 0 .. 1
};

// Gives one channel as a trapezoid over the hue circle: it rises from p to q in the first sixth,
// stays at q up to a half, falls back by two thirds and then rests at p. One wrap each way
// suffices because the callers shift a hue within 0 .. 1 by at most a third.
double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Hue 0 with s = 1 and l = 0.5 gives q = 1 and p = 0, hence pure red. Without saturation the hue
// has no effect and all channels equal l.
SRgb FromHsl(double h, double s, double l)
{
    if (s == 0)
        return {l, l, l};
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return {HueToChannel(p, q, h + 1.0 / 3), HueToChannel(p, q, h), HueToChannel(p, q, h - 1.0 / 3)};
}

// Truncates, so 0.5 becomes 127. The clamp is needed because the lift in mode 1 can push a sum
// slightly above 1.
uint8_t ToByte(double unit) { return uint8_t(std::clamp(int(unit * 255), 0, 255)); }

double Bell(double v) { return std::exp(-std::fabs(v)); }

} // namespace

std::array<uint32_t, 256> SColourTable::Pixels() const
{
    std::array<uint32_t, 256> out{};
    for (int k = 0; k < 256; ++k)
        out[size_t(k)] = Pixel(k);
    return out;
}

SColourTable MakeColourTable(int mode, TColor colourA, TColor colourB)
{
    SColourTable t;
    const int ar = ColorRed(colourA), ag = ColorGreen(colourA), ab = ColorBlue(colourA);
    const int br = ColorRed(colourB), bg = ColorGreen(colourB), bb = ColorBlue(colourB);
    for (int k = 0; k < 256; ++k) {
        const size_t i = size_t(k);
        switch (mode) {
        // The hue falls from 5/6 to 0 and so leaves out a sixth of the circle, which keeps the two
        // ends from meeting in the same colour.
        case 0: {
            // Red and blue trade places: the rainbow runs from blue at 0 to red at 255.
            const SRgb c = FromHsl((1 - k / 255.0) * 5 / 6, 1, 0.5);
            t.red[i] = ToByte(c.b);
            t.green[i] = ToByte(c.g);
            t.blue[i] = ToByte(c.r);
            break;
        }
        case 1: {
            const double x = k / 255.0;
            // Held at 1 beyond 0.9, so this curve does not fall off again after its peak at 0.8.
            double r = x > 0.9 ? 1 : Bell(std::pow((x - 0.8) * 10 / 3, 4));
            double g = Bell(std::pow((x - 0.5) * 10 / 3, 4));
            double b = x >= 0.2 ? Bell(std::pow((x - 0.2) * 10 / 3, 4)) : Bell(std::pow((0.2 - x) * 20 / 3, 4));
            // The lift is about 0.001 just above 0.8 and 1 at x = 1, so it joins without a visible
            // step and ends in white.
            if (x > 0.8) {
                const double lift = Bell(std::pow((1 - x) * 200 / 21, 3));
                g += lift;
                b += lift;
            }
            // The local r fills the green channel and g the red one.
            t.red[i] = ToByte(g);
            t.green[i] = ToByte(r);
            t.blue[i] = ToByte(b);
            break;
        }
        case 2:
        case 3: {
            // Hue and saturation are fixed and k is the lightness, so the table runs from black
            // through the tint to white.
            const SRgb c = FromHsl(mode == 2 ? 2.0 / 3 : 1.0 / 3, 2.0 / 3, k / 255.0);
            t.red[i] = ToByte(c.r);
            t.green[i] = ToByte(c.g);
            t.blue[i] = ToByte(c.b);
            break;
        }
        case 4:
            t.red[i] = uint8_t(ar + (br - ar) / 255.0 * k);
            t.green[i] = uint8_t(ag + (bg - ag) / 255.0 * k);
            t.blue[i] = uint8_t(ab + (bb - ab) / 255.0 * k);
            break;
        case 5:
            // A fades from full at 0 to nothing, then B rises from 0 at k = 128; a channel of 255
            // reaches 253 at k = 255.
            if (k < 128) {
                t.red[i] = uint8_t(ar * (128 - k) / 128);
                t.green[i] = uint8_t(ag * (128 - k) / 128);
                t.blue[i] = uint8_t(ab * (128 - k) / 128);
            } else {
                t.red[i] = uint8_t(br * (k - 128) / 128);
                t.green[i] = uint8_t(bg * (k - 128) / 128);
                t.blue[i] = uint8_t(bb * (k - 128) / 128);
            }
            break;
        case 6:
            // The halves do not join smoothly: A climbs to 127/128 of its value at k = 127, and B
            // starts at full strength at 128.
            if (k < 128) {
                t.red[i] = uint8_t(ar * k / 128);
                t.green[i] = uint8_t(ag * k / 128);
                t.blue[i] = uint8_t(ab * k / 128);
            } else {
                t.red[i] = uint8_t(br * (256 - k) / 128);
                t.green[i] = uint8_t(bg * (256 - k) / 128);
                t.blue[i] = uint8_t(bb * (256 - k) / 128);
            }
            break;
        default:
            break;
        }
    }
    return t;
}

SColourTable MakeFireTable()
{
    SColourTable t;
    for (int k = 0; k < 256; ++k) {
        const size_t i = size_t(k);
        // Value 100 gives red 255, green 3 * 15 = 45 and blue 0.
        t.red[i] = uint8_t(k < 85 ? std::min(255, 3 * k) : 255);
        t.green[i] = uint8_t(k < 85 ? 0 : k < 170 ? 3 * (k - 85) : 255);
        t.blue[i] = uint8_t(k < 170 ? 0 : std::min(255, 3 * (k - 170)));
    }
    return t;
}

SColourTable MakeFlameTable()
{
    SColourTable t;
    // The segments below set entries 0 to 127; the upper half keeps this white.
    t.red.fill(255);
    t.green.fill(255);
    t.blue.fill(255);
    auto set = [&](int k, int r, int g, int b) {
        t.red[size_t(k)] = uint8_t(r & 255);
        t.green[size_t(k)] = uint8_t(g & 255);
        t.blue[size_t(k)] = uint8_t(b & 255);
    };
    for (int k = 0; k <= 32; ++k)
        set(k, 0, 0, 0);
    for (int i = 0; i < 16; ++i)
        set(32 + i, 2 * i, 2 * i, 4 * i);
    for (int i = 0; i < 16; ++i)
        set(48 + i, 6 * i + 32, 3 * i + 32, i + 64);
    // Negative results rely on the byte mask in set: red starts at -128, stored as 128, and
    // reaches -5, stored as 251. That carries on from 122 at entry 63.
    for (int i = 0; i < 32; ++i)
        set(64 + i, 127 * i / 32 - 128, 4 * (i + 20), 3 * i + 80);
    for (int i = 0; i < 32; ++i)
        set(96 + i, 255, 47 * i / 32 - 48, 79 * i / 32 - 80);
    return t;
}

} // namespace qlx
