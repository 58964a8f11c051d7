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

bool HostEntryExists(const std::string& hostPath)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(hostPath, ec));
}

std::string JoinHostPath(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

const SHostFolderNames& CFolderListings::Of(const std::string& hostFolder)
{
    return m_folders.Get(hostFolder, [&] { return ListHostFolder(hostFolder); });
}

bool CFolderListings::Holds(const std::string& hostFolder, const std::string& name)
{
    // A listing that broke off cannot tell; the host can (a folder one may enter but not list).
    if (const SHostFolderNames* listed = m_folders.Find(hostFolder); listed && listed->complete)
        return listed->Contains(name);
    const std::string path = JoinHostPath(hostFolder, name);
    return m_entries.Get(path, [&] { return HostEntryExists(path); });
}

}  // namespace qlx
