// SPDX-License-Identifier: BSD-3-Clause
// Conversions draw their frames (working frames, copies, results) from memory that earlier frames
// left: a frame converted after a different one gives what a conversion with fresh memory gives,
// in every byte its frames hold, row padding included, also with eight threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CSC/ConvertFrame.h"
#include "VF/PNG.h"
#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"
#include "support/run_threads.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Bytes = std::vector<std::uint8_t>;

// 601 pixels of 4 bytes fill 2404 bytes of rows of 2416; 520 rows are above the pool's size, and
// the float working frame is four times that.
constexpr int kWidth = 601;
constexpr int kHeight = 520;

const zel::ColorSpace& Named(const char* name) {
    static std::map<std::string, zel::ColorSpace>* spaces = new std::map<std::string, zel::ColorSpace>;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = spaces->find(name);
    if (found == spaces->end())
        found = spaces->emplace(name, zel::ZELColorSpaceFromSDKPredefinedColorSpace(name)).first;
    return found->second;
}

// An 8-bit B G R A frame in BT.709 whose samples follow seed.
Frame MakeSource(int seed) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight, zel::PixelAspectRatio(),
                                   Named("BT.709 RGB Full"), false, false),
              0);
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 4 * kWidth; ++x) base[y * rowBytes + x] = std::uint8_t(seed * 37 + x * (seed + 1) + y * 3);
    return frame;
}

// Every byte of the frame's memory.
Bytes AllBytes(const Frame& frame) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto* base = static_cast<const std::uint8_t*>(memory->GetBaseAddress());
    return Bytes(base, base + memory->GetDataSize());
}

// One way a frame is turned into bytes through frames made on the way.
struct Operation {
    const char* name;
    std::function<Bytes(const Frame&)> run;
};

Bytes Converted(const Frame& source, zel::PixelFormat to) {
    Frame frame = source->Duplicate();
    if (CSC::ConvertFrame(frame, Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_8u, Named("BT.2100 PQ RGB Full"),
                          to, zel::ColorManagementSettings()) != 0)
        return {};
    return AllBytes(frame);
}

Bytes Copied(const Frame& source) {
    Frame destination;
    if (VF::CreateVideoFrame(destination, zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight, zel::PixelAspectRatio(),
                             Named("BT.2100 PQ RGB Full"), false, false) != 0 ||
        VF::VideoFrameManipulators::CopyFrame(source, destination, zel::kRenderQuality_High,
                                              zel::ColorManagementSettings()) != 0)
        return {};
    return AllBytes(destination);
}

Bytes Encoded(const Frame& source) {
    const auto png = VF::CompressPNG(source);
    if (!png) return {};
    return Bytes(png->data(), png->data() + png->size());
}

const Operation kOperations[] = {
    {"ConvertFrame to 8-bit PQ (float working frame, new result)",
     [](const Frame& f) { return Converted(f, zel::kPixelFormat_BGRA_4444_8u); }},
    {"ConvertFrame to float PQ (the working frame is the result)",
     [](const Frame& f) { return Converted(f, zel::kPixelFormat_BGRA_4444_32f); }},
    {"CopyFrame into PQ (scaled copy, then its conversion)", Copied},
    {"CompressPNG (a copy into 8-bit A R G B)", Encoded},
};

// The results with memory that no frame has used: the pool keeps nothing while they are made.
std::vector<Bytes> FreshResults(const Frame& source) {
    const std::uint64_t limit = VF::SetFrameMemoryPoolLimit(0);
    std::vector<Bytes> results;
    for (const Operation& operation : kOperations) results.push_back(operation.run(source));
    VF::SetFrameMemoryPoolLimit(limit);
    return results;
}

TEST(FrameReuse, AConversionAfterAnotherEqualsAFreshOne) {
    const Frame first = MakeSource(1);
    const Frame second = MakeSource(2);
    const std::vector<Bytes> fresh = FreshResults(first);
    for (std::size_t i = 0; i < std::size(kOperations); ++i) {
        SCOPED_TRACE(kOperations[i].name);
        ASSERT_FALSE(fresh[i].empty());
        const Bytes other = kOperations[i].run(second);
        ASSERT_NE(other, fresh[i]) << "the two sources must give different results";
        EXPECT_GT(VF::GetPooledFrameMemoryBytes(), 0u) << "nothing was left for the next conversion";
        EXPECT_TRUE(kOperations[i].run(first) == fresh[i]);
    }
}

// Each thread alternates between a frame of its own and one they all share.
TEST(FrameReuseConcurrency, EightThreadsConvertingDifferentFrames) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2;
    std::vector<Frame> sources;
    std::vector<std::vector<Bytes>> fresh;
    for (int s = 0; s <= kThreads; ++s) {
        sources.push_back(MakeSource(s));
        fresh.push_back(FreshResults(sources.back()));
    }
    std::atomic<int> mismatches{0};
    RunThreads(kThreads, [&](int t) {
        for (int round = 0; round < kRounds; ++round)
            for (const int s : {t, kThreads})
                for (std::size_t i = 0; i < std::size(kOperations); ++i)
                    if (kOperations[i].run(sources[std::size_t(s)]) != fresh[std::size_t(s)][i]) ++mismatches;
    });
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
