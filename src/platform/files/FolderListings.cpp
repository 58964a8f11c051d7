#include "platform/files/FolderListings.h"

#include <algorithm>
#include <filesystem>

namespace qlx {

namespace fs = std::filesystem;

bool SHostFolderNames::Contains(const std::string& name) const
{
    return std::binary_search(names.begin(), names.end(), name);
}

SHostFolderNames ListHostFolder(const std::string& hostFolder)
{
    SHostFolderNames listing;
    std::error_code ec;
    for (fs::directory_iterator it(hostFolder, ec), end; !ec && it != end; it.increment(ec))
        listing.names.push_back(it->path().filename().string());
    listing.complete = !ec;
    // The host lists in no stable order; sorted, every look-up picks the same entry.
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

const SHostFolderNames& CFolderListings::Of(const std::string& hostFolder)
{
    return m_folders.Get(hostFolder, [&] { return ListHostFolder(hostFolder); });
}

}  // namespace qlx
