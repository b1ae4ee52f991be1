// SPDX-License-Identifier: BSD-3-Clause
// The conversion front end: what a call costs before the converter touches a pixel, once the
// converter for its key is cached (target: under 1 µs on one thread), and how cached calls scale
// across threads (target: 8 threads at least 6 times the calls per second of one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "CSC/ColorSpaceQueries.h"
#include "CSC/ConvertFrame.h"
#include "conversion/ConversionKey.h"
#include "bench_baseline.h"
#include "conversion/PrepareConversion.h"
#include "framelibrary.h"
#include "krow.h"
#include "mediaframework.h"

namespace {

// Converts nothing, so a call measures the front end alone.
class NullConverter : public CSC::IColorSpaceConverter {
public:
    int ConvertBuffers(void*, int, void*, int, int, int, const zel::Guid*) override { return 0; }
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>&, const zel::Guid*) override { return 0; }
};

struct FrontEnd {
    zel::ColorSpace source = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709");
    zel::ColorSpace destination = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f;
    zel::ColorManagementSettings settings;
    CSC::ConverterCache cache{
        [](const CSC::ConversionRequest&) { return CSC::ConverterHandle(std::make_shared<NullConverter>()); }};

    static FrontEnd& Instance() {
        static FrontEnd* frontEnd = new FrontEnd;
        return *frontEnd;
    }
};

// The whole buffer entry point on a 1x1 pixel with a cached converter that does no work:
// validation, equivalence, substitution test, switch, key hash and lookup under the lock.
void BM_CachedCall1x1(benchmark::State& state) {
    FrontEnd& f = FrontEnd::Instance();
    float source[4] = {1, 1, 1, 1};
    float destination[4] = {};
    for (auto _ : state) {
        const int result = CSC::ConvertFrameWithCache(f.cache, source, destination, 1, 1, f.source, f.format, 16,
                                                      f.destination, f.format, 16, f.settings);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedCall1x1)->Threads(1)->Threads(8)->UseRealTime();

// The pieces of that call, for finding where the time goes.
void BM_Equivalence(benchmark::State& state) {
    FrontEnd& f = FrontEnd::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(CSC::AreColorSpacesEquivalent(f.source, f.destination, f.format, f.format, 15));
}
BENCHMARK(BM_Equivalence);

void BM_ColorSpaceGuids(benchmark::State& state) {
    FrontEnd& f = FrontEnd::Instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.source.ToGuid());
        benchmark::DoNotOptimize(f.destination.ToGuid());
        benchmark::DoNotOptimize(f.settings.ToGuid());
    }
}
BENCHMARK(BM_ColorSpaceGuids);

void BM_KeyHash(benchmark::State& state) {
    const zel::Guid a = zel::Guid(), b = zel::Guid(), c = zel::Guid();
    const zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f;
    for (auto _ : state) benchmark::DoNotOptimize(CSC::DeriveConversionKey(a, b, format, format, false, c));
}
BENCHMARK(BM_KeyHash);

void BM_ScenePreferredSwitch(benchmark::State& state) {
    const std::string key = CSC::kScenePreferredSwitch;
    const std::string off = "false";
    for (auto _ : state) benchmark::DoNotOptimize(zel::DebugDatabase::Instance().GetEntry(key, off) == "true");
}
BENCHMARK(BM_ScenePreferredSwitch)->Threads(1)->Threads(8)->UseRealTime();

// The exported entry point with the library's own converter, 1x1 float BGRA, BT.709 to
// BT.2100 PQ: the front end plus one pixel of real conversion.
void BM_ExportedConvertFrame1x1(benchmark::State& state) {
    FrontEnd& f = FrontEnd::Instance();
    float source[4] = {1, 1, 1, 1};
    float destination[4] = {};
    for (auto _ : state) {
        const int result = CSC::ConvertFrame(source, destination, 1, 1, f.source, f.format, 16, f.destination, f.format,
                                             16, f.settings);
        if (result != 0) {
            state.SkipWithError("no converter for BT.709 to BT.2100 PQ");
            break;
        }
        benchmark::DoNotOptimize(destination[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExportedConvertFrame1x1)->Threads(1)->Threads(8)->UseRealTime();

// The frame entry point on a 1x1 float BGRA frame of each thread's own, converted in place by the
// cached BT.709 to BT.2100 PQ converter: calls per second from 1 and from 8 threads.
void BM_ExportedConvertFrame1x1Frame(benchmark::State& state) {
    FrontEnd& f = FrontEnd::Instance();
    zel::InterfaceRef<zel::IVideoFrame> frame;
    VF::CreateVideoFrame(frame, f.format, 1, 1, zel::PixelAspectRatio(), f.source, false, false);
    auto* pixel = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c) pixel[c] = 0.5f;
        if (CSC::ConvertFrame(frame, f.source, f.format, f.destination, f.format, f.settings) != 0) {
            state.SkipWithError("no converter for BT.709 to BT.2100 PQ");
            break;
        }
        benchmark::DoNotOptimize(pixel[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExportedConvertFrame1x1Frame)->Threads(1)->Threads(8)->UseRealTime();

// Nanoseconds of one cached exported call on the model path (1x1 float BGRA, BT.709 to BT.2100
// PQ), the median of nine batches measured right after a benchmark: the baseline of the ICC call.
double ModelCallNs() {
    FrontEnd& f = FrontEnd::Instance();
    float source[4] = {1, 1, 1, 1}, destination[4] = {};
    constexpr int kCalls = 20000;
    std::vector<double> batches;
    for (int batch = 0; batch < 9; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(CSC::ConvertFrame(source, destination, 1, 1, f.source, f.format, 16, f.destination,
                                                       f.format, 16, f.settings));
        batches.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                          kCalls);
    }
    return csc_bench::Median(std::move(batches));
}

// A cached ICC-to-ICC call on 1x1 float BGRA (sRGB to Image P3, the engine's built-in profiles):
// the equivalence of the two profiles is answered from what was kept for their bytes, so the call
// costs about what a model call does (target: under 2 µs; counter ratio_to_model_call).
void BM_CachedICCCall1x1(benchmark::State& state) {
    FrontEnd& f = FrontEnd::Instance();
    static const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    static const zel::ColorSpace p3 = *KROW::KROProfileToColorSpace(KROW::GetImageP3KROProfile());
    float source[4] = {0.25f, 0.5f, 0.75f, 1.0f}, destination[4] = {};
    for (auto _ : state) {
        if (CSC::ConvertFrame(source, destination, 1, 1, srgb, f.format, 16, p3, f.format, 16, f.settings) != 0) {
            state.SkipWithError("no converter for sRGB to Image P3");
            break;
        }
        benchmark::DoNotOptimize(destination[0]);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) state.counters["model_call_ns"] = ModelCallNs();
    state.counters["ratio_to_model_call"] =
        benchmark::Counter(state.counters["model_call_ns"] * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CachedICCCall1x1)->Threads(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
