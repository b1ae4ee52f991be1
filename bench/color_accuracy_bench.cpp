// SPDX-License-Identifier: BSD-3-Clause
// "deltaITP" of two 1920x1080 float frames with every pixel a test point, called through its
// script item as a host calls it, against what it cannot avoid: the two copies into ICtCp working
// frames (CopyFrame, with the optimized conversion off as during a measurement). The sampling,
// the lists and the difference loop must not dominate: target within 3 times the two copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CSC/Scripting/ColorAccuracyObject.h"
#include "VF/VideoFrameManipulators.h"
#include "bench_baseline.h"
#include "framelibrary.h"
#include "scripting/ITPSampling.h"
#include "scripting/OptimizedConversionPause.h"
#include "zelscripting.h"

namespace {

using namespace zel::scripting;
using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;
// An odd count gives the median a true middle sample; an even one would take the upper of the two
// middle samples.
constexpr int kRepetitionsForRatio = 5;

// Builds a gradient frame: blue rises with the column, green with the line, and red is constant.
// The offset shifts red alone, so two frames with different offsets differ by the same red step at
// each pixel.
Frame Rec709Frame(float offset) {
    Frame frame;
    VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, zel::PixelAspectRatio(),
                         zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"), false, false);
    auto* base = static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    for (int line = 0; line < kHeight; ++line) {
        // Each line starts at a multiple of the frame's own row size, which may exceed 1920 × 16
        // bytes when rows are padded.
        float* pixel = reinterpret_cast<float*>(base + std::size_t(line) * rowBytes);
        for (int x = 0; x < kWidth; ++x, pixel += 4) {
            pixel[0] = float(x) / kWidth;
            pixel[1] = float(line) / kHeight;
            // Red is capped at 1.0; the offsets used here, 0 and 0.01, give 0.5 and 0.51 and stay
            // below the cap.
            pixel[2] = std::min(1.0f, 0.5f + offset);
            pixel[3] = 1.0f;
        }
    }
    return frame;
}

// Holds what the timed calls need, so that setup stays out of the timings. Members are initialized
// in declaration order, and the order counts: the context comes before the object created in it,
// and that object before the item looked up in its definition.
struct Measurement {
    ScriptContextPtr context = ScriptContext::Create(0);
    Frame a = Rec709Frame(0.0f);
    Frame b = Rec709Frame(0.01f);
    ScriptObjectPtr accuracy = CreateScriptObject(context, "ColorAccuracy", ScriptObjectInitializer());
    ScriptItemDefinitionPtr deltaITP = accuracy->GetDefinition()->FindItem("deltaITP");
    Arguments arguments;
    // Only TwoCopies uses these default settings; the script call builds its own from the white
    // luminance argument.
    zel::ColorManagementSettings settings;

    Measurement() {
        std::vector<unsigned int> x, y;
        x.reserve(std::size_t(kWidth) * kHeight);
        y.reserve(std::size_t(kWidth) * kHeight);
        // Points run row by row, so entry 1920 is column 0 of row 1, and the lists hold 2073600
        // entries each.
        for (unsigned int row = 0; row < unsigned(kHeight); ++row) {
            for (unsigned int column = 0; column < unsigned(kWidth); ++column) {
                x.push_back(column);
                y.push_back(row);
            }
        }
        // The order is that of the "deltaITP" item: frames, x, y, white luminance. The suffix in
        // 203u makes the value an unsigned int, the type the item declares. The lists are moved
        // in, and the arguments are reused by later calls.
        arguments = {MakeValue(FrameObject(a)), MakeValue(FrameObject(b)), MakeValue(std::move(x)),
                     MakeValue(std::move(y)), MakeValue(203u)};
    }

    ScriptObjectPtr FrameObject(const Frame& frame) {
        // The callback puts the frame into the new object. Casting to a reference makes an object
        // of the wrong class throw std::bad_cast instead of passing unnoticed.
        return CreateScriptObject(context, "VideoFrame", [&](const ScriptObjectPtr& object) {
            dynamic_cast<VF::VideoFrameObject&>(*object).SetVideoFrame(frame);
        });
    }

    std::size_t DeltaITP() {
        ValueMap result;
        deltaITP->Call(accuracy, &arguments, &result);
        // The cast to a const reference reads the size without copying two million floats. The
        // count is 0 when the measurement refuses its input.
        return boost::any_cast<const std::vector<float>&>(*result.at(kValueKey)).size();
    }

    // The two copies a measurement makes, each into a new working frame as the measurement does.
    void TwoCopies() {
        // The pause spans both copies and ends with the function, so the optimized path is off for
        // the same kind of work as in a measurement.
        const CSC::Scripting::OptimizedConversionPause pause;
        for (const Frame* source : {&a, &b}) {
            Frame working;
            VF::CreateVideoFrame(working, zel::kPixelFormat_VUYA_4444_32f_709, kWidth, kHeight,
                                 zel::PixelAspectRatio(1, 1), CSC::Scripting::ITPWorkingColorSpace(false), false,
                                 false);
            benchmark::DoNotOptimize(
                VF::VideoFrameManipulators::CopyFrame(*source, working, zel::kRenderQuality_High, settings));
        }
    }

    // Built on first use and shared by both benchmarks. It is never deleted, so no destructor runs
    // at program exit, when other static objects may already be gone.
    static Measurement& Instance() {
        static Measurement* measurement = new Measurement;
        return *measurement;
    }
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The counters of a measurement whose iterations took samples, with the two copies measured right
// after on the same machine: ratio_to_two_copies is median over median.
void ReportAgainstTwoCopies(benchmark::State& state, Measurement& m, std::vector<double> samples) {
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
    std::vector<double> copies;
    for (int i = 0; i < kRepetitionsForRatio; ++i) {
        const Clock::time_point start = Clock::now();
        m.TwoCopies();
        copies.push_back(Seconds(start));
    }
    state.counters["ratio_to_two_copies"] = csc_bench::Median(std::move(samples)) / csc_bench::Median(copies);
}

void BM_DeltaITP_AllPixels_1920x1080(benchmark::State& state) {
    Measurement& m = Measurement::Instance();
    if (m.DeltaITP() != std::size_t(kWidth) * kHeight) state.SkipWithError("deltaITP gave no values");
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(m.DeltaITP());
        samples.push_back(Seconds(start));
    }
    ReportAgainstTwoCopies(state, m, std::move(samples));
}
BENCHMARK(BM_DeltaITP_AllPixels_1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole-frame measurement in row bands (ColorAccuracyObject::MeasureDeltaITP) of the same
// frames: the same values without the lists, against the same two copies.
void BM_DeltaITPBands_1920x1080(benchmark::State& state) {
    Measurement& m = Measurement::Instance();
    double sum = 0;
    const auto consume = [&sum](const CSC::Scripting::ColorAccuracyObject::DeltaITPBand& band) {
        sum += band.values[0];
    };
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (CSC::Scripting::ColorAccuracyObject::MeasureDeltaITP(m.a, m.b, 203, consume) != 0)
            state.SkipWithError("the measurement failed");
        samples.push_back(Seconds(start));
    }
    benchmark::DoNotOptimize(sum);
    ReportAgainstTwoCopies(state, m, std::move(samples));
}
BENCHMARK(BM_DeltaITPBands_1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reports the copies as a benchmark of their own, so their absolute time can be read beside that
// of the full measurement.
void BM_TwoCopiesIntoWorkingFrames_1920x1080(benchmark::State& state) {
    Measurement& m = Measurement::Instance();
    for (auto _ : state) m.TwoCopies();
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_TwoCopiesIntoWorkingFrames_1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
