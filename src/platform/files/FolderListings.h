#pragma once

// The names in host folders, each folder listed once and then kept, and the entries looked at by
// name, kept too. A host file system given them (CHostFileSystem::KeepFolderListings) answers its
// look-ups from what is kept: whether the exact name is there, the name that differs in letter
// case only, the long name of a short name, instead of looking at the host for every name and
// listing a folder again for every name it does not find at once. The answers are those the host
// gave the first time and never follow later changes, so they are for one piece of work over a
// tree that stays as it is meanwhile (a scan of a collection), never for the player itself. Safe to
// share between threads.

#include "platform/SharedAnswers.h"

#include <string>
#include <vector>

namespace qlx {

// The names of one host folder as the host lists them, UTF-8, sorted by their bytes, without "."
// and "..". When the listing broke off (or the folder could not be opened at all) it holds the
// names read until then and is not complete.
struct SHostFolderNames {
    std::vector<std::string> names;
    bool complete = false;

    // Only a complete listing can say a name is not there.
    bool Contains(const std::string& name) const;
};

SHostFolderNames ListHostFolder(const std::string& hostFolder);
// Whether the host has an entry at the path (a link counts, wherever it points).
bool HostEntryExists(const std::string& hostPath);
// folder/name, with no second slash after a folder that ends with one (the root).
std::string JoinHostPath(const std::string& folder, const std::string& name);

class CFolderListings {
public:
    // The listing of hostFolder, made on the first call for it; it lives as long as this object.
    const SHostFolderNames& Of(const std::string& hostFolder);
    // Whether hostFolder holds an entry of exactly this name: from its listing when it has been
    // listed completely, else from a look at the entry, which is kept too. No folder is listed
    // for this: most names are found as they are written, and the folders on their way (a home
    // folder, /tmp) can be large.
    bool Holds(const std::string& hostFolder, const std::string& name);

private:
    CSharedAnswers<SHostFolderNames> m_folders;
    CSharedAnswers<bool> m_entries;   // by host path
};

}  // namespace qlx
