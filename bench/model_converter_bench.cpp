// SPDX-License-Identifier: BSD-3-Clause
// Model-side conversions of a 1920x1080 float BGRA frame on one thread, against the frame-copy
// baseline: BT.709 to BT.2100 PQ on the optimized path, on the generic path (exact curves, PQ in
// double) and through the renderer's row operation alone; BT.709 to BT.2020; 8-bit video-range
// VUYA to float BGRA; ICC to model and back (sRGB and BT.709, P3 and BT.2100 PQ).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_baseline.h"
#include "converters/ICCToModelColorSpaceConverter.h"
#include "converters/ModelToICCColorSpaceConverter.h"
#include "converters/ModelToModelColorSpaceConverter.h"
#include "kernels/TransferKernels.h"
#include "framelibrary.h"
#include "krow.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;
constexpr const char* kSwitch = "Host.ColorConversion.UseOptimizedModelToModelConversion";

unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }

// A frame of varied colours in [0, 1], so no branch of a curve is favoured.
Frame MakeFloatFrame() {
    Frame frame;
    VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, zel::PixelAspectRatio(),
                         zel::ColorSpace(), false, false);
    for (int y = 0; y < kHeight; ++y) {
        float* row = reinterpret_cast<float*>(Base(frame) + std::ptrdiff_t(y) * RowBytes(frame));
        for (int x = 0; x < kWidth; ++x) {
            row[4 * x] = float((x * 7 + y) % 1024) / 1023.0f;
            row[4 * x + 1] = float((x * 3 + y * 5) % 1024) / 1023.0f;
            row[4 * x + 2] = float((x + y * 11) % 1024) / 1023.0f;
            row[4 * x + 3] = 1.0f;
        }
    }
    return frame;
}

std::shared_ptr<CSC::ModelToModelColorSpaceConverter> Converter(const char* source, zel::PixelFormat sourceFormat,
                                                                const char* destination,
                                                                zel::PixelFormat destinationFormat) {
    return std::make_shared<CSC::ModelToModelColorSpaceConverter>(
        CSC::ConversionRequest{zel::ZELColorSpaceFromSDKPredefinedColorSpace(source), sourceFormat,
                               zel::ZELColorSpaceFromSDKPredefinedColorSpace(destination), destinationFormat, false,
                               zel::ColorManagementSettings()});
}

// In place on the same frame every iteration: each of these conversions maps [0, 1] into itself.
void ConvertInPlace(benchmark::State& state, const char* source, const char* destination, const char* optimized) {
    zel::DebugDatabase::Instance().SetEntry(kSwitch, optimized);
    auto converter = Converter(source, zel::kPixelFormat_BGRA_4444_32f, destination, zel::kPixelFormat_BGRA_4444_32f);
    Frame frame = MakeFloatFrame();
    for (auto _ : state) {
        if (converter->ConvertVideoFrame(frame, nullptr) != 0) state.SkipWithError("conversion failed");
        benchmark::ClobberMemory();
    }
    zel::DebugDatabase::Instance().RemoveEntry(kSwitch);
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

void BM_Bt709ToPq_Optimized(benchmark::State& state) { ConvertInPlace(state, "BT.709", "BT.2100 PQ RGB Full", "true"); }
void BM_Bt709ToPq_Generic(benchmark::State& state) { ConvertInPlace(state, "BT.709", "BT.2100 PQ RGB Full", "false"); }
void BM_Bt709ToBt2020_Optimized(benchmark::State& state) {
    ConvertInPlace(state, "BT.709", "BT.2020 RGB Full", "true");
}
void BM_Bt709ToBt2020_Generic(benchmark::State& state) { ConvertInPlace(state, "BT.709", "BT.2020 RGB Full", "false"); }

// The renderer's row operation by itself on the same frame: what the optimized path adds to.
void BM_Bt709ToPq_RendererRows(benchmark::State& state) {
    auto converter =
        Converter("BT.709", zel::kPixelFormat_BGRA_4444_32f, "BT.2100 PQ RGB Full", zel::kPixelFormat_BGRA_4444_32f);
    const IR::PQColorSpace pq(false, false);
    Frame frame = MakeFloatFrame();
    unsigned char* base = Base(frame);
    const int rowBytes = RowBytes(frame);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            float* row = reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes);
            pq.ConvertPixelsFromRec709(row, row, kWidth, false, converter->WhiteScale());
        }
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

