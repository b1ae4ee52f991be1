// SPDX-License-Identifier: BSD-3-Clause
// The frame-copy baseline every benchmark program reports against in the same run: one streaming
// copy of a 1920x1080 float B G R A frame into another buffer. Ratios to it hold across machines
// where absolute times do not.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace csc_bench {

constexpr int kBaselineWidth = 1920;
constexpr int kBaselineHeight = 1080;
constexpr double kBaselinePixels = double(kBaselineWidth) * kBaselineHeight;

// The median of the samples (the upper middle one of an even count).
double Median(std::vector<double> samples);

// Nanoseconds per pixel of the baseline copy, measured once per process (median of several
// copies after a warm-up) and cached.
double CopyBaselineNsPerPixel();

// Adds the counters of a benchmark whose iteration handles pixelsPerIteration pixels:
// "Mpixels/s" (megapixels per second), "baseline_ns_per_pixel" (the copy, measured again right after
// the benchmark so that both see the same machine) and "ratio_to_copy" (this benchmark's time per
// iteration over the copy's time for the same number of pixels; 1 = as fast as the copy). The
// console prints the ratio with a trailing "s": the unit of an inverted rate, not a time.
void ReportPixels(benchmark::State& state, double pixelsPerIteration);

}  // namespace csc_bench
