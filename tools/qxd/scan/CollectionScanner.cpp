#include "CollectionScanner.h"

#include "ProjectScanner.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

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
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(items.size())));
    std::vector<SProjectReport> reports(items.size());
    CLockedProbes locked(probes);
    CLookupCache cache;
    std::atomic<size_t> next{0};
    std::mutex progressMutex;
    // Each thread's file system is copied here, before any thread runs.
    std::vector<CHostFileSystem> systems(threads, files);
    auto work = [&](CHostFileSystem& own) {
        CProjectScanner scanner(own, locked, &cache);
        for (size_t i = next++; i < items.size(); i = next++) {
            if (progress) {
                std::lock_guard lock(progressMutex);
                progress(i, items[i]);
            }
            reports[i] = scanner.Scan(items[i].hostPath, items[i].shownPath);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work, std::ref(systems[t]));
    work(systems[0]);
    for (std::thread& thread : pool)
        thread.join();
    return reports;
}

} // namespace qlx::scan
