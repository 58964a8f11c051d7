#include "LookupCache.h"

#include <filesystem>

namespace qlx::scan {

const SLookup& CLookupCache::LookUp(const CHostFileSystem& files, const std::string& windowsPath)
{
    const std::string key = files.FullPath(windowsPath).value_or(windowsPath);
    {
        std::lock_guard lock(m_mutex);
        auto known = m_lookups.find(key);
        if (known != m_lookups.end())
            return known->second;
    }
    // Looked up outside the lock: two threads may both look, and the first answer stays.
    SLookup lookup;
    lookup.host = files.ToHost(windowsPath);
    std::error_code error;
    const std::filesystem::file_status status =
        lookup.host ? std::filesystem::status(*lookup.host, error) : std::filesystem::file_status();
    lookup.exists = std::filesystem::exists(status);
    lookup.isFolder = std::filesystem::is_directory(status);
    std::lock_guard lock(m_mutex);
    return m_lookups.emplace(key, std::move(lookup)).first->second;
}

const SRunPlan& CLookupCache::PlanRun(IMachineProbes& probes, const CHostFileSystem& files, const std::string& program)
{
    const bool bare = program.find_first_of("\\/:") == std::string::npos;
    const std::string key = bare ? program : files.FullPath(program).value_or(program);
    {
        std::lock_guard lock(m_mutex);
        auto known = m_plans.find(key);
        if (known != m_plans.end())
            return known->second;
    }
    SRunPlan plan = probes.PlanRun(files, program);
    std::lock_guard lock(m_mutex);
    return m_plans.emplace(key, std::move(plan)).first->second;
}

} // namespace qlx::scan
