// SPDX-License-Identifier: BSD-3-Clause
// The frame-copy baseline: see bench_baseline.h. Linked into every benchmark program, which also
// gets the baseline as a benchmark of its own (BM_BaselineCopyFloatBGRA_1920x1080).
#include "bench_baseline.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace csc_bench {
namespace {

constexpr std::size_t kFrameFloats = std::size_t(kBaselineWidth) * kBaselineHeight * 4;
constexpr std::size_t kFrameBytes = kFrameFloats * sizeof(float);

// Both frames start on a 2 MiB boundary, whatever else the program allocated: the copy's speed
// depends on where the destination lies against the source (one 4 KiB page or 2 MiB huge page
// apart or not moves it by a quarter), so a layout left to the heap made the baseline differ
// between two builds of one benchmark, and their ratios with it.
constexpr std::size_t kFrameAlignment = std::size_t(2) << 20;
constexpr std::size_t kAllocationBytes = (kFrameBytes + kFrameAlignment - 1) / kFrameAlignment * kFrameAlignment;

float* AlignedFrame(float value) {
    auto* frame = static_cast<float*>(std::aligned_alloc(kFrameAlignment, kAllocationBytes));
    std::fill(frame, frame + kFrameFloats, value);  // touched: no page faults in the timing
    return frame;
}

struct Frames {
    float* source = AlignedFrame(0.5f);
    float* destination = AlignedFrame(0.0f);

    void Copy() {
        std::memcpy(destination, source, kFrameBytes);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
};

Frames& SharedFrames() {
    static Frames* frames = new Frames;
    return *frames;
}

double MeasureBaseline(int copies) {
    Frames& frames = SharedFrames();
    for (int i = 0; i < 2; ++i) frames.Copy();
    std::vector<double> samples;
    for (int i = 0; i < copies; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frames.Copy();
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / kBaselinePixels);
    }
    return Median(std::move(samples));
}

void BM_BaselineCopyFloatBGRA_1920x1080(benchmark::State& state) {
    Frames& frames = SharedFrames();
    for (auto _ : state) frames.Copy();
    ReportPixels(state, kBaselinePixels);
}
BENCHMARK(BM_BaselineCopyFloatBGRA_1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

double Median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

double CopyBaselineNsPerPixel() {
    static const double nsPerPixel = MeasureBaseline(15);
    return nsPerPixel;
}

void ReportPixels(benchmark::State& state, double pixelsPerIteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(double(state.iterations()) * pixelsPerIteration));
    state.counters["Mpixels/s"] =
        benchmark::Counter(pixelsPerIteration * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    // Measured again right after the benchmark, so that both see the same load on the machine;
    // (copy time for these pixels / time taken) inverted: time taken over the copy's time.
    const double baseline = MeasureBaseline(9);
    state.counters["baseline_ns_per_pixel"] = baseline;
    const double copySeconds = pixelsPerIteration * baseline * 1e-9;
    state.counters["ratio_to_copy"] =
        benchmark::Counter(copySeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace csc_bench
