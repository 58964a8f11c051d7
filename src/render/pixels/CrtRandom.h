#pragma once
// The random source of transitions and effects: the 15-bit linear congruential generator of the
// classic C run-time library. Each engine owns one, so a seed fixes every frame it computes and two
// engines never disturb each other's sequence.

#include <cstdint>

namespace qlx {

class CCrtRandom {
public:
    explicit CCrtRandom(uint32_t seed = 1) : m_state(seed) {}

    void Seed(uint32_t seed) { m_state = seed; }
    // Uniform integer 0 .. 32767.
    int Next15()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }
    // Uniform integer -16383 .. 16384 (a 15-bit value shifted down to straddle zero).
    int NextCentred() { return Next15() - 16383; }
    // Uniform real in [0, 1): divided by 32768 so that trunc(r x n) always stays below n.
    double NextUnit() { return Next15() / 32768.0; }

private:
    uint32_t m_state;
};

} // namespace qlx
