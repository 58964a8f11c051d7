#pragma once
// Scans one file the way the player would take it: reads it as a project or as a stand-alone file,
// counts what it holds, resolves every file it names with the player's path macros (the project's
// folder as "<SrcDir>") and host file look-ups, asks the machine probes what is missing, and draws
// the verdict. Never fails: a file that does not load gets a report that says why.

#include "LookupCache.h"
#include "MachineProbes.h"
#include "ScanReport.h"

#include "platform/files/HostFileSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace qlx::scan {

class CProjectScanner {
public:
    // files: the player's host file system (drives, the C: folders, the CD); each project gets a
    // copy whose current directory is the project's folder, and which looks up names in the
    // cache's folder listings.
    // cache: shared by the scanners of one scan; without one the scanner keeps its own.
    CProjectScanner(const CHostFileSystem& files, IMachineProbes& probes, CLookupCache* cache = nullptr);

    // hostPath: the file; shownPath: how the report names it.
    SProjectReport Scan(const std::string& hostPath, const std::string& shownPath);

private:
    IMachineProbes& m_probes;
    std::unique_ptr<CLookupCache> m_ownCache;
    CLookupCache& m_cache;
    CHostFileSystem m_files;
    // The bytes of the file being scanned; kept from file to file, so that its memory is not
    // given back and taken again for each.
    std::vector<uint8_t> m_bytes;
};

} // namespace qlx::scan
