// SPDX-License-Identifier: BSD-3-Clause
// The colour-space cache under many threads; meaningful under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "zelmediatypes.h"

namespace {

// Eight threads add and look up 200 colour spaces each. Because of t % 3 they share 600 distinct
// identifiers, so first insertions and repeated ones overlap, and each thread must find its entry
// right after adding it.
TEST(ColorSpaceCacheConcurrency, AddAndFindFromManyThreads) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const zel::ColorSpace cs =
                    zel::ColorSpace::Model("thread " + std::to_string(t % 3) + " item " + std::to_string(i));
                const zel::Guid guid = zel::AddColorSpaceToCache(cs);
                zel::ColorSpace found;
                EXPECT_TRUE(zel::FindColorSpaceInCache(guid, found));
                EXPECT_EQ(found.identifier, cs.identifier);
            }
        });
    }
    // Destroying a std::thread that is still joinable ends the process.
    for (auto& thread : threads) thread.join();
}

}  // namespace