// 8-bit video-range BT.709 VUYA to float BGRA: a working frame, the YUV matrix, no output copy.
void BM_Vuya8VideoRangeToBgraFloat(benchmark::State& state) {
    auto converter =
        Converter("BT.709", zel::kPixelFormat_VUYA_4444_8u_709, "BT.709 RGB Full", zel::kPixelFormat_BGRA_4444_32f);
    Frame source;
    VF::CreateVideoFrame(source, zel::kPixelFormat_VUYA_4444_8u_709, kWidth, kHeight, zel::PixelAspectRatio(),
                         zel::ColorSpace(), false, false);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = Base(source) + std::ptrdiff_t(y) * RowBytes(source);
        for (int x = 0; x < 4 * kWidth; ++x) row[x] = static_cast<unsigned char>(16 + (x * 7 + y) % 220);
    }
    for (auto _ : state) {
        Frame frame = source;
        if (converter->ConvertVideoFrame(frame, nullptr) != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(frame);
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

// Runs run() on a float frame every iteration, its samples put back before each (not timed): for
// work that does not map the frame into itself.
template <class Run>
void OnPristineFrame(benchmark::State& state, const Frame& frame, const Run& run) {
    std::vector<float> pristine(std::size_t(kWidth) * kHeight * 4);
    std::memcpy(pristine.data(), Base(frame), pristine.size() * sizeof(float));
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(Base(frame), pristine.data(), pristine.size() * sizeof(float));
        state.ResumeTiming();
        run();
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

// Float BGRA to 8-bit video-range BT.709 VUYA: in place on the float frame, the clamp before YUV
// encoding and the YUV matrix, then the 8-bit frame.
void BM_BgraFloatToVuya8VideoRange(benchmark::State& state) {
    auto converter =
        Converter("BT.709 RGB Full", zel::kPixelFormat_BGRA_4444_32f, "BT.709", zel::kPixelFormat_VUYA_4444_8u_709);
    const Frame frame = MakeFloatFrame();
    OnPristineFrame(state, frame, [&] {
        Frame converted = frame;
        if (converter->ConvertVideoFrame(converted, nullptr) != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(converted);
    });
}

// One curve over every pixel of the frame, for the break-down of the generic path.
void CurveOverFrame(benchmark::State& state, CSC::CurveId id, float gamma) {
    const CSC::TransferCurve curve = CSC::TransferCurveForId(id);
    const Frame frame = MakeFloatFrame();
    OnPristineFrame(state, frame, [&] {
        for (int y = 0; y < kHeight; ++y)
            CSC::ApplyTransferCurveToPixels(
                curve, reinterpret_cast<float*>(Base(frame) + std::ptrdiff_t(y) * RowBytes(frame)), kWidth, gamma);
    });
}
void BM_Curve_PowerDecode(benchmark::State& state) { CurveOverFrame(state, CSC::CurveId::kPowerDecode, 2.4f); }
void BM_Curve_PqInverseEotf(benchmark::State& state) { CurveOverFrame(state, CSC::CurveId::kPqInverseEotf, 2.4f); }

// ICC to model and model to ICC on float BGRA, in place: the engine between the profile and XYZ,
// and the model side's matrix and curve rows.
zel::ColorSpace Builtin(const KROW::ProfileHandle& profile) { return *KROW::KROProfileToColorSpace(profile); }

// engineOnly runs the converter's engine transform alone over the frame: the part the converter's
// own rows add to is the difference.
template <class Converter>
void EngineAndModelInPlace(benchmark::State& state, const zel::ColorSpace& source, const zel::ColorSpace& destination,
                           bool engineOnly = false) {
    const zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f;
    Converter converter(CSC::ConversionRequest{source, format, destination, format, false, {}});
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    Frame frame = MakeFloatFrame();
    for (auto _ : state) {
        const int result = engineOnly ? KROW::ApplyKROTransform(converter.Transform(), Base(frame), RowBytes(frame), 4,
                                                                kWidth, kHeight, KROW::kPacking_BGRA, &options)
                                      : converter.ConvertVideoFrame(frame, nullptr);
        if (result != 0) state.SkipWithError("conversion failed");
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}
void BM_Engine_SRGBToXYZ(benchmark::State& state) {
    EngineAndModelInPlace<CSC::ICCToModelColorSpaceConverter>(
        state, Builtin(KROW::GetSRGBKroProfile()), zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"),
        true);
}
void BM_ICCToModel_SRGBToBt709(benchmark::State& state) {
    EngineAndModelInPlace<CSC::ICCToModelColorSpaceConverter>(
        state, Builtin(KROW::GetSRGBKroProfile()), zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"));
}
void BM_ModelToICC_Bt709ToSRGB(benchmark::State& state) {
    EngineAndModelInPlace<CSC::ModelToICCColorSpaceConverter>(
        state, zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"), Builtin(KROW::GetSRGBKroProfile()));
}
void BM_ICCToModel_P3ToPq(benchmark::State& state) {
    EngineAndModelInPlace<CSC::ICCToModelColorSpaceConverter>(
        state, Builtin(KROW::GetImageP3KROProfile()),
        zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full"));
}
void BM_ModelToICC_PqToP3(benchmark::State& state) {
    EngineAndModelInPlace<CSC::ModelToICCColorSpaceConverter>(
        state, zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full"),
        Builtin(KROW::GetImageP3KROProfile()));
}

BENCHMARK(BM_Bt709ToPq_Optimized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bt709ToPq_RendererRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bt709ToPq_Generic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bt709ToBt2020_Optimized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bt709ToBt2020_Generic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vuya8VideoRangeToBgraFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgraFloatToVuya8VideoRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curve_PowerDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curve_PqInverseEotf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_SRGBToXYZ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ICCToModel_SRGBToBt709)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelToICC_Bt709ToSRGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ICCToModel_P3ToPq)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelToICC_PqToP3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
