#pragma once
// Scans the files of a collection on several threads: each thread has its own project scanner
// (and host file system copy), the machine probes are asked one question at a time, and the
// reports come back in the order of the files, whatever order the threads finish in.

#include "MachineProbes.h"
#include "ScanReport.h"

#include "platform/files/HostFileSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace qlx::scan {

struct SScanItem {
    std::string hostPath;
    std::string shownPath;
};

// The files a folder walk found, each shown by its path below folder.
std::vector<SScanItem> ScanItemsOf(const std::vector<std::string>& hostPaths, const std::string& folder);

// Called as each file is taken up: how many were taken up before it, and the file. Calls never
// overlap.
using ScanProgress = std::function<void(size_t started, const SScanItem& item)>;

// threads: 0 takes one per processor, at most 8.
std::vector<SProjectReport> ScanCollection(const std::vector<SScanItem>& items, const CHostFileSystem& files,
                                           IMachineProbes& probes, unsigned threads = 0,
                                           const ScanProgress& progress = {});

} // namespace qlx::scan
