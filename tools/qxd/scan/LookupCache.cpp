#include "LookupCache.h"

#include "platform/files/Paths.h"

#include <cctype>
#include <filesystem>

namespace qlx::scan {

namespace {

// What a look-up's answer depends on: the text, and for a text without its own drive and root the
// current directory. Two texts that name the same file are two keys, looked up once each.
std::string KeyOf(const CHostFileSystem& files, const std::string& windowsPath)
{
    const bool rooted = windowsPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(windowsPath[0])) &&
                        windowsPath[1] == ':' && IsPathSeparator(windowsPath[2]);
    return rooted ? windowsPath : files.CurrentDirectory() + '\n' + windowsPath;
}

} // namespace

const SLookup& CLookupCache::LookUp(const CHostFileSystem& files, const std::string& windowsPath)
{
    return m_lookups.Get(KeyOf(files, windowsPath), [&] {
        SLookup lookup;
        lookup.host = files.ToHost(windowsPath);
        std::error_code error;
        const std::filesystem::file_status status =
            lookup.host ? std::filesystem::status(*lookup.host, error) : std::filesystem::file_status();
        lookup.exists = std::filesystem::exists(status);
        lookup.isFolder = std::filesystem::is_directory(status);
        return lookup;
    });
}

const SRunPlan& CLookupCache::PlanRun(IMachineProbes& probes, const CHostFileSystem& files, const std::string& program)
{
    const bool bare = program.find_first_of("\\/:") == std::string::npos;
    return m_plans.Get(bare ? program : KeyOf(files, program), [&] { return probes.PlanRun(files, program); });
}

} // namespace qlx::scan
