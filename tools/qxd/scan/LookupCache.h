#pragma once
// The projects of a collection name the same files over and over (every page of a disc names its
// sounds, every project its installer): each path is looked up once a scan (a relative one once
// for each current directory), and each program planned once, whichever scanner thread asks
// first. The look-ups themselves list each host folder once a scan (the folder listings the
// scanners' file systems keep).

#include "MachineProbes.h"

#include "platform/SharedAnswers.h"
#include "platform/files/HostFileSystem.h"

#include <memory>
#include <optional>
#include <string>

namespace qlx::scan {

struct SLookup {
    std::optional<std::string> host;   // the host path, existing or not
    bool exists = false;
    bool isFolder = false;
};

class CLookupCache {
public:
    // For the file systems of this scan's scanners, which see the folders as they were when first
    // listed: the scan reads a collection and changes nothing in it.
    const std::shared_ptr<CFolderListings>& Listings() const { return m_listings; }

    // The host file system's look-up of a path (relative ones against files' current directory).
    const SLookup& LookUp(const CHostFileSystem& files, const std::string& windowsPath);
    // How the probes' launcher would run a program; a bare name is the same wherever it is named.
    const SRunPlan& PlanRun(IMachineProbes& probes, const CHostFileSystem& files, const std::string& program);

private:
    std::shared_ptr<CFolderListings> m_listings = std::make_shared<CFolderListings>();
    CSharedAnswers<SLookup> m_lookups;
    CSharedAnswers<SRunPlan> m_plans;
};

} // namespace qlx::scan
