// SPDX-License-Identifier: BSD-3-Clause
// csc_make_sample: the README's sample image, made rather than stored: the bundled colour bars over
// ramps of grey, red, green and blue from 0 to 255, an 8-bit BT.709 PNG, or for OUT.exr the same
// picture as linear BT.709 light in half floats (OpenEXR holds scene light).
//   csc_make_sample COLOURS.txt OUT.png|OUT.exr [WIDTHxHEIGHT [SEED]]
// A size draws the same picture at that size (the benchmarks' large images); a seed adds grain of
// its own, so that files of one picture differ and deflate as photographs do.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "VF/VideoFrameManipulators.h"
#include "imaging/image_files.h"
#include "imaging/sample_colours.h"

namespace {

constexpr int kWidth = 512, kBarsHeight = 128, kRampHeight = 16;
constexpr int kRamps[][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // grey, red, green, blue
constexpr int kRampCount = int(sizeof kRamps / sizeof kRamps[0]);
constexpr int kHeight = kBarsHeight + kRampHeight * kRampCount;

std::uint8_t Code(double value) { return std::uint8_t(std::lround(255.0 * std::fmin(1.0, std::fmax(0.0, value)))); }

bool MakeSample(const std::vector<SampleColour>& bars, int width, int height, Frame& frame) {
    if (VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRX_4444_8u, width, height, zel::PixelAspectRatio(1, 1),
                             zel::WorkingSpace::OR709(), false, false) != 0 ||
        frame.empty()) {
        return false;
    }
    frame->SetFieldType(zel::kFieldType_Progressive);
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const std::ptrdiff_t rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    // Picture row y: the frame library stores the bottom row first.
    const auto row = [&](int y) { return base + (height - 1 - y) * rowBytes; };
    const int barsHeight = int(std::int64_t(height) * kBarsHeight / kHeight);
    const auto put = [](std::uint8_t* pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
        pixel[3] = 255;
    };
    for (int y = 0; y < barsHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const SampleColour& bar = bars[std::size_t(x) * bars.size() / std::size_t(width)];
            put(row(y) + 4 * x, Code(bar.rgb[0]), Code(bar.rgb[1]), Code(bar.rgb[2]));
        }
    }
    for (int y = barsHeight; y < height; ++y) {
        const int* ramp =
            kRamps[std::min(kRampCount - 1, (y - barsHeight) * kRampCount / std::max(1, height - barsHeight))];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t level = Code(width > 1 ? double(x) / (width - 1) : 0.0);
            put(row(y) + 4 * x, std::uint8_t(ramp[0] * level), std::uint8_t(ramp[1] * level),
                std::uint8_t(ramp[2] * level));
        }
    }
    return true;
}

// Up to kGrain code values of noise on every sample, the same for one seed.
void AddGrain(const Frame& frame, unsigned seed) {
    constexpr int kGrain = 6;
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const std::ptrdiff_t rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const zel::Rect bounds = frame->GetBounds();
    std::minstd_rand random(seed);
    std::uniform_int_distribution<int> grain(-kGrain, kGrain);
    for (int y = 0; y < bounds.height; ++y) {
        std::uint8_t* pixel = base + y * rowBytes;
        for (int x = 0; x < bounds.width; ++x, pixel += 4)
            for (int c = 0; c < 3; ++c) pixel[c] = std::uint8_t(std::clamp(pixel[c] + grain(random), 0, 255));
    }
}

// The frame as linear BT.709 light in float samples, the colour space an OpenEXR file holds.
bool LinearLight(Frame& frame, std::string& error) {
    zel::SEIColorCodesRec codes;
    codes.colorPrimaries = zel::Primaries::kBT709;
    codes.transferCharacteristics = zel::Transfer::kLinear;
    codes.matrixCoefficients = zel::Matrix::kRGB;
    codes.fullRange = 1;
    const zel::ColorSpace linear = zel::ZELColorSpaceFromSEIColorCodes(codes, false);
    Frame light;
    const zel::Rect bounds = frame->GetBounds();
    if (VF::CreateVideoFrame(light, zel::kPixelFormat_BGRA_4444_32f, bounds.width, bounds.height,
                             zel::PixelAspectRatio(1, 1), linear, false, false) != 0 ||
        light.empty()) {
        error = "cannot make the linear-light frame";
        return false;
    }
    light->SetFieldType(zel::kFieldType_Progressive);
    if (VF::VideoFrameManipulators::CopyFrame(frame, light, zel::kRenderQuality_High, zel::ColorManagementSettings()) !=
        0) {
        error = "cannot convert the sample into linear light";
        return false;
    }
    frame = light;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = kWidth, height = kHeight;
    unsigned seed = 0;
    if (argc < 3 || argc > 5 ||
        (argc >= 4 && (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
                       width > 65535 || height > 65535)) ||
        (argc == 5 && std::sscanf(argv[4], "%u", &seed) != 1)) {
        std::fprintf(stderr, "usage: %s COLOURS.txt OUT.png|OUT.exr [WIDTHxHEIGHT [SEED]]\n", argv[0]);
        return 2;
    }
    std::vector<SampleColour> bars;
    std::string error;
    Frame frame;
    const bool exr = OutputFormat(argv[2]) == CSC::ImageFileFormat::kOpenEXR;
    CSC::ImageWriteOptions options;
    options.format = OutputFormat(argv[2]);
    options.depth = exr ? CSC::ImageSampleDepth::k16Float : CSC::ImageSampleDepth::k8;
    options.alpha = false;
    const bool made = ReadSampleColours(argv[1], bars, error) && MakeSample(bars, width, height, frame);
    if (made && argc == 5) AddGrain(frame, seed);
    if (!made || (exr && !LinearLight(frame, error)) || !WriteImage(argv[2], frame, options, error)) {
        std::fprintf(stderr, "csc_make_sample: %s\n", error.empty() ? "cannot make the sample frame" : error.c_str());
        return 1;
    }
    return 0;
}
