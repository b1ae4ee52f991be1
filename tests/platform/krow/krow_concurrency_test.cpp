// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "krow.h"

namespace {

// One transform, shared by several threads that convert at the same time, gives every thread the
// single-threaded result; the transforms of other layouts are built lazily during the race.
TEST(KROWConcurrency, OneTransformServesManyThreads) {
    const KROW::TransformHandle t = KROW::GetKROTransform(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile());
    ASSERT_TRUE(t);
    constexpr int kWidth = 64, kHeight = 16, kThreads = 8;
    std::vector<float> pattern(kWidth * kHeight * 4);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = float(i % 97) / 96.0f;
    std::vector<float> expected = pattern;
    ASSERT_EQ(
        0, KROW::ApplyKROTransform(t, expected.data(), kWidth * 16, 4, kWidth, kHeight, KROW::kPacking_BGRA, nullptr));

    std::vector<std::vector<float>> buffers(kThreads, pattern);
    std::vector<std::vector<std::uint8_t>> bytes(kThreads, std::vector<std::uint8_t>(kWidth * kHeight * 4, 128));
    // A R G B floats in the other intents: their matrix-shaper plans are made during the race.
    std::vector<std::vector<float>> argb(kThreads, pattern);
    std::vector<int> results(kThreads * 3, -99);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            results[3 * i] = KROW::ApplyKROTransform(t, buffers[i].data(), kWidth * 16, 4, kWidth, kHeight,
                                                     KROW::kPacking_BGRA, nullptr);
            results[3 * i + 1] = KROW::ApplyKROTransform(t, bytes[i].data(), kWidth * 4, 1, kWidth, kHeight,
                                                         KROW::kPacking_bgra, nullptr);
            const _t_KRO_Options intent{std::uint32_t(1 + i % 3), 0};
            results[3 * i + 2] = KROW::ApplyKROTransform(t, argb[i].data(), kWidth * 16, 4, kWidth, kHeight,
                                                         KROW::kPacking_fRGB, &intent);
            // Profiles and matching from many threads too.
            (void)KROW::KROProfilesMatch(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile());
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(0, results[3 * i]);
        EXPECT_EQ(0, results[3 * i + 1]);
        EXPECT_EQ(0, results[3 * i + 2]);
        EXPECT_EQ(expected, buffers[i]);
        EXPECT_EQ(bytes[0], bytes[i]);
        EXPECT_EQ(argb[i % 3], argb[i]);
    }
}

}  // namespace
