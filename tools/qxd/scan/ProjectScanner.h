#pragma once
// Scans one file the way the player would take it: reads it as a project or as a stand-alone file,
// counts what it holds, resolves every file it names with the player's path macros (the project's
// folder as "<SrcDir>") and host file look-ups, asks the machine probes what is missing, and draws
// the verdict. Never fails: a file that does not load gets a report that says why.

#include "MachineProbes.h"
#include "ScanReport.h"

#include "platform/files/HostFileSystem.h"

#include <map>
#include <optional>
#include <string>

namespace qlx::scan {

class CProjectScanner {
public:
    // files: the player's host file system (drives, the C: folders, the CD); each project gets a
    // copy whose current directory is the project's folder.
    CProjectScanner(const CHostFileSystem& files, IMachineProbes& probes);

    // hostPath: the file; shownPath: how the report names it.
    SProjectReport Scan(const std::string& hostPath, const std::string& shownPath);

    // What a look-up found for one full Windows path.
    struct SLookup {
        std::optional<std::string> host;   // the host path, existing or not
        bool exists = false;
        bool isFolder = false;
    };
    // The projects of a collection name the same files over and over: each full path is looked
    // up once a scan (and each program planned once).
    const SLookup& LookUp(const CHostFileSystem& files, const std::string& windowsPath);
    const SRunPlan& PlanRun(const CHostFileSystem& files, const std::string& program);

private:
    const CHostFileSystem& m_files;
    IMachineProbes& m_probes;
    std::map<std::string, SLookup> m_lookups;
    std::map<std::string, SRunPlan> m_plans;
};

} // namespace qlx::scan
