// SPDX-License-Identifier: BSD-3-Clause
// The batch runner: every item once, at most `jobs` at a time, reports one at a time, results in
// item order, and an item that throws fails alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include "batch/batch_runner.h"

namespace {

// Drives RunBatch with callbacks that count what happens, then checks its promises from those
// counts and from the returned results. Item callbacks overlap on several threads, so what they
// share is atomic. The report callback appends to a plain vector, which is sound only while
// reports come one at a time, the very thing it checks.
TEST(BatchRunner, EveryItemOnceAtMostJobsAtATime) {
    for (const unsigned jobs : {1u, 3u, 8u}) {
        SCOPED_TRACE(jobs);
        constexpr std::size_t kItems = 40;
        std::atomic<int> inFlight{0}, mostInFlight{0}, reporting{0};
        // Sized at once, because atomics cannot be moved by a growing vector.
        std::vector<std::atomic<int>> runs(kItems);
        std::vector<std::size_t> reported;
        const auto results = RunBatch(
            kItems, jobs,
            [&](std::size_t i) {
                const int now = ++inFlight;
                // Raises the maximum to now. A failed exchange reloads seen, so the loop ends once
                // this or another thread has stored a value at least as large.
                for (int seen = mostInFlight; now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {
                }
                ++runs[i];
                // Holds the item in flight long enough for others to overlap it; the check for
                // more than one at a time depends on that.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --inFlight;
                // Items 3, 10, 17, 24, 31 and 38 fail, each with its own text, so a result in the
                // wrong slot shows.
                return ItemResult{i % 7 != 3, i % 7 == 3 ? "item " + std::to_string(i) : ""};
            },
            [&](std::size_t i, const ItemResult&) {
                EXPECT_EQ(++reporting, 1) << "two reports at once";
                reported.push_back(i);
                --reporting;
            });
        ASSERT_EQ(results.size(), kItems);
        for (std::size_t i = 0; i < kItems; ++i) {
            EXPECT_EQ(runs[i], 1) << i;
            EXPECT_EQ(results[i].ok, i % 7 != 3) << i;
            if (!results[i].ok) {
                EXPECT_EQ(results[i].error, "item " + std::to_string(i));
            }
        }
        EXPECT_EQ(reported.size(), kItems);
        EXPECT_LE(mostInFlight.load(), int(jobs));
        if (jobs > 1) {
            EXPECT_GT(mostInFlight.load(), 1) << "the items ran one at a time";
        }
    }
}

TEST(BatchRunner, AnItemThatThrowsFailsAlone) {
    const auto results = RunBatch(
        4, 2,
        [](std::size_t i) -> ItemResult {
            // Expected below as "out of memory", not as the exception's own what().
            if (i == 1) throw std::bad_alloc();
            if (i == 2) throw std::runtime_error("broken");
            return {true, ""};
        },
        [](std::size_t, const ItemResult&) {});
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(results[1].error, "out of memory");
    EXPECT_EQ(results[2].error, "broken");
    EXPECT_TRUE(results[3].ok);
    // No items with four jobs must return an empty result.
    EXPECT_TRUE(RunBatch(
                    0, 4, [](std::size_t) { return ItemResult{}; }, [](std::size_t, const ItemResult&) {})
                    .empty());
}

}  // namespace
