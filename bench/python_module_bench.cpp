// SPDX-License-Identifier: BSD-3-Clause
// The Python module's csc.convert against CSC::ConvertFrame on the same pixels: a 1920x1080 float32
// R G B array, BT.709 to BT.2100 PQ, one thread, through an interpreter embedded here so that both
// are timed in one run. csc.convert reorders the array's R G B into the library's B G R A and back
// on its way; its figure is the counter ratio_to_convert_frame, its time over the time
// CSC::ConvertFrame takes for the frame of those pixels in B G R A, measured again right after it.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CSC/CSC.h"
#include "bench_baseline.h"

namespace {

namespace py = pybind11;
using Frame = zel::InterfaceRef<zel::IVideoFrame>;

constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;

// Varied colours in [0, 1], so no branch of a curve is favoured; every conversion here maps [0, 1]
// into itself, so converting the same pixels again costs the same.
float Sample(int x, int y, int channel) {
    const int mixes[3][2] = {{1, 11}, {3, 5}, {7, 1}};  // R, G, B
    return float((x * mixes[channel][0] + y * mixes[channel][1]) % 1024) / 1023.0f;
}

py::module_& Module() {
    static py::scoped_interpreter* interpreter = new py::scoped_interpreter();
    static py::module_* module = [] {
        (void)interpreter;
        py::module_::import("sys").attr("path").attr("insert")(0, CSC_PYTHON_PACKAGE_DIR);
        return new py::module_(py::module_::import("csc"));
    }();
    return *module;
}

struct Pixels {
    py::array_t<float> rgb{std::vector<py::ssize_t>{kHeight, kWidth, 3}};
    py::array_t<float> out{std::vector<py::ssize_t>{kHeight, kWidth, 3}};
    Frame bgra;

    Pixels() {
        auto view = rgb.mutable_unchecked<3>();
        VF::CreateVideoFrame(bgra, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, zel::PixelAspectRatio(1, 1),
                             zel::ColorSpace(), false, false);
        auto* base = static_cast<char*>(bgra.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int rowBytes = bgra.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int y = 0; y < kHeight; ++y) {
            float* row = reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes);
            for (int x = 0; x < kWidth; ++x) {
                for (int c = 0; c < 3; ++c) view(y, x, c) = Sample(x, y, c);
                row[4 * x] = Sample(x, y, 2);
                row[4 * x + 1] = Sample(x, y, 1);
                row[4 * x + 2] = Sample(x, y, 0);
                row[4 * x + 3] = 1.0f;
            }
        }
        std::fill(out.mutable_data(), out.mutable_data() + out.size(), 0.0f);  // touched: no page faults timed
    }
};

Pixels& SharedPixels() {
    Module();
    static Pixels* pixels = new Pixels;
    return *pixels;
}

struct ColorSpaces {
    zel::ColorSpace from = CSC::ZELColorSpaceFromColorSpaceString(u"BT.709", false);
    zel::ColorSpace to = CSC::ZELColorSpaceFromColorSpaceString(u"BT.2100 PQ RGB Full", false);
};

void ConvertFrameOnce(Pixels& pixels) {
    static const ColorSpaces spaces;
    Frame frame = pixels.bgra;
    const int result = CSC::ConvertFrame(frame, spaces.from, zel::kPixelFormat_BGRA_4444_32f, spaces.to,
                                         zel::kPixelFormat_BGRA_4444_32f, zel::ColorManagementSettings());
    benchmark::DoNotOptimize(result);
}

// Nanoseconds per pixel of the baseline conversion: the median of several after a warm-up.
double ConvertFrameNsPerPixel(int runs) {
    Pixels& pixels = SharedPixels();
    ConvertFrameOnce(pixels);
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ConvertFrameOnce(pixels);
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / csc_bench::kBaselinePixels);
    }
    return csc_bench::Median(std::move(samples));
}

void ReportAgainstConvertFrame(benchmark::State& state) {
    csc_bench::ReportPixels(state, csc_bench::kBaselinePixels);
    const double baseline = ConvertFrameNsPerPixel(5);
    state.counters["convert_frame_ns_per_pixel"] = baseline;
    state.counters["ratio_to_convert_frame"] =
        benchmark::Counter(csc_bench::kBaselinePixels * baseline * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The baseline on its own: the frame overload, on float B G R A, in place.
void BM_ConvertFrame_BGRA(benchmark::State& state) {
    Pixels& pixels = SharedPixels();
    for (auto _ : state) ConvertFrameOnce(pixels);
    ReportAgainstConvertFrame(state);
}
BENCHMARK(BM_ConvertFrame_BGRA)->Unit(benchmark::kMillisecond);

void BM_PythonConvert_RGB(benchmark::State& state) {
    Pixels& pixels = SharedPixels();
    const py::object convert = Module().attr("convert");
    const py::object from = Module().attr("ColorSpace")("BT.709");
    const py::object to = Module().attr("ColorSpace")("BT.2100 PQ RGB Full");
    for (auto _ : state) convert(pixels.rgb, from, to, py::arg("out") = pixels.out);
    ReportAgainstConvertFrame(state);
}
BENCHMARK(BM_PythonConvert_RGB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
