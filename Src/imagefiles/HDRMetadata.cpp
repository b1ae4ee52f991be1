// SPDX-License-Identifier: BSD-3-Clause
// The static HDR metadata of PQ and HLG images: content light levels measured from the samples as
// they are written, and the mastering display they are described with.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "CSC/ImageFiles.h"
#include "VideoFrameManipulators/FloatFrames.h"
#include "curves/ColorTagTables.h"
#include "curves/TransferFormulas.h"

namespace CSC {

namespace {

constexpr double kPQPeak = 10000.0;       // cd/m2, SMPTE ST 2084
constexpr double kHLGPeak = 1000.0;       // cd/m2, ITU-R BT.2100 reference display
constexpr double kDisplayBlack = 0.0001;  // cd/m2, the smallest luminance mDCV holds
// Narrow-range R G B: 16 to 235 of 255 (ITU-R BT.709-6 Table 4 item 6.4), as the renderer codes it.
constexpr double kNarrowBlack = 16.0 / 255.0, kNarrowSpan = 219.0 / 255.0;
// Samples are measured as 16-bit codes (the deepest integer depth written): one table entry each.
constexpr int kCodes = 65536;

zel::TaggedColorSpace TagsOf(const zel::ColorSpace& colorSpace) {
    return zel::TaggedColorSpaceFromID(colorSpace.identifier);
}

// Display light in cd/m2 of each 16-bit code of one channel: PQ through its EOTF; HLG scene light
// through the inverse OETF, the OOTF of the three channels following per pixel.
std::vector<double> LightOfCodes(bool pq, bool fullRange) {
    std::vector<double> light(kCodes);
    for (int code = 0; code < kCodes; ++code) {
        double e = double(code) / (kCodes - 1);
        if (!fullRange) e = std::clamp((e - kNarrowBlack) / kNarrowSpan, 0.0, 1.0);
        light[std::size_t(code)] = pq ? curves::PqEotf(e) : curves::HlgInverseOetf(e);
    }
    return light;
}

inline int CodeOf(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return kCodes - 1;
    return int(value * float(kCodes - 1) + 0.5f);
}

}  // namespace

bool IsHighDynamicRange(const zel::ColorSpace& colorSpace) {
    if (!colorSpace.IsModel() || colorSpace.isLinear) return false;
    const std::int32_t transfer = TagsOf(colorSpace).transfer;
    return transfer == zel::Transfer::kPQ || transfer == zel::Transfer::kHLG;
}

std::optional<VF::PNGContentLightLevel> ContentLightLevel(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    if (frame.empty() || !IsHighDynamicRange(frame->GetColorSpace())) return std::nullopt;
    const zel::TaggedColorSpace tags = TagsOf(frame->GetColorSpace());
    const bool pq = tags.transfer == zel::Transfer::kPQ;
    const std::vector<double> light = LightOfCodes(pq, tags.fullRange != 0);
    double maxCLL = 0, sum = 0;
    const auto measure = [&](int b, int g, int r) {
        double bgr[3] = {light[std::size_t(b)], light[std::size_t(g)], light[std::size_t(r)]};
        if (!pq) curves::HlgOotf(bgr);
        const double brightest = std::max({bgr[0], bgr[1], bgr[2]});
        maxCLL = std::max(maxCLL, brightest);
        sum += brightest;
    };
    // 8-bit frames are read as they are (code * 257 is the same light at 16 bits); others as floats.
    const zel::PixelFormat format = frame->GetPixelType();
    const bool eightBit = format == zel::kPixelFormat_BGRA_4444_8u || format == zel::kPixelFormat_BGRX_4444_8u;
    const zel::InterfaceRef<zel::IVideoFrame> samples = eightBit ? frame : VF::FloatFrameOf(frame);
    if (samples.empty()) return std::nullopt;
    const auto memory = samples.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = samples.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || pixels2D.empty()) return std::nullopt;
    const zel::Rect bounds = samples->GetBounds();
    for (int line = 0; line < bounds.height; ++line) {
        const auto* row =
            static_cast<const std::uint8_t*>(memory->GetBaseAddress()) + std::ptrdiff_t(line) * pixels2D->GetRowBytes();
        if (eightBit) {
            constexpr int kEightToSixteen = 257;
            for (int x = 0; x < bounds.width; ++x, row += 4)
                measure(row[0] * kEightToSixteen, row[1] * kEightToSixteen, row[2] * kEightToSixteen);
        } else {
            const auto* pixel = reinterpret_cast<const float*>(row);
            for (int x = 0; x < bounds.width; ++x, pixel += 4)
                measure(CodeOf(pixel[0]), CodeOf(pixel[1]), CodeOf(pixel[2]));
        }
    }
    const double pixels = double(bounds.width) * double(bounds.height);
    return VF::PNGContentLightLevel{maxCLL, pixels > 0 ? sum / pixels : 0.0};
}

std::optional<VF::PNGMasteringDisplay> MasteringDisplayFor(const zel::ColorSpace& colorSpace) {
    if (!IsHighDynamicRange(colorSpace)) return std::nullopt;
    const zel::TaggedColorSpace tags = TagsOf(colorSpace);
    const float* primaries = GetPrimaries(tags);
    const float* white = GetWhitePoint(tags);
    if (!primaries || !white) return std::nullopt;
    VF::PNGMasteringDisplay display;
    for (int i = 0; i < 3; ++i) display.primaries[i] = {primaries[2 * i], primaries[2 * i + 1]};
    display.white = {white[0], white[1]};
    display.maxLuminance = tags.transfer == zel::Transfer::kPQ ? kPQPeak : kHLGPeak;
    display.minLuminance = kDisplayBlack;
    return display;
}

}  // namespace CSC
