// The frame-copy baseline every benchmark program reports against in the same run: one streaming
// copy of a 1920x1080 float B G R A frame into another buffer. Ratios to it hold across machines
// where absolute times do not.
#pragma once

#include <benchmark/benchmark.h>

namespace csc_bench {

constexpr int kBaselineWidth = 1920;
constexpr int kBaselineHeight = 1080;
constexpr double kBaselinePixels = double(kBaselineWidth) * kBaselineHeight;

// Nanoseconds per pixel of the baseline copy, measured once per process (median of several
// copies after a warm-up) and cached.
double CopyBaselineNsPerPixel();

// Adds the counters of a benchmark whose iteration handles pixelsPerIteration pixels:
// "Mpixels/s" (megapixels per second) and "ratio_to_copy" (this benchmark's time per iteration
// divided by the baseline copy's time for the same number of pixels; 1 = as fast as the copy).
void ReportPixels(benchmark::State& state, double pixelsPerIteration);

}  // namespace csc_bench
