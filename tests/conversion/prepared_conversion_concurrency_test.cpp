// SPDX-License-Identifier: BSD-3-Clause
// One CSC::PreparedConversion shared by many threads, converting pieces of rows and whole frames
// at once while other threads evict its converter from the cache: each gives the one-thread result.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "CSC/CSC.h"
#include "support/run_threads.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Pixel = std::array<float, 4>;

const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;

// Channel 0 repeats every 17 pixels and runs from -0.2 to about 1.13, channel 1 every 5 and
// channel 2 every 3, so neighbouring pixels differ and values outside 0 to 1 occur. The seed
// changes the row between threads and rounds, which makes pixels from another thread's row
// noticeable.
std::vector<Pixel> Row(int width, int seed) {
    std::vector<Pixel> row(width);
    for (int x = 0; x < width; ++x)
        row[x] = {float((x + seed) % 17) / 12.0f - 0.2f, float((x * 3 + seed) % 5) / 4.0f, float(x % 3) / 2.0f, 1};
    return row;
}

// Gives the whole-frame result that the pieces are compared with. The frame has a single row, so
// its pixels can be copied without regard to the row stride. The address is fetched again after
// Convert, which may change the frame reference it is given.
std::vector<Pixel> ThroughFrame(const CSC::PreparedConversion& prepared, const std::vector<Pixel>& row) {
    Frame frame;
    EXPECT_EQ(0, VF::CreateVideoFrame(frame, kFloat, int(row.size()), 1, zel::PixelAspectRatio(1, 1), zel::ColorSpace(),
                                      false, false));
    auto* pixels = static_cast<Pixel*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    std::copy(row.begin(), row.end(), pixels);
    EXPECT_EQ(0, prepared.Convert(frame));
    const auto* converted = static_cast<const Pixel*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    return std::vector<Pixel>(converted, converted + row.size());
}

TEST(PreparedConversionConcurrency, ThreadsShareOnePreparedConversion) {
    // The width is two aligned pieces and 40 pixels more, so that a row does not end on a piece
    // boundary.
    constexpr int kThreads = 8, kWidth = 2 * CSC::PreparedConversion::kRowPieceAlignment + 40, kRounds = 20;
    const CSC::PreparedConversion prepared(zel::ColorSpace::Model("BT.709 RGB Full"), kFloat,
                                           zel::ColorSpace::Model("BT.2100 PQ RGB Full"), kFloat,
                                           zel::ColorManagementSettings());
    ASSERT_TRUE(prepared.ConvertsRowPieces());
    // With room for one converter, each conversion of another pair pushes out what the cache held.
    // The returned capacity is kept for the reset after the run.
    const std::size_t capacity = CSC::SetConverterCacheCapacity(1);
    // One element per thread, written by that thread alone and read after RunThreads.
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<Pixel> row = Row(kWidth, t + round);
            // Threads 3 and 7 evict, threads 0, 2, 4 and 6 convert pieces, and threads 1 and 5
            // convert whole frames.
            if (t % 4 == 3) {
                // Converters of other pairs take the cache's one place.
                Frame other;
                VF::CreateVideoFrame(other, kFloat, 64, 1, zel::PixelAspectRatio(1, 1), zel::ColorSpace(), false,
                                     false);
                // Alternating between two targets means that an evicting thread asks for a
                // different converter in each round.
                const char* to = round % 2 ? "BT.2020 RGB Full" : "BT.2100 HLG RGB Full";
                failures[t] +=
                    CSC::ConvertFrame(other, zel::ColorSpace::Model("BT.709 RGB Full"), kFloat,
                                      zel::ColorSpace::Model(to), kFloat, zel::ColorManagementSettings()) != 0;
            } else if (t % 2 == 0) {
                for (int x = 0; x < kWidth; x += CSC::PreparedConversion::kRowPieceAlignment)
                    failures[t] +=
                        prepared.ConvertRowPiece(
                            row[x].data(), std::min(CSC::PreparedConversion::kRowPieceAlignment, kWidth - x)) != 0;
                // The row was converted in place above, so the frame starts from a fresh copy with
                // the same seed.
                failures[t] += row != ThroughFrame(prepared, Row(kWidth, t + round));
            } else {
                // The same input converted twice must give equal pixels even if the cache dropped
                // the converter in between.
                failures[t] += ThroughFrame(prepared, row) != ThroughFrame(prepared, row);
            }
        }
    });
    // The capacity is process-wide, so it is restored before other tests use the cache.
    CSC::SetConverterCacheCapacity(capacity);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, failures[t]) << t;
}

}  // namespace
