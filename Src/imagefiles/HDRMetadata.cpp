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
#include "imagefiles/LightLevels.h"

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

inline int CodeOf(float value, int bits) {
    const int largest = (1 << bits) - 1;
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return (kCodes - 1);
    const int code = int(value * float(largest) + 0.5f);
    return bits == 16 ? code : code * ((kCodes - 1) / largest);  // 8-bit code x 257
}

}  // namespace

bool IsHighDynamicRange(const zel::ColorSpace& colorSpace) {
    if (!colorSpace.IsModel() || colorSpace.isLinear) return false;
    const std::int32_t transfer = TagsOf(colorSpace).transfer;
    return transfer == zel::Transfer::kPQ || transfer == zel::Transfer::kHLG;
}

namespace imagefiles {

// Display light in cd/m2 of each 16-bit code of one channel: PQ through its EOTF; HLG scene light
// through the inverse OETF, the OOTF of the three channels following per pixel.
LightLevelMeter::LightLevelMeter(const zel::ColorSpace& colorSpace)
    : pq_(TagsOf(colorSpace).transfer == zel::Transfer::kPQ), light_(kCodes) {
    const bool fullRange = TagsOf(colorSpace).fullRange != 0;
    for (int code = 0; code < kCodes; ++code) {
        double e = double(code) / (kCodes - 1);
        if (!fullRange) e = std::clamp((e - kNarrowBlack) / kNarrowSpan, 0.0, 1.0);
        light_[std::size_t(code)] = pq_ ? curves::PqEotf(e) : curves::HlgInverseOetf(e);
    }
}

void LightLevelMeter::Measure(int b, int g, int r) {
    double bgr[3] = {light_[std::size_t(b)], light_[std::size_t(g)], light_[std::size_t(r)]};
    if (!pq_) curves::HlgOotf(bgr);
    const double brightest = std::max({bgr[0], bgr[1], bgr[2]});
    maxCLL_ = std::max(maxCLL_, brightest);
    sum_ += brightest;
    ++pixels_;
}

void LightLevelMeter::AddFloatRows(const float* rows, std::size_t floatsPerRow, int width, int count, int bits) {
    for (int y = 0; y < count; ++y, rows += floatsPerRow)
        for (int x = 0; x < width; ++x)
            Measure(CodeOf(rows[4 * x], bits), CodeOf(rows[4 * x + 1], bits), CodeOf(rows[4 * x + 2], bits));
}

void LightLevelMeter::AddEightBitRows(const std::uint8_t* rows, std::size_t rowBytes, int width, int count) {
    constexpr int kEightToSixteen = 257;
    for (int y = 0; y < count; ++y, rows += rowBytes)
        for (int x = 0; x < width; ++x)
            Measure(rows[4 * x] * kEightToSixteen, rows[4 * x + 1] * kEightToSixteen,
                    rows[4 * x + 2] * kEightToSixteen);
}

VF::PNGContentLightLevel LightLevelMeter::Result() const {
    return {maxCLL_, pixels_ > 0 ? sum_ / double(pixels_) : 0.0};
}

bool LightLevelMeter::AddFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    // 8-bit frames are read as they are; others as floats, measured as 16-bit codes.
    const zel::PixelFormat format = frame->GetPixelType();
    const bool eightBit = format == zel::kPixelFormat_BGRA_4444_8u || format == zel::kPixelFormat_BGRX_4444_8u;
    const zel::InterfaceRef<zel::IVideoFrame> samples = eightBit ? frame : VF::FloatFrameOf(frame);
    if (samples.empty()) return false;
    const auto memory = samples.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = samples.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || pixels2D.empty()) return false;
    const zel::Rect bounds = samples->GetBounds();
    const auto* base = static_cast<const std::uint8_t*>(memory->GetBaseAddress());
    const std::size_t rowBytes = std::size_t(pixels2D->GetRowBytes());
    if (eightBit) {
        AddEightBitRows(base, rowBytes, bounds.width, bounds.height);
    } else {
        AddFloatRows(reinterpret_cast<const float*>(base), rowBytes / sizeof(float), bounds.width, bounds.height, 16);
    }
    return true;
}

}  // namespace imagefiles

std::optional<VF::PNGContentLightLevel> ContentLightLevel(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    if (frame.empty() || !IsHighDynamicRange(frame->GetColorSpace())) return std::nullopt;
    imagefiles::LightLevelMeter meter(frame->GetColorSpace());
    if (!meter.AddFrame(frame)) return std::nullopt;
    return meter.Result();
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
