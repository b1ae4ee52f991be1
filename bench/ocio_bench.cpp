// SPDX-License-Identifier: BSD-3-Clause
// Conversions across kinds and the tone map, 1920x1080 float B G R A on one thread, against the
// frame-copy baseline. Every benchmark starts from the same source buffer and writes a working
// buffer, so each includes one copy of the frame:
// - ACEScg to BT.2100 PQ through CSC::ConvertAnyToAny (the bridge), and its two halves alone after
//   the same copy: OpenColorIO's processor to XYZ D65, and the model rows from XYZ D65 to PQ. The
//   bridge must take at most OpenColorIO's half + the model half + one copy.
// - BT.2100 PQ to BT.709, plain (CSC::ConvertFrame's converter) and with the BT.2390 tone map; HLG
//   with the tone map. The tone map must add at most 2 copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CSC/CSC.h"
#include "bench_baseline.h"
#include "converters/ModelBridgeSide.h"
#include "ocioprovider.h"
#include "rows/DecodeMatrixEncode.h"

namespace {

constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;
constexpr int kRowBytes = kWidth * 16;
constexpr std::size_t kFloats = std::size_t(kWidth) * kHeight * 4;
const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;

const zel::ColorSpace kACEScg = zel::ColorSpace::OCIO("", "ACEScg");
const zel::ColorSpace kPQ = zel::ColorSpace::Model("BT.2100 PQ RGB Full");
const zel::ColorSpace kHLG = zel::ColorSpace::Model("BT.2100 HLG RGB Full");
const zel::ColorSpace kSDR = zel::ColorSpace::Model("BT.709 RGB Full");

// Varied colours in [0, scale], so no branch of a curve is favoured.
const std::vector<float>& Source(float scale) {
    static std::vector<float> pixels;
    pixels.assign(kFloats, 0.0f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
            p[0] = scale * float((x * 7 + y) % 1024) / 1023.0f;
            p[1] = scale * float((x * 3 + y * 5) % 1024) / 1023.0f;
            p[2] = scale * float((x + y * 11) % 1024) / 1023.0f;
            p[3] = 1.0f;
        }
    return pixels;
}

CSC::ConversionOptions ToneMapped() {
    CSC::ConversionOptions options;
    options.toneMapping = CSC::ToneMapping::kBT2390;
    return options;
}

void Convert(benchmark::State& state, const zel::ColorSpace& from, const zel::ColorSpace& to, float scale,
             const CSC::ConversionOptions& options) {
    const std::vector<float> source = Source(scale);
    std::vector<float> work(kFloats);
    for (auto _ : state) {
        if (CSC::ConvertAnyToAny(source.data(), work.data(), kWidth, kHeight, from, kFloat, kRowBytes, to, kFloat,
                                 kRowBytes, zel::ColorManagementSettings(), options) != 0)
            state.SkipWithError("conversion failed");
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

void BM_ACEScgToPQ_Bridged(benchmark::State& state) { Convert(state, kACEScg, kPQ, 4.0f, {}); }

// OpenColorIO's half of the bridge, after the copy the bridge makes.
void BM_ACEScgToPQ_OCIOHalf(benchmark::State& state) {
    OCIOProcessorRequest request;
    request.source = kACEScg;
    request.destination = kACEScg;
    request.destinationIsInterchange = true;
    const OCIOProcessor processor = CreateOCIOAPIProvider()->CreateProcessor(request);
    const std::vector<float> source = Source(4.0f);
    std::vector<float> work(kFloats);
    for (auto _ : state) {
        std::memcpy(work.data(), source.data(), kFloats * sizeof(float));
        if (processor.ApplyToBGRA(work.data(), kWidth, kHeight, kRowBytes) != 0) state.SkipWithError("apply failed");
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

// The model half: XYZ D65 to BT.2100 PQ rows, after the same copy.
void BM_ACEScgToPQ_ModelHalf(benchmark::State& state) {
    const CSC::ConversionRequest request{kACEScg, kFloat, kPQ, kFloat, false, zel::ColorManagementSettings()};
    const CSC::ModelBridgeSide side = CSC::ModelDestinationSide(request);
    const CSC::RowPlan plan = CSC::DecodeMatrixEncodePlan(nullptr, side.matrix, side.linear.get());
    const std::vector<float> source = Source(1.0f);
    std::vector<float> work(kFloats);
    for (auto _ : state) {
        std::memcpy(work.data(), source.data(), kFloats * sizeof(float));
        for (int y = 0; y < kHeight; ++y) plan.Run(work.data() + std::size_t(y) * kWidth * 4, kWidth);
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}

void BM_PQToBt709_Plain(benchmark::State& state) { Convert(state, kPQ, kSDR, 1.0f, {}); }
void BM_PQToBt709_ToneMapped(benchmark::State& state) { Convert(state, kPQ, kSDR, 1.0f, ToneMapped()); }
void BM_HLGToBt709_Plain(benchmark::State& state) { Convert(state, kHLG, kSDR, 1.0f, {}); }
void BM_HLGToBt709_ToneMapped(benchmark::State& state) { Convert(state, kHLG, kSDR, 1.0f, ToneMapped()); }

BENCHMARK(BM_ACEScgToPQ_Bridged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ACEScgToPQ_OCIOHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ACEScgToPQ_ModelHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PQToBt709_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PQToBt709_ToneMapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HLGToBt709_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HLGToBt709_ToneMapped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
