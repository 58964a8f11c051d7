#pragma once
// The projects of a collection name the same files over and over (every page of a disc names its
// sounds, every project its installer): each full Windows path is looked up once a scan, and each
// program planned once, whichever scanner thread asks first.

#include "MachineProbes.h"

#include "platform/files/HostFileSystem.h"

#include <map>
#include <mutex>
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
    // The host file system's look-up of a path (relative ones against files' current directory).
    const SLookup& LookUp(const CHostFileSystem& files, const std::string& windowsPath);
    // How the probes' launcher would run a program; a bare name is the same wherever it is named.
    const SRunPlan& PlanRun(IMachineProbes& probes, const CHostFileSystem& files, const std::string& program);

private:
    std::mutex m_mutex;
    // Entries are never changed once made, so references to them stay good while others are added.
    std::map<std::string, SLookup> m_lookups;
    std::map<std::string, SRunPlan> m_plans;
};

} // namespace qlx::scan
