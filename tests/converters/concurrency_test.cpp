// SPDX-License-Identifier: BSD-3-Clause
// Concurrent first use of the once-built tables, and one converter shared by many threads.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "curves/ColorTagTables.h"
#include "rows/LinearConverter.h"
#include "converters/ModelToModelColorSpaceConverter.h"
#include "curves/ReferenceWhite.h"
#include "curves/TransferCurveTables.h"
#include "framelibrary.h"

namespace CSC {
namespace {

// Eight threads ask for the tables together, half of them with one set of tags and half with
// another, so that different entries are requested at the same moment.
TEST(TablesConcurrency, ConcurrentFirstUseSeesCompleteTables) {
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // The count falls from 8 to 0 as the threads arrive, and each spins until it is 0, so
            // the first lookups overlap instead of following the thread starts.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            zel::TaggedColorSpace tags;
            tags.primaries = (t % 2) ? 9 : 1;
            tags.transfer = (t % 2) ? 16 : 1;
            tags.matrix = (t % 2) ? 14 : 1;
            tags.referred = 0;
            TransferCurve decode, encode;
            GetTransferCurves(tags, decode, encode);
            if (decode.empty() || encode.empty()) failures.fetch_add(1);
            if (!GetPrimaries(tags) || !GetWhitePoint(tags)) failures.fetch_add(1);
            // An identity matrix begins with exactly 1, so that value counts as a failure.
            if (GetYuvMatrix(tags).m[0] == 1.0f) failures.fetch_add(1);
            const auto white = GetReferenceWhite(tags, 203.0f);
            // The negated comparison also counts a NaN, for which white[0] > 0.5f is false.
            if (!(white[0] > 0.5f)) failures.fetch_add(1);
            const LinearConverter converter(tags, zel::kPixelFormat_VUYA_4444_32f, false, 2);
            if (!converter.IsReady()) failures.fetch_add(1);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// One cached converter serves every thread at once: its fields are read-only after construction.
TEST(ModelToModelConcurrency, OneConverterOnManyThreads) {
    const ModelToModelColorSpaceConverter converter(
        ConversionRequest{zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709"), zel::kPixelFormat_BGRA_4444_32f,
                          zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f, false, zel::ColorManagementSettings()});
    // The object itself is const, so a conversion that wrote to a non-mutable member would be
    // undefined behaviour; the cast only lets the calls below be made.
    auto& shared = const_cast<ModelToModelColorSpaceConverter&>(converter);
    using Pixel = std::array<float, 4>;
    std::vector<Pixel> source(64 * 8);
    // The channels repeat after 7, 5 and 3 pixels, so the whole pattern repeats only after 105.
    // Pixel 8, for example, is 1/7, 3/5, 2/3, and a pixel written to the wrong place is likely to
    // show.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = {float(i % 7) / 7, float(i % 5) / 5, float(i % 3) / 3, 1};
    std::vector<Pixel> expected(source.size());
    // Converted on one thread before the others start, this is the reference for every later
    // result.
    ASSERT_EQ(shared.ConvertBuffers(source.data(), 0, expected.data(), 0, 64, 8, nullptr), 0);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                // Each round has its own output, so the threads share only the converter and
                // buffers they read.
                std::vector<Pixel> out(source.size());
                // The results must match the reference bit for bit, without a tolerance. A failed
                // conversion counts once and skips the comparison.
                if (shared.ConvertBuffers(source.data(), 0, out.data(), 0, 64, 8, nullptr) != 0 ||
                    std::memcmp(out.data(), expected.data(), out.size() * sizeof(Pixel)) != 0)
                    mismatches.fetch_add(1);
                // The frame path is checked by its result codes alone; its pixels are not
                // compared.
                zel::InterfaceRef<zel::IVideoFrame> frame;
                if (VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, 64, 8, zel::PixelAspectRatio(),
                                         zel::ColorSpace(), false, false) != 0 ||
                    shared.ConvertVideoFrame(frame, nullptr) != 0)
                    mismatches.fetch_add(1);
            }
        });
    }
    // The threads hold references to the locals above, so they are joined before the count is read
    // and those locals go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace CSC
