#pragma once
// Runs a test body once with the AVX2 loops (where the processor has them) and once with the
// portable ones, which must give the same results.

#include "render/pixels/VectorLoops.h"

#include <gtest/gtest.h>

namespace qlx::test {

template <typename Body>
void ForEachLoopCompilation(Body body)
{
    for (const bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 loops" : "portable loops");
        AllowAvx2Loops(avx2);
        body();
    }
    AllowAvx2Loops(true);
}

} // namespace qlx::test
