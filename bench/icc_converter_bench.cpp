// ICC-to-ICC conversions of a 1920x1080 frame on one thread, against the frame-copy baseline:
// sRGB to Image P3 (both matrix-shaper profiles) in float and in 8-bit, through the converter and
// through the colour engine alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_baseline.h"
#include "converters/ICCToICCColorSpaceConverter.h"
#include "framelibrary.h"
#include "krow.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;

unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }

// Varied colours in [0, 1]; sRGB inside P3 stays inside [0, 1], so converting in place again and
// again keeps the data representative.
Frame MakeFrame(zel::PixelFormat format) {
    Frame frame;
    VF::CreateVideoFrame(frame, format, kWidth, kHeight, zel::PixelAspectRatio(), zel::ColorSpace(), false, false);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = Base(frame) + std::ptrdiff_t(y) * RowBytes(frame);
        for (int x = 0; x < kWidth; ++x) {
            const float v[4] = {float((x * 7 + y) % 1024) / 1023.0f, float((x * 3 + y * 5) % 1024) / 1023.0f,
                                float((x + y * 11) % 1024) / 1023.0f, 1.0f};
            if (format == zel::kPixelFormat_BGRA_4444_32f) {
                for (int c = 0; c < 4; ++c) reinterpret_cast<float*>(row)[4 * x + c] = v[c];
            } else {
                for (int c = 0; c < 4; ++c) row[4 * x + c] = static_cast<unsigned char>(v[c] * 255.0f + 0.5f);
            }
        }
    }
    return frame;
}

zel::ColorSpace Builtin(const KROW::ProfileHandle& profile) { return *KROW::KROProfileToColorSpace(profile); }

void ConverterInPlace(benchmark::State& state, zel::PixelFormat format) {
    CSC::ICCToICCColorSpaceConverter converter(CSC::ConversionRequest{
        Builtin(KROW::GetSRGBKroProfile()), format, Builtin(KROW::GetImageP3KROProfile()), format, false, {}});
    Frame frame = MakeFrame(format);
    for (auto _ : state) {
        Frame working = frame;
        if (converter.ConvertVideoFrame(working, nullptr) != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(Base(working));
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

void EngineInPlace(benchmark::State& state, zel::PixelFormat format) {
    const KROW::TransformHandle transform =
        KROW::GetKROTransform(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile());
    const bool isFloat = format == zel::kPixelFormat_BGRA_4444_32f;
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    Frame frame = MakeFrame(format);
    for (auto _ : state) {
        if (KROW::ApplyKROTransform(transform, Base(frame), RowBytes(frame), isFloat ? 4 : 1, kWidth, kHeight,
                                    isFloat ? KROW::kPacking_BGRA : KROW::kPacking_bgra, &options) != 0)
            state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

void BM_ICCToICC_SRGBToP3_Float(benchmark::State& state) { ConverterInPlace(state, zel::kPixelFormat_BGRA_4444_32f); }
void BM_ICCToICC_SRGBToP3_8bit(benchmark::State& state) { ConverterInPlace(state, zel::kPixelFormat_BGRA_4444_8u); }
void BM_Engine_SRGBToP3_Float(benchmark::State& state) { EngineInPlace(state, zel::kPixelFormat_BGRA_4444_32f); }
void BM_Engine_SRGBToP3_8bit(benchmark::State& state) { EngineInPlace(state, zel::kPixelFormat_BGRA_4444_8u); }

BENCHMARK(BM_ICCToICC_SRGBToP3_Float)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ICCToICC_SRGBToP3_8bit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_SRGBToP3_Float)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_SRGBToP3_8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
