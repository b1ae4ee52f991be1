// SPDX-License-Identifier: BSD-3-Clause
// Whole image files converted, against the converted files decoded and encoded again with the same
// settings and no conversion in the same run (a conversion into the file's own colour space is
// skipped): the share the conversion adds. The baseline holds the converted samples because deflate
// takes longer over PQ codes than over the smooth BT.709 gradient they came from (perf: zlib 56 %
// of the conversion's run, the conversion itself 2 %). 3840x2160.
//   BM_PNG16_BT709ToPQ_Banded / BM_PNG16_NoConversion_Banded: a 16-bit PNG through
//     CSC::ConvertImageFile, a band of rows at a time (the baseline: the PQ result into PQ).
//     Target: at most 1.3 times.
//   BM_PNG16_BT709ToPQ_Whole / BM_PNG16_NoConversion_Whole: the same through whole frames
//     (DecodeImageFile, CopyFrame, EncodeImageFile), the way csc convert goes.
//   BM_EXRHalf_LinearToPQ / BM_EXRHalf_NoConversion: a half-float OpenEXR file read, converted and
//     written. Target: the conversion at most 30 % of the total (1 - the second over the first).
// ratio_to_copy of each against the frame copy of bench_baseline.h; compare the pairs by it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"
#include "VF/VideoFrameManipulators.h"
#include "bench_baseline.h"
#include "framelibrary.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;
constexpr double kPixels = double(kWidth) * kHeight;

zel::ColorSpace Named(const char* name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(name)), false);
}

// A picture of smooth gradients in every channel.
std::shared_ptr<const zel::RecycledMemory> Picture(const zel::ColorSpace& colorSpace, const char* name,
                                                   CSC::ImageSampleDepth depth) {
    zel::InterfaceRef<zel::IVideoFrame> frame;
    VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, {1, 1}, colorSpace, false, false);
    auto* pixels = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowFloats = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes() / 4;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float* p = pixels + std::ptrdiff_t(y) * rowFloats + 4 * x;
            p[0] = float(x) / kWidth;
            p[1] = float(x + y) / (kWidth + kHeight);
            p[2] = float(y) / kHeight;
            p[3] = 1.0f;
        }
    CSC::ImageWriteOptions options;
    options.depth = depth;
    options.alpha = false;
    std::shared_ptr<zel::RecycledMemory> bytes;
    std::string error;
    CSC::EncodeImageFile(name, frame, options, bytes, error);
    return bytes;
}

// The 16-bit BT.709 picture, or that picture converted to PQ by the library.
std::shared_ptr<const zel::RecycledMemory> PNGInput(bool converted) {
    static const auto bt709 = Picture(Named("BT.709 RGB Full"), "in.png", CSC::ImageSampleDepth::k16);
    static const std::shared_ptr<const zel::RecycledMemory> pq = [] {
        CSC::ImageConversion conversion;
        conversion.to = Named("BT.2100 PQ RGB Full");
        std::shared_ptr<zel::RecycledMemory> output;
        CSC::ImageFileInfo info;
        std::string error;
        CSC::ConvertImageFile(bt709, "in.png", "out.png", {}, conversion, output, info, error);
        return std::shared_ptr<const zel::RecycledMemory>(output);
    }();
    return converted ? pq : bt709;
}

// From BT.709 into PQ, or (the baseline) from the PQ file into PQ.
void Banded(benchmark::State& state, bool fromConverted) {
    const auto input = PNGInput(fromConverted);
    CSC::ImageConversion conversion;
    conversion.to = Named("BT.2100 PQ RGB Full");
    conversion.depth = CSC::ImageSampleDepth::k16;
    for (auto _ : state) {
        std::shared_ptr<zel::RecycledMemory> output;
        CSC::ImageFileInfo info;
        std::string error;
        if (CSC::ConvertImageFile(input, "in.png", "out.png", {}, conversion, output, info, error) != 0)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(output);
    }
    csc_bench::ReportPixels(state, kPixels);
}

void Whole(benchmark::State& state, bool fromConverted) {
    const auto input = PNGInput(fromConverted);
    const zel::ColorSpace target = Named("BT.2100 PQ RGB Full");
    for (auto _ : state) {
        zel::InterfaceRef<zel::IVideoFrame> frame, converted;
        CSC::ImageFileInfo info;
        std::string error;
        CSC::DecodeImageFile(input, "in.png", {}, frame, info, error);
        if (!CSC::AreColorSpacesEquivalent(frame->GetColorSpace(), target, zel::kPixelFormat_BGRA_4444_32f,
                                           zel::kPixelFormat_BGRA_4444_32f, zel::kMatchColorSpace_All)) {
            VF::CreateVideoFrame(converted, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, {1, 1}, target, false,
                                 false);
            VF::VideoFrameManipulators::CopyFrame(frame, converted, zel::kRenderQuality_High,
                                                  zel::ColorManagementSettings());
            frame = converted;
        }
        CSC::ImageWriteOptions options;
        options.depth = CSC::ImageSampleDepth::k16;
        options.alpha = false;
        std::shared_ptr<zel::RecycledMemory> output;
        CSC::EncodeImageFile("out.png", frame, options, output, error);
        benchmark::DoNotOptimize(output);
    }
    csc_bench::ReportPixels(state, kPixels);
}

void OpenEXR(benchmark::State& state, const char* to) {
    static const auto input = Picture(Named("BT.2020 Linear RGB Full"), "in.exr", CSC::ImageSampleDepth::k16Float);
    CSC::ImageConversion conversion;
    conversion.to = Named(to);
    conversion.depth = CSC::ImageSampleDepth::k16Float;
    for (auto _ : state) {
        std::shared_ptr<zel::RecycledMemory> output;
        CSC::ImageFileInfo info;
        std::string error;
        if (CSC::ConvertImageFile(input, "in.exr", "out.exr", {}, conversion, output, info, error) != 0)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(output);
    }
    csc_bench::ReportPixels(state, kPixels);
}

void BM_PNG16_BT709ToPQ_Banded(benchmark::State& state) { Banded(state, false); }
void BM_PNG16_NoConversion_Banded(benchmark::State& state) { Banded(state, true); }
void BM_PNG16_BT709ToPQ_Whole(benchmark::State& state) { Whole(state, false); }
void BM_PNG16_NoConversion_Whole(benchmark::State& state) { Whole(state, true); }
void BM_EXRHalf_LinearToPQ(benchmark::State& state) { OpenEXR(state, "BT.2100 PQ RGB Full"); }
void BM_EXRHalf_NoConversion(benchmark::State& state) { OpenEXR(state, "BT.2020 Linear RGB Full"); }

BENCHMARK(BM_PNG16_BT709ToPQ_Banded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PNG16_NoConversion_Banded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PNG16_BT709ToPQ_Whole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PNG16_NoConversion_Whole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EXRHalf_LinearToPQ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EXRHalf_NoConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
