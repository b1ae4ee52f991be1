// SPDX-License-Identifier: BSD-3-Clause
// The codec keeps no state between calls but the pixel bound: calls from several threads at once
// give each the result a lone call gives.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "conversion/rendezvous.h"
#include "framelibrary.h"
#include "png_frames.h"

namespace {

using namespace pngtest;

// Gets its reference results first, decoding one interlaced 16-bit PNG and encoding one frame on a
// single thread. Four threads then wait for each other and repeat both calls ten times on the same
// file and frame, which they only read. A result that differs, or a changed pixel bound, adds to
// that thread's count.
TEST(PNGConcurrency, SimultaneousEncodesAndDecodesAgreeWithALoneCall) {
    Image image = Ramp(45, 23, kRGBA, 16);
    image.interlaced = true;
    const std::shared_ptr<const zel::RecycledMemory> png = ToMemory(WritePNG(image));
    const std::vector<BGRA> decoded = Pixels(VF::DecompressPNG(png));

    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, 40, 20, {10, 11}, zel::WorkingSpace::OR709(),
                                   false, false),
              0);
    const Bytes encoded = FromMemory(*VF::CompressPNG(frame));

    constexpr int kThreads = 4;
    Rendezvous start(kThreads);
    // Each thread writes its own element, so no lock is needed; the counts are read after every
    // join.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A false return counts as a failure, but the thread still runs its loop.
            if (!start.Arrive()) ++failures[t];
            for (int i = 0; i < 10; ++i) {
                if (Pixels(VF::DecompressPNG(png)) != decoded) ++failures[t];
                if (FromMemory(*VF::CompressPNG(frame)) != encoded) ++failures[t];
                if (VF::GetMaxDecodedPNGPixels() != VF::kDefaultMaxDecodedPNGPixels) ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Parallel deflate from several threads at once, each encode on threads of its own: every file is
// the one a lone encode writes (band outputs joined in order whichever thread made them).
TEST(PNGConcurrency, SimultaneousParallelEncodesAgreeWithALoneOne) {
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, 64, 48, {1, 1}, zel::WorkingSpace::OR709(),
                                   false, false),
              0);
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const std::uint64_t size = frame.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize();
    for (std::uint64_t i = 0; i < size; ++i) base[i] = std::uint8_t(i * 7 + i / 97);
    VF::PNGEncodeOptions options;
    options.parallelDeflate = true;
    options.deflateBandRows = 5;
    options.deflateThreads = 4;
    const Bytes encoded = FromMemory(*VF::CompressPNG(frame, options));

    constexpr int kThreads = 4;
    Rendezvous start(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (!start.Arrive()) ++failures[t];
            for (int i = 0; i < 5; ++i)
                if (FromMemory(*VF::CompressPNG(frame, options)) != encoded) ++failures[t];
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
