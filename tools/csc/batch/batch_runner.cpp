// SPDX-License-Identifier: BSD-3-Clause
#include "batch/batch_runner.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

// Spreads numbered items over a few threads that draw from one shared counter, so a slow item does
// not hold up the others. Exceptions from the work become failed results, and a mutex serialises
// the reports.
unsigned AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// An item that throws (memory running out among them) fails alone instead of ending the batch.
ItemResult Attempt(const std::function<ItemResult(std::size_t)>& work, std::size_t index) {
    try {
        return work(index);
    } catch (const std::bad_alloc&) {
        return {false, "out of memory"};
    } catch (const std::exception& failure) {
        return {false, failure.what()};
    } catch (...) {
        return {false, "unexpected failure"};
    }
}

}  // namespace

std::vector<ItemResult> RunBatch(std::size_t count, unsigned jobs, const std::function<ItemResult(std::size_t)>& work,
                                 const std::function<void(std::size_t, const ItemResult&)>& done) {
    std::vector<ItemResult> results(count);
    std::atomic<std::size_t> next{0};
    std::mutex reporting;
    const auto worker = [&] {
        // The atomic increment gives each index to one worker; a worker stops when its draw
        // reaches count.
        for (std::size_t i = next++; i < count; i = next++) {
            ItemResult result = Attempt(work, i);
            std::lock_guard<std::mutex> hold(reporting);
            // Reported before the move below, which may empty the error text.
            done(i, result);
            results[i] = std::move(result);
        }
    };
    // No more threads than items: 8 jobs for 3 items give 3, and 0 jobs count as 1.
    const std::size_t threads = std::min<std::size_t>(std::max(1u, jobs), count);
    if (threads <= 1) {
        worker();
        return results;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    // Starts at 1 because the calling thread is a worker too.
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    // The workers use this function's locals by reference, so all must end before it returns.
    for (std::thread& thread : pool) thread.join();
    return results;
}
