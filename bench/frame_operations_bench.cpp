// SPDX-License-Identifier: BSD-3-Clause
// The frame operations on 1920x1080 frames against the frame-copy baseline: CopyFrame into a
// frame of another colour space beside the two steps it is made of (the renderer's scale-convert
// and CSC::ConvertFrame of the same frame), the deinterlace and the vertical filter on 8-bit and
// float BGRA, and the alpha bounds of a fully transparent float frame (every pixel read).
#include <benchmark/benchmark.h>

#include "CSC/ConvertFrame.h"
#include "VF/VideoFrameManipulators.h"
#include "bench_baseline.h"
#include "framelibrary.h"
#include "renderer.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using namespace VF::VideoFrameManipulators;
// Tied to the baseline's size because the benchmarks below report kBaselinePixels as the pixels
// handled per iteration; a different size here alone would falsify their rates and ratios.
constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;

// Built on the first call and kept for the life of the process, so the lookup by name happens once
// and later calls, also those inside a timed loop, only return the reference.
const zel::ColorSpace& Rec709() {
    static const zel::ColorSpace colorSpace = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    return colorSpace;
}
const zel::ColorSpace& PQ() {
    static const zel::ColorSpace colorSpace = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    return colorSpace;
}

// The address points into the frame's own pixel memory, so the frame has to stay alive while the
// pointer is used.
std::uint8_t* Base(const Frame& frame) {
    return static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }

// Varied samples in [0, 1] (or every code of 8 bits), alpha as given.
Frame MakeFrame(zel::PixelFormat format, const zel::ColorSpace& colorSpace, float alpha = 1.0f) {
    Frame frame;
    VF::CreateVideoFrame(frame, format, kWidth, kHeight, zel::PixelAspectRatio(), colorSpace, false, false);
    // Every format other than 32-bit float BGRA is written as four single bytes a pixel, so only
    // such 8-bit formats may be passed.
    const bool isFloat = format == zel::kPixelFormat_BGRA_4444_32f;
    for (int y = 0; y < kHeight; ++y) {
        // Rows are stepped in bytes by the frame's own row length, which need not equal width
        // times pixel size.
        std::uint8_t* row = Base(frame) + std::ptrdiff_t(y) * RowBytes(frame);
        for (int x = 0; x < kWidth; ++x) {
            // The remainder lies in 0 to 1023, so dividing by 1023 reaches both 0 and 1. At x = 1,
            // y = 2 the three colour samples are 9/1023, 13/1023 and 23/1023.
            const float samples[4] = {float((x * 7 + y) % 1024) / 1023.0f, float((x * 3 + y * 5) % 1024) / 1023.0f,
                                      float((x + y * 11) % 1024) / 1023.0f, alpha};
            for (int c = 0; c < 4; ++c) {
                // For 8 bits, adding 0.5 before the cut rounds to the nearest code: 0.5 gives 128,
                // and 1.0 gives 255.5, cut to 255, so nothing overflows.
                if (isFloat)
                    reinterpret_cast<float*>(row)[4 * x + c] = samples[c];
                else
                    row[4 * x + c] = std::uint8_t(samples[c] * 255.0f + 0.5f);
            }
        }
    }
    return frame;
}

void BM_CopyFrame_Float709ToPQ(benchmark::State& state) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, Rec709());
    const Frame original = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, PQ());
    const zel::ColorManagementSettings settings;
    for (auto _ : state) {
        // Taken from original again in each iteration, so every copy starts with the same
        // destination handle whatever the previous call left in its own.
        Frame destination = original;
        benchmark::DoNotOptimize(CopyFrame(source, destination, zel::kRenderQuality_High, settings));
    }
    // Called after the loop, since it times the baseline itself. With a baseline of 1 ns per pixel
    // the copy takes about 2.07 ms, so an iteration of 6 ms reports a ratio of about 2.9.
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_CopyFrame_Float709ToPQ)->Unit(benchmark::kMillisecond);

// The first step of that copy alone: the renderer into a frame of the same size and format.
void BM_CopyFrameStep_ScaleConvert(benchmark::State& state) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, Rec709());
    const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, PQ());
    for (auto _ : state) {
        // The arguments carry sizes, row lengths and pixel formats but no colour space, so the PQ
        // space of the destination plays no part in this step.
        benchmark::DoNotOptimize(IR_ScaleConvert(Base(source), RowBytes(source), kWidth, kHeight, kIRFormat_BGRA_32f, 0,
                                                 Base(destination), RowBytes(destination), kWidth, kHeight,
                                                 kIRFormat_BGRA_32f, 0, zel::kRenderQuality_High));
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_CopyFrameStep_ScaleConvert)->Unit(benchmark::kMillisecond);

// The second step alone: the conversion in place (it maps [0, 1] into itself, so every iteration
// sees samples of the same range).
void BM_CopyFrameStep_ConvertFrame(benchmark::State& state) {
    Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, Rec709());
    const zel::ColorManagementSettings settings;
    for (auto _ : state) {
        // The source space is passed explicitly and stays BT.709 although the frame holds
        // converted samples after the first iteration, so each iteration asks for the same
        // conversion.
        benchmark::DoNotOptimize(CSC::ConvertFrame(frame, Rec709(), zel::kPixelFormat_BGRA_4444_32f, PQ(),
                                                   zel::kPixelFormat_BGRA_4444_32f, settings));
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_CopyFrameStep_ConvertFrame)->Unit(benchmark::kMillisecond);

void Deinterlace(benchmark::State& state, zel::PixelFormat format) {
    const Frame frame = MakeFrame(format, Rec709());
    for (auto _ : state) {
        // Set before every call, so that each iteration starts from an interlaced frame whatever
        // field type the call before left; the pixels are not refilled.
        frame->SetFieldType(zel::kFieldType_UpperFirst);
        DeinterlaceVideoFrame(frame, 1);
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
// One function per format, because the benchmark library registers a function and reports it under
// its name.
void BM_Deinterlace_8u(benchmark::State& state) { Deinterlace(state, zel::kPixelFormat_BGRA_4444_8u); }
void BM_Deinterlace_Float(benchmark::State& state) { Deinterlace(state, zel::kPixelFormat_BGRA_4444_32f); }
BENCHMARK(BM_Deinterlace_8u)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deinterlace_Float)->Unit(benchmark::kMillisecond);

void Convolve(benchmark::State& state, zel::PixelFormat format) {
    const Frame source = MakeFrame(format, Rec709());
    // A frame of its own, filled with the same samples as the source.
    const Frame destination = MakeFrame(format, Rec709());
    for (auto _ : state) {
        VerticalConvolve(source, destination);
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
void BM_VerticalConvolve_8u(benchmark::State& state) { Convolve(state, zel::kPixelFormat_BGRA_4444_8u); }
void BM_VerticalConvolve_Float(benchmark::State& state) { Convolve(state, zel::kPixelFormat_BGRA_4444_32f); }
BENCHMARK(BM_VerticalConvolve_8u)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerticalConvolve_Float)->Unit(benchmark::kMillisecond);

void BM_CalculateAlphaBounds_TransparentFloat(benchmark::State& state) {
    // Only alpha is zero; the colour samples still vary.
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, Rec709(), 0.0f);
    zel::Rect bounds;
    for (auto _ : state) {
        CalculateAlphaBounds(frame, bounds);
        benchmark::DoNotOptimize(bounds);
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_CalculateAlphaBounds_TransparentFloat)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the benchmarks registered above and the linked-in baseline copy.
BENCHMARK_MAIN();
