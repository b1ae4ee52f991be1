// SPDX-License-Identifier: BSD-3-Clause
// PNG encoding of a 3840x2160 8-bit R G B picture: libpng's single deflate stream (VF::CompressPNG,
// the baseline) against the parallel deflate on 1, 2, 4 and 8 threads, at zlib's fast, default
// and best levels. The figure is the baseline's time over the parallel encoder's, both medians of
// the same run (ratio_to_copy of the baseline over that of the other: both are per pixel); the
// counter file_bytes gives each file's size, to be compared with the baseline's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>

#include "VF/PNG.h"
#include "bench_baseline.h"
#include "framelibrary.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Smooth gradients under the grain of a camera (a few codes everywhere, more in one corner), the
// way footage compresses: about 40 % of its raw size.
std::uint32_t Hash(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ (v >> 16);
}
std::uint8_t Sample(int x, int y, int channel) {
    const std::uint32_t hash = Hash(std::uint32_t(y * kWidth + x) * 3u + std::uint32_t(channel));
    const int texture = int(hash >> 29);
    const int grain = (x > kWidth * 3 / 4 && y > kHeight * 3 / 4) ? int(hash >> 26) : int(hash >> 30);
    switch (channel) {
        case 0:
            return std::uint8_t((x * 255 / (kWidth - 1) ^ texture) + grain);
        case 1:
            return std::uint8_t(y * 255 / (kHeight - 1) + texture + grain);
        default:
            return std::uint8_t((x + y) / 24 + grain);
    }
}

const zel::InterfaceRef<zel::IVideoFrame>& Picture() {
    static const zel::InterfaceRef<zel::IVideoFrame> frame = [] {
        zel::InterfaceRef<zel::IVideoFrame> made;
        if (VF::CreateVideoFrame(made, zel::kPixelFormat_BGRX_4444_8u, kWidth, kHeight, {1, 1},
                                 zel::WorkingSpace::OR709(), false, false) != 0)
            throw std::runtime_error("no frame");
        auto* base = static_cast<std::uint8_t*>(made.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int rowBytes = made.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* line = base + std::ptrdiff_t(kHeight - 1 - y) * rowBytes;  // bottom-up
            for (int x = 0; x < kWidth; ++x) {
                line[4 * x] = Sample(x, y, 2), line[4 * x + 1] = Sample(x, y, 1), line[4 * x + 2] = Sample(x, y, 0);
                line[4 * x + 3] = 255;
            }
        }
        return made;
    }();
    return frame;
}

constexpr VF::PNGCompression kLevels[] = {VF::PNGCompression::kFast, VF::PNGCompression::kDefault,
                                          VF::PNGCompression::kBest};

void Encode(benchmark::State& state, const VF::PNGEncodeOptions& options) {
    const auto& frame = Picture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = VF::CompressPNG(frame, options);
        if (!png) {
            state.SkipWithError("encoding failed");
            return;
        }
        bytes = png->size();
    }
    state.counters["file_bytes"] = double(bytes);
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

// range(0): the level (0 fast, 1 default, 2 best).
void BM_EncodeLibpng(benchmark::State& state) {
    VF::PNGEncodeOptions options;
    options.compression = kLevels[state.range(0)];
    Encode(state, options);
}
BENCHMARK(BM_EncodeLibpng)->ArgName("level")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): the level; range(1): threads.
void BM_EncodeParallel(benchmark::State& state) {
    VF::PNGEncodeOptions options;
    options.compression = kLevels[state.range(0)];
    options.parallelDeflate = true;
    options.deflateThreads = int(state.range(1));
    Encode(state, options);
}
BENCHMARK(BM_EncodeParallel)
    ->ArgNames({"level", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
