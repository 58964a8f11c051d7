// Loads arbitrary bytes as a project. Embedded files are kept in memory (no folder), so the
// target touches no files; a load that succeeds must hold its pages, one that fails none.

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
    return 0;
}
