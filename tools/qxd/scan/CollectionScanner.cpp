#include "CollectionScanner.h"

#include "ParallelWork.h"
#include "ProjectScanner.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

namespace qlx::scan {

namespace {

// The probes keep caches and ask libraries that start once: one question at a time.
class CLockedProbes : public IMachineProbes {
public:
    explicit CLockedProbes(IMachineProbes& probes) : m_probes(probes) {}

    SRunPlan PlanRun(const CHostFileSystem& files, std::string_view program) override
    {
        std::lock_guard lock(m_mutex);
        return m_probes.PlanRun(files, program);
    }
    bool HasRuffle() override
    {
        std::lock_guard lock(m_mutex);
        return m_probes.HasRuffle();
    }
    bool HasX11Display() override
    {
        std::lock_guard lock(m_mutex);
        return m_probes.HasX11Display();
    }
    std::optional<std::string> MediaProblem(const std::string& hostPath) override
    {
        std::lock_guard lock(m_mutex);
        return m_probes.MediaProblem(hostPath);
    }
    std::optional<std::string> FindTransitionPlugin(std::string_view name) override
    {
        std::lock_guard lock(m_mutex);
        return m_probes.FindTransitionPlugin(name);
    }

private:
    IMachineProbes& m_probes;
    std::mutex m_mutex;
};

} // namespace

std::vector<SScanItem> ScanItemsOf(const std::vector<std::string>& hostPaths, const std::string& folder)
{
    std::vector<SScanItem> items;
    items.reserve(hostPaths.size());
    // The walk made every path by naming entries below the folder as given, so the shown path is
    // the rest of it; no look at the host (as std::filesystem::relative takes) is needed.
    for (const std::string& host : hostPaths)
        items.push_back({host, std::filesystem::path(host).lexically_relative(folder).string()});
    return items;
}

std::vector<SProjectReport> ScanCollection(const std::vector<SScanItem>& items, const CHostFileSystem& files,
                                           IMachineProbes& probes, unsigned threads, const ScanProgress& progress)
{
    threads = threads == 0 ? ThreadsFor(items.size()) : std::max(1u, std::min<unsigned>(threads, unsigned(items.size())));
    std::vector<SProjectReport> reports(items.size());
    CLockedProbes locked(probes);
    CLookupCache cache;
    std::mutex progressMutex;
    // Each thread's file system is copied here, before any thread runs.
    std::vector<CHostFileSystem> systems(threads, files);
    RunOnThreads(items.size(), threads, [&](unsigned thread) {
        return [&, scanner = std::make_unique<CProjectScanner>(systems[thread], locked, &cache)](size_t i) {
            if (progress) {
                std::lock_guard lock(progressMutex);
                progress(i, items[i]);
            }
            reports[i] = scanner->Scan(items[i].hostPath, items[i].shownPath);
        };
    });
    return reports;
}

} // namespace qlx::scan
