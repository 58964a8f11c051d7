#pragma once
// The pixel work of page transitions, one routine or state per family of types. All buffers are
// CDIBSections of one size (the client area); rows are in storage order (row 0 at the bottom).

#include "render/pixels/CrtRandom.h"
#include "render/pixels/DIBSection.h"
#include "render/transitions/TransitionTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qlx {

struct SDissolvePattern {
    const uint8_t* values = nullptr;   // one byte per cell; pattern row j applies to buffer rows j, j + height, ...
    int width = 0;
    int height = 0;
    bool stretched = false;            // flag A: one pattern over the whole window
    bool inverted = false;             // flag B
};

// Type 1 at step (n, r): a pixel shows the new picture when the threshold has passed its pattern
// value. A missing pattern counts as one cell of value 0.
void TransitionDissolve(const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out, int n,
                        int r, const SDissolvePattern& pattern);
// Types 2 to 12 at step (n, r): wipes, slides, blinds and the cross-fade.
void TransitionWipe(int type, const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out,
                    int n, int r);

// Type 13: the new page burns through the old one along a noise map.
class CTransitionBurn {
public:
    void Prepare(int width, int height, CCrtRandom& random);
    void Render(const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out, double progress) const;
    void Clear();
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    int32_t NoiseAt(int x, int row) const { return m_noise[size_t(row) * size_t(m_width) + size_t(x)]; }

private:
    std::vector<int32_t> m_noise;   // width x height, storage rows
    int m_width = 0;
    int m_height = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
};

// Types 14 and 15: the old page's pixels fly to random targets beyond the top (14) or bottom (15).
class CTransitionScatter {
public:
    void Prepare(int width, int height, CCrtRandom& random);
    void Render(bool turned, const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out,
                double progress) const;
    void Clear();
    // Target column and row (buffer rows) of the pixel at (x, row) of the unturned picture.
    int TargetX(int x, int row) const;
    int TargetY(int x, int row) const;

private:
    // Target minus position, per pixel: 16 bits when the window is small enough for them (the
    // offsets are read on every step, so their size is most of the step's memory traffic).
    std::vector<int16_t> m_dx16, m_dy16;
    std::vector<int32_t> m_dx32, m_dy32;
    std::vector<int32_t> m_rowLowest;   // the smallest row offset of each row
    int m_width = 0;
    int m_height = 0;
};

// Types 16 and 17: one page rolls up over (16) or unrolls onto (17) the other on a cylinder.
class CTransitionRoll {
public:
    static constexpr int kSamples = 250;
    static constexpr int kRadius = 125;

    void Prepare();
    void Render(bool unroll, const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out,
                double progress) const;
    int Offset(int i) const { return m_offset[size_t(i)]; }
    int Height(int i) const { return m_height[size_t(i)]; }
    double Shading(int i) const { return m_shading[size_t(i)]; }
    // The roll line (a buffer row) at a progress.
    static int RollLine(bool unroll, int height, double progress);

private:
    std::array<int, kSamples> m_offset{};
    std::array<int, kSamples> m_height{};
    std::array<double, kSamples> m_shading{};
    std::vector<uint8_t> m_shade;   // kSamples x 256: byte darkened by sample i's shading
};

} // namespace qlx
