// Loads arbitrary bytes as a project. Embedded files are kept in memory (no folder), so the
// target touches no files; a load that succeeds must hold its pages, one that fails none. The
// same bytes are loaded again checking the pictures without decoding them: that load must decide
// as the first did, with the same failure, unless it says it cannot tell.

#include "model/Project.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qlx::CLoadOptions options;
    options.keepStoredPictures = (size & 1) != 0;
    options.applyCorrections = (size & 2) == 0;
    qlx::CProjectLoadResult result = qlx::LoadProject(std::span(data, size), options);
    if (result.ok != (result.pageManager != nullptr))
        std::abort();
    if (result.ok)
        result.pageManager->FindObject("Master Layer::x");
    options.buildPictures = false;
    const qlx::CProjectLoadResult checked = qlx::LoadProject(std::span(data, size), options);
    if (!checked.picturesUndecided && (checked.ok != result.ok || checked.error != result.error))
        std::abort();
    return 0;
}
