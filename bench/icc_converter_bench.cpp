// SPDX-License-Identifier: BSD-3-Clause
// ICC-to-ICC conversions of a 1920x1080 frame on one thread, against the frame-copy baseline:
// sRGB to Image P3 through the converter (float and 8-bit), and float transforms between
// matrix-shaper profiles through the colour engine (its matrix-shaper plan) and through LittleCMS
// alone, for four pairs: sRGB to Display P3, an opRGB (IEC 61966-2-5) v2 profile to sRGB, a v2 profile
// with sampled curves to Display P3, and Image P3 to OR709.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_baseline.h"
#include "converters/ICCToICCColorSpaceConverter.h"
#include "framelibrary.h"
#include "krow.h"
#include "support/lcms_profiles.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using lcms_profiles::Bytes;
using lcms_profiles::RGBProfile;
using lcms_profiles::Serialise;
constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;

unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }

// Varied colours in [0, 1].
float Level(int x, int y, int c) {
    const int v[4] = {(x * 7 + y) % 1024, (x * 3 + y * 5) % 1024, (x + y * 11) % 1024, 1023};
    return float(v[c]) / 1023.0f;
}

// sRGB inside P3 stays inside [0, 1], so converting in place again and again keeps the data
// representative.
Frame MakeFrame(zel::PixelFormat format) {
    Frame frame;
    VF::CreateVideoFrame(frame, format, kWidth, kHeight, zel::PixelAspectRatio(), zel::ColorSpace(), false, false);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = Base(frame) + std::ptrdiff_t(y) * RowBytes(frame);
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                if (format == zel::kPixelFormat_BGRA_4444_32f) {
                    reinterpret_cast<float*>(row)[4 * x + c] = Level(x, y, c);
                } else {
                    row[4 * x + c] = static_cast<unsigned char>(Level(x, y, c) * 255.0f + 0.5f);
                }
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

void BM_ICCToICC_SRGBToP3_Float(benchmark::State& state) { ConverterInPlace(state, zel::kPixelFormat_BGRA_4444_32f); }
void BM_ICCToICC_SRGBToP3_8bit(benchmark::State& state) { ConverterInPlace(state, zel::kPixelFormat_BGRA_4444_8u); }
BENCHMARK(BM_ICCToICC_SRGBToP3_Float)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ICCToICC_SRGBToP3_8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Engine_SRGBToP3_8bit(benchmark::State& state) {
    const KROW::TransformHandle transform =
        KROW::GetKROTransform(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile());
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u);
    for (auto _ : state) {
        if (KROW::ApplyKROTransform(transform, Base(frame), RowBytes(frame), 1, kWidth, kHeight, KROW::kPacking_bgra,
                                    &options) != 0)
            state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_Engine_SRGBToP3_8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------------
// Float transforms between matrix-shaper profiles.

Bytes BytesOf(const KROW::ProfileHandle& profile) {
    const auto colorSpace = KROW::KROProfileToColorSpace(profile);
    return Bytes(colorSpace->iccProfile->data(), colorSpace->iccProfile->data() + colorSpace->iccProfile->size());
}

struct FloatPair {
    Bytes source, destination;
};

FloatPair PairOf(int which) {
    switch (which) {
        case 0:
            return {BytesOf(KROW::GetSRGBKroProfile()), BytesOf(KROW::GetImageP3KROProfile())};
        // opRGB (IEC 61966-2-5): its primaries, gamma 563/256.
        case 1:
            return {Serialise(RGBProfile(2.1, lcms_profiles::kOpRGBPrimaries, cmsBuildGamma(nullptr, 563.0 / 256.0),
                                         "opRGB")),
                    BytesOf(KROW::GetSRGBKroProfile())};
        // sRGB with the IEC 61966-2-1 decoding sampled in 1024 entries.
        case 2:
            return {Serialise(RGBProfile(2.1, lcms_profiles::kSRGBPrimaries, lcms_profiles::SampledSRGBCurve(1024),
                                         "sampled sRGB")),
                    BytesOf(KROW::GetImageP3KROProfile())};
        default:
            return {BytesOf(KROW::GetImageP3KROProfile()), BytesOf(KROW::GetOR709KROProfile())};
    }
}

// Converts a float frame in place; the colours are put back between iterations (not timed), as
// not every pair keeps them inside [0, 1].
template <class Convert>
void FloatFrameInPlace(benchmark::State& state, Convert&& convert) {
    Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_32f);
    const std::size_t bytes = std::size_t(RowBytes(frame)) * kHeight;
    const std::vector<unsigned char> colours(Base(frame), Base(frame) + bytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(Base(frame), colours.data(), bytes);
        state.ResumeTiming();
        if (!convert(Base(frame), RowBytes(frame))) state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

void BM_Engine_MatrixShaper_Float(benchmark::State& state) {
    const FloatPair pair = PairOf(int(state.range(0)));
    const KROW::TransformHandle transform = KROW::GetKROTransform(
        KROW::GetKROProfileFromColorSpace(zel::ColorSpace::ICC(pair.source.data(), pair.source.size(), "source")),
        KROW::GetKROProfileFromColorSpace(
            zel::ColorSpace::ICC(pair.destination.data(), pair.destination.size(), "destination")));
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    FloatFrameInPlace(state, [&](unsigned char* pixels, int rowBytes) {
        return KROW::ApplyKROTransform(transform, pixels, rowBytes, 4, kWidth, kHeight, KROW::kPacking_BGRA,
                                       &options) == 0;
    });
}

// LittleCMS's own float transform of the same pair, built as the engine builds its transforms.
void BM_LittleCMS_MatrixShaper_Float(benchmark::State& state) {
    const FloatPair pair = PairOf(int(state.range(0)));
    cmsHPROFILE source = cmsOpenProfileFromMem(pair.source.data(), cmsUInt32Number(pair.source.size()));
    cmsHPROFILE destination = cmsOpenProfileFromMem(pair.destination.data(), cmsUInt32Number(pair.destination.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGRA_FLT, destination, TYPE_BGRA_FLT, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    FloatFrameInPlace(state, [&](unsigned char* pixels, int rowBytes) {
        for (int y = 0; y < kHeight; ++y)
            cmsDoTransform(transform, pixels + std::ptrdiff_t(y) * rowBytes, pixels + std::ptrdiff_t(y) * rowBytes,
                           kWidth);
        return transform != nullptr;
    });
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
}

// 0: sRGB -> Display P3, 1: opRGB (v2 gamma) -> sRGB, 2: v2 sampled sRGB -> Display P3
// (these three take the fast rows); 3: Image P3 -> OR709, a matrix before a pure power, which is
// steep near zero, so the exact rows run it.
BENCHMARK(BM_Engine_MatrixShaper_Float)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LittleCMS_MatrixShaper_Float)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
