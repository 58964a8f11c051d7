#pragma once
// Work over a list of items on several threads: each thread takes the next item nobody has taken,
// so that slow items hold up no others, and puts its results where the item's index says,
// whatever order the threads finish in.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace qlx::scan {

// One thread per processor, at most 8, and only as many as have minItems items each.
inline unsigned ThreadsFor(size_t items, size_t minItems = 1)
{
    const size_t wanted = (items + minItems - 1) / std::max<size_t>(minItems, 1);
    return unsigned(std::clamp<size_t>(std::min<size_t>(wanted, std::thread::hardware_concurrency()), 1, 8));
}

// Calls makeWorker(thread) once on each of the threads (the calling thread is thread 0), and the
// worker it returns with each index below count that the thread takes.
template <typename MakeWorker>
void RunOnThreads(size_t count, unsigned threads, MakeWorker makeWorker)
{
    std::atomic<size_t> next{0};
    auto run = [&](unsigned thread) {
        auto worker = makeWorker(thread);
        for (size_t i = next++; i < count; i = next++)
            worker(i);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(run, t);
    run(0);
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace qlx::scan
