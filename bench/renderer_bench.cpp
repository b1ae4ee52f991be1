// SPDX-License-Identifier: BSD-3-Clause
// The renderer's hot paths on a 1920x1080 frame, single thread, each against the frame-copy
// baseline of the same run (ratio_to_copy). Targets: IR_Convert 8-bit <-> float BGRA at most 1.5,
// BT.709 to PQ / HLG row operations at most 2, PQ to BT.709 at most 2.5, IR_ScaleConvert 1080p ->
// 720p float (quality 4) at most 3.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_baseline.h"
#include "renderer.h"
#include "renderer/renderer_internal.h"
#include "zelcore.h"

namespace {

constexpr int kW = csc_bench::kBaselineWidth, kH = csc_bench::kBaselineHeight;

std::vector<float> TestFrame(int width, int height) {
    std::vector<float> frame(std::size_t(width) * height * 4);
    std::uint32_t state = 12345;
    for (float& v : frame) {
        state = state * 1664525u + 1013904223u;
        v = float(state >> 8) / float(1u << 24);  // BT.709 code values in [0, 1)
    }
    return frame;
}

void BM_ConvertBGRA8ToFloat(benchmark::State& state) {
    std::vector<std::uint8_t> source(std::size_t(kW) * kH * 4, 77);
    std::vector<float> destination(std::size_t(kW) * kH * 4);
    for (auto _ : state) {
        IR_Convert(source.data(), kW * 4, kIRFormat_BGRA_8u, destination.data(), kW * 16, kIRFormat_BGRA_32f, kW, kH,
                   4);
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_ConvertBGRA8ToFloat)->Unit(benchmark::kMillisecond);

void BM_ConvertFloatToBGRA8(benchmark::State& state) {
    const std::vector<float> source = TestFrame(kW, kH);
    std::vector<std::uint8_t> destination(std::size_t(kW) * kH * 4);
    for (auto _ : state) {
        IR_Convert(source.data(), kW * 16, kIRFormat_BGRA_32f, destination.data(), kW * 4, kIRFormat_BGRA_8u, kW, kH,
                   4);
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_ConvertFloatToBGRA8)->Unit(benchmark::kMillisecond);

// In place on float rows, as the optimized model-to-model path calls it (reference white 203 cd/m²).
void RunFromRec709(benchmark::State& state, const IR::ColorSpace& space) {
    std::vector<float> frame = TestFrame(kW, kH);
    const IR::CSMatrix scale(203.0f);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y) {
            float* row = frame.data() + std::size_t(y) * kW * 4;
            space.ConvertPixelsFromRec709(row, row, kW, false, scale);
        }
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}

void BM_Rec709ToPQInPlace(benchmark::State& state) { RunFromRec709(state, IR::PQColorSpace(false, false)); }
BENCHMARK(BM_Rec709ToPQInPlace)->Unit(benchmark::kMillisecond);

void BM_Rec709ToHLGInPlace(benchmark::State& state) { RunFromRec709(state, IR::HLGColorSpace()); }
BENCHMARK(BM_Rec709ToHLGInPlace)->Unit(benchmark::kMillisecond);

// The way back, as the optimized path runs it for an HDR source: out of place from a frame coded
// once, so every iteration decodes the same samples. The AVX2 runs cap the kernels at that variant,
// for the figure of processors without AVX-512.
void RunToRec709(benchmark::State& state, const IR::ColorSpace& space, zel::InstructionSet widest) {
    std::vector<float> coded = TestFrame(kW, kH);
    for (int y = 0; y < kH; ++y) {
        float* row = coded.data() + std::size_t(y) * kW * 4;
        space.ConvertPixelsFromRec709(row, row, kW, false, IR::CSMatrix(203.0f));
    }
    std::vector<float> decoded(coded.size());
    const IR::CSMatrix scale(1.0f / 203.0f);
    zel::CapInstructionSet(widest);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y) {
            const std::size_t offset = std::size_t(y) * kW * 4;
            space.ConvertPixelsToRec709(coded.data() + offset, decoded.data() + offset, kW, false, scale);
        }
        benchmark::ClobberMemory();
    }
    zel::CapInstructionSet(zel::InstructionSet::kAVX512);
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}

void BM_PQToRec709(benchmark::State& state) {
    RunToRec709(state, IR::PQColorSpace(false, false), zel::InstructionSet::kAVX512);
}
BENCHMARK(BM_PQToRec709)->Unit(benchmark::kMillisecond);

void BM_HLGToRec709(benchmark::State& state) { RunToRec709(state, IR::HLGColorSpace(), zel::InstructionSet::kAVX512); }
BENCHMARK(BM_HLGToRec709)->Unit(benchmark::kMillisecond);

void BM_PQToRec709AVX2(benchmark::State& state) {
    RunToRec709(state, IR::PQColorSpace(false, false), zel::InstructionSet::kAVX2);
}
BENCHMARK(BM_PQToRec709AVX2)->Unit(benchmark::kMillisecond);

void BM_HLGToRec709AVX2(benchmark::State& state) {
    RunToRec709(state, IR::HLGColorSpace(), zel::InstructionSet::kAVX2);
}
BENCHMARK(BM_HLGToRec709AVX2)->Unit(benchmark::kMillisecond);

void BM_ScaleConvert1080To720FloatQuality4(benchmark::State& state) {
    const std::vector<float> source = TestFrame(kW, kH);
    std::vector<float> destination(std::size_t(1280) * 720 * 4);
    for (auto _ : state) {
        IR_ScaleConvert(source.data(), kW * 16, kW, kH, kIRFormat_BGRA_32f, 0, destination.data(), 1280 * 16, 1280, 720,
                        kIRFormat_BGRA_32f, 0, 4);
        benchmark::ClobberMemory();
    }
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
}
BENCHMARK(BM_ScaleConvert1080To720FloatQuality4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
