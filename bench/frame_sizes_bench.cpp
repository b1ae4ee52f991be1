// SPDX-License-Identifier: BSD-3-Clause
// Cost per pixel as frames grow: CopyFrame and ConvertFrame of 8-bit B G R A frames from
// "BT.709 RGB Full" to "BT.2100 PQ RGB Full" at 720p, 1080p, 4K and 8K. Both make frames on every
// call (the copy's frame, the float working frame, the result), so their memory matters as much as
// the arithmetic. The second argument 0 runs them with the frame library's pool of pixel memory
// switched off: each large frame then comes fresh from the system, page by page.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "CSC/ConvertFrame.h"
#include "VF/VideoFrameManipulators.h"
#include "bench_baseline.h"
#include "framelibrary.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}, {7680, 4320}};

const zel::ColorSpace& Rec709() {
    static const zel::ColorSpace colorSpace = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    return colorSpace;
}
const zel::ColorSpace& PQ() {
    static const zel::ColorSpace colorSpace = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    return colorSpace;
}

Frame MakeFrame(const Size& size, const zel::ColorSpace& colorSpace) {
    Frame frame;
    VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, size.width, size.height, zel::PixelAspectRatio(),
                         colorSpace, false, false);
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* row = base + std::ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < size.width; ++x) {
            row[4 * x] = std::uint8_t(x * 7 + y);
            row[4 * x + 1] = std::uint8_t(x * 3 + y * 5);
            row[4 * x + 2] = std::uint8_t(x + y * 11);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

// Sets the pool's limit for one benchmark and puts the previous one back.
class PoolSetting {
public:
    explicit PoolSetting(bool pooled)
        : previous_(VF::SetFrameMemoryPoolLimit(pooled ? VF::GetFrameMemoryPoolLimit() : 0)) {}
    ~PoolSetting() { VF::SetFrameMemoryPoolLimit(previous_); }

private:
    std::uint64_t previous_;
};

void BM_CopyFrame8uBt709ToPq(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const PoolSetting pool(state.range(1) != 0);
    const Frame source = MakeFrame(size, Rec709());
    const Frame original = MakeFrame(size, PQ());
    const zel::ColorManagementSettings settings;
    Frame destination = original;
    for (auto _ : state) {
        // The previous result goes when the copy hands back the new one, as in a caller's loop.
        benchmark::DoNotOptimize(
            VF::VideoFrameManipulators::CopyFrame(source, destination, zel::kRenderQuality_High, settings));
    }
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
    csc_bench::ReportPixels(state, double(size.width) * size.height);
}

void BM_ConvertFrame8uBt709ToPq(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const PoolSetting pool(state.range(1) != 0);
    const Frame source = MakeFrame(size, Rec709());
    const zel::ColorManagementSettings settings;
    for (auto _ : state) {
        Frame frame = source;
        benchmark::DoNotOptimize(CSC::ConvertFrame(frame, Rec709(), zel::kPixelFormat_BGRA_4444_8u, PQ(),
                                                   zel::kPixelFormat_BGRA_4444_8u, settings));
    }
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
    csc_bench::ReportPixels(state, double(size.width) * size.height);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"size", "pooled"});
    for (int pooled : {1, 0})
        for (int size = 0; size < int(sizeof kSizes / sizeof kSizes[0]); ++size) benchmark->Args({size, pooled});
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CopyFrame8uBt709ToPq)->Apply(Sizes);
BENCHMARK(BM_ConvertFrame8uBt709ToPq)->Apply(Sizes);

}  // namespace
BENCHMARK_MAIN();
