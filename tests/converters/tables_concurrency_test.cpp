// First use of the once-built curve and tag tables from many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "converters/ColorTagTables.h"
#include "converters/LinearConverter.h"
#include "converters/TransferFunctions.h"

namespace CSC {
namespace {

// Holds eight threads at a spinning counter, then lets them fetch curves, primaries, white points,
// matrices and converters together, so that a table seen half built adds to the failure count.
TEST(TablesConcurrency, ConcurrentFirstUseSeesCompleteTables) {
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread takes itself off the count and spins until it reaches zero, so none
            // starts its lookups before all eight are running.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            zel::TaggedColorSpace tags;
            // Odd and even threads use different tag sets, so lookups of two kinds overlap.
            tags.primaries = (t % 2) ? 9 : 1;
            tags.transfer = (t % 2) ? 16 : 1;
            tags.matrix = (t % 2) ? 14 : 1;
            tags.referred = 0;
            TransferCurve decode, encode;
            GetTransferCurves(tags, decode, encode);
            if (decode.empty() || encode.empty()) failures.fetch_add(1);
            if (!GetPrimaries(tags) || !GetWhitePoint(tags)) failures.fetch_add(1);
            if (GetYuvMatrix(tags).m[0] == 1.0f) failures.fetch_add(1);
            const auto white = GetReferenceWhite(tags, 203.0f);
            if (!(white[0] > 0.5f)) failures.fetch_add(1);
            const LinearConverter converter(tags, zel::kPixelFormat_VUYA_4444_32f, false, 2);
            if (!converter.IsReady()) failures.fetch_add(1);
        });
    }
    for (auto& thread : threads) thread.join();
    // Read after the joins, when no thread can still add to it.
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace CSC
