// SPDX-License-Identifier: BSD-3-Clause
// csc_make_sample: the README's sample image, made rather than stored: the bundled colour bars over
// ramps of grey, red, green and blue from 0 to 255, an 8-bit BT.709 PNG.
//   csc_make_sample COLOURS.txt OUT.png
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/image_files.h"
#include "imaging/sample_colours.h"

namespace {

constexpr int kWidth = 512, kBarsHeight = 128, kRampHeight = 16;
constexpr int kRamps[][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // grey, red, green, blue
constexpr int kHeight = kBarsHeight + kRampHeight * int(sizeof kRamps / sizeof kRamps[0]);

std::uint8_t Code(double value) { return std::uint8_t(std::lround(255.0 * std::fmin(1.0, std::fmax(0.0, value)))); }

// Picture row y of a B G R X frame: the frame library stores the bottom row first.
std::uint8_t* Row(std::uint8_t* base, std::ptrdiff_t rowBytes, int y) { return base + (kHeight - 1 - y) * rowBytes; }

bool MakeSample(const std::vector<SampleColour>& bars, Frame& frame) {
    if (VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRX_4444_8u, kWidth, kHeight, zel::PixelAspectRatio(1, 1),
                             zel::WorkingSpace::OR709(), false, false) != 0 ||
        frame.empty()) {
        return false;
    }
    frame->SetFieldType(zel::kFieldType_Progressive);
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const std::ptrdiff_t rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const auto put = [](std::uint8_t* pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
        pixel[3] = 255;
    };
    for (int y = 0; y < kBarsHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const SampleColour& bar = bars[std::size_t(x) * bars.size() / kWidth];
            put(Row(base, rowBytes, y) + 4 * x, Code(bar.rgb[0]), Code(bar.rgb[1]), Code(bar.rgb[2]));
        }
    }
    for (int y = kBarsHeight; y < kHeight; ++y) {
        const int* ramp = kRamps[(y - kBarsHeight) / kRampHeight];
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t level = Code(double(x) / (kWidth - 1));
            put(Row(base, rowBytes, y) + 4 * x, std::uint8_t(ramp[0] * level), std::uint8_t(ramp[1] * level),
                std::uint8_t(ramp[2] * level));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COLOURS.txt OUT.png\n", argv[0]);
        return 2;
    }
    std::vector<SampleColour> bars;
    std::string error;
    Frame frame;
    if (!ReadSampleColours(argv[1], bars, error) || !MakeSample(bars, frame) || !WriteImage(argv[2], frame, error)) {
        std::fprintf(stderr, "csc_make_sample: %s\n", error.empty() ? "cannot make the sample frame" : error.c_str());
        return 1;
    }
    return 0;
}
