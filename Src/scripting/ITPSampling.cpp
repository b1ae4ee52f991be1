// SPDX-License-Identifier: BSD-3-Clause
#include "scripting/ITPSampling.h"

#include <cmath>
#include <cstring>

#include "CSC/ColorSpaceQueries.h"
#include "ResultCodes.h"
#include "conversion/PrepareConversion.h"
#include "framelibrary.h"
#include "frames/FrameMemory.h"
#include "renderer.h"
#include "scripting/FrameBand.h"
#include "scripting/OptimizedConversionPause.h"

namespace CSC {
namespace Scripting {

namespace {

using VF::VideoFrameManipulators::Frame;

constexpr zel::PixelFormat kWorkingFormat = zel::kPixelFormat_VUYA_4444_32f_709;
constexpr int kWorkingBytesPerPixel = 16;
constexpr zel::RenderQuality kCopyQuality = zel::kRenderQuality_High;

// ITP from the working frame's samples (ITU-R BT.2124): I = I, T = 0.5 Ct, P = Cp. HLG ICtCp has
// other chroma coefficients than PQ ICtCp (ITU-R BT.2100 Table 7), so its Ct and Cp are brought
// to the PQ scale first: 0.5 × 7003/3840 and 17390/9212, taken to six decimals (bit patterns
// 0x3F696EF0 and 0x3FF1A1F5, one unit in the last place from the exact ratios).
struct ITPScale {
    float t;
    float p;
};
constexpr ITPScale kPQScale{0.5f, 1.0f};
constexpr ITPScale kHLGScale{0.911849f, 1.887755f};

int SceneReferenceKind(const zel::ColorSpace& colorSpace) {
    return zel::TaggedColorSpaceFromID(colorSpace.identifier).referred;
}

// The working frame with the frame's pixels, or an empty reference.
Frame CopyIntoWorkingFrame(const Frame& frame, const zel::ColorManagementSettings& settings, bool sceneReferred) {
    const zel::Rect bounds = frame->GetBounds();
    Frame working;
    // The copy writes every pixel, or the frame is not used.
    if (VF::CreateVideoFrameForOverwrite(working, kWorkingFormat, bounds.width, bounds.height,
                                         zel::PixelAspectRatio(1, 1), ITPWorkingColorSpace(sceneReferred)) < 0)
        return Frame();
    // The conversion inside the copy runs the generic model-to-model path.
    const OptimizedConversionPause pause;
    if (VF::VideoFrameManipulators::CopyFrame(frame, working, kCopyQuality, settings) < 0) return Frame();
    return working;
}

// ITU-R BT.2124: ΔE_ITP = 720 × √(ΔI² + ΔT² + ΔP²).
constexpr float kDeltaITPScale = 720.0f;

// The square of a single-precision difference, taken in double and stored in single precision.
float Squared(float difference) { return static_cast<float>(std::pow(static_cast<double>(difference), 2.0)); }

// A working frame's samples as ITP values.
class WorkingPixels {
public:
    // False when the working frame has an unexpected format or layout.
    bool Open(const Frame& working, bool sceneReferred) {
        if (!VF::MemoryOf2D(working, memory_)) return false;
        const zel::Rect bounds = working->GetBounds();
        width_ = bounds.width;
        height_ = bounds.height;
        if (working->GetPixelType() != kWorkingFormat ||
            working.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetBytesPerPixel() != kWorkingBytesPerPixel ||
            width_ <= 0 || height_ <= 0 || !memory_.base ||
            !VF::RowsFit(kWorkingFormat, bounds.width, bounds.height, memory_))
            return false;
        // Picture row 0 is the top row; where the format stores the bottom row first, it is the
        // last row in memory.
        bottomRowFirst_ = IR_IsOriginBottomLeft(IR_ZELPixelFormatToIRPixelFormat(kWorkingFormat));
        scale_ = sceneReferred ? kHLGScale : kPQScale;
        return true;
    }

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

    // I, T, P of pixel (x, y) of the picture, inside it.
    void Read(std::int64_t x, std::int64_t y, float* itp) const {
        const std::int64_t line = bottomRowFirst_ ? height_ - 1 - y : y;
        float vuy[3];
        std::memcpy(vuy, memory_.Line(int(line)) + kWorkingBytesPerPixel * x, sizeof vuy);
        itp[0] = vuy[2];
        itp[1] = vuy[1] * scale_.t;
        itp[2] = vuy[0] * scale_.p;
    }

private:
    VF::FrameMemory memory_;
    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
    bool bottomRowFirst_ = false;
    ITPScale scale_ = kPQScale;
};

}  // namespace

float DeltaITP(const float* itpA, const float* itpB) {
    const float dI = itpA[0] - itpB[0];
    const float dT = itpA[1] - itpB[1];
    const float dP = itpA[2] - itpB[2];
    return std::sqrt((Squared(dT) + Squared(dI)) + Squared(dP)) * kDeltaITPScale;
}

zel::ColorManagementSettings MeasurementSettings(unsigned int whiteLuminance) {
    return zel::ColorManagementSettings(zel::GraphicsWhiteLuminance{static_cast<float>(whiteLuminance)});
}

int CheckFramePair(const Frame& a, const Frame& b, const zel::ColorManagementSettings& settings, bool& sceneReferred) {
    if (a.empty() || b.empty() || !settings.IsValid()) return kResultBadArgument;
    const zel::Rect boundsA = a->GetBounds();
    const zel::Rect boundsB = b->GetBounds();
    const zel::ColorSpace colorSpaceA = a->GetColorSpace();
    const zel::ColorSpace colorSpaceB = b->GetColorSpace();
    if (boundsA.width != boundsB.width || boundsA.height != boundsB.height ||
        !AreColorSpacesEquivalent(colorSpaceA, colorSpaceB, zel::kPixelFormat_Any, zel::kPixelFormat_Any,
                                  zel::kMatchColorSpace_All))
        return kResultBadArgument;
    return IsSceneReferredMeasurement(colorSpaceA, colorSpaceB, sceneReferred);
}

bool IsSceneReferredMeasurement(const zel::ColorSpace& colorSpace) {
    if (colorSpace.IsICC()) return false;
    const int kind = SceneReferenceKind(colorSpace);
    return kind == zel::Referred::kUnspecified ? IsScenePreferredConversion() : kind == zel::Referred::kScene;
}

int IsSceneReferredMeasurement(const zel::ColorSpace& first, const zel::ColorSpace& second, bool& sceneReferred) {
    if (first.IsICC() || second.IsICC()) {
        sceneReferred = false;
        return 0;
    }
    int a = SceneReferenceKind(first);
    int b = SceneReferenceKind(second);
    if (a == zel::Referred::kUnspecified && b == zel::Referred::kUnspecified) {
        a = b = IsScenePreferredConversion() ? zel::Referred::kScene : zel::Referred::kDisplay;
    } else if (a == zel::Referred::kUnspecified) {
        a = b;
    } else if (b == zel::Referred::kUnspecified) {
        b = a;
    }
    if (a != b) return kResultBadArgument;
    sceneReferred = a == zel::Referred::kScene;
    return 0;
}

zel::ColorSpace ITPWorkingColorSpace(bool sceneReferred) {
    constexpr std::uint32_t kFloatBits = 32;
    zel::SEIColorCodesRec codes;
    codes.colorPrimaries = zel::Primaries::kBT2020;
    codes.transferCharacteristics = sceneReferred ? zel::Transfer::kHLG : zel::Transfer::kPQ;
    codes.matrixCoefficients = zel::Matrix::kICtCp;
    codes.bitDepth = kFloatBits;
    codes.fullRange = 0;
    codes.reservedFlag = 0;
    codes.sceneReferred = sceneReferred ? 1 : 0;
    return zel::ZELColorSpaceFromSEIColorCodes(codes, false);
}

int SampleITP(const Frame& frame, const std::vector<unsigned int>& x, const std::vector<unsigned int>& y,
              const zel::ColorManagementSettings& settings, bool sceneReferred, std::vector<float>& itp) {
    const Frame working = frame.empty() ? Frame() : CopyIntoWorkingFrame(frame, settings, sceneReferred);
    if (working.empty()) return kResultFailure;

    WorkingPixels pixels;
    if (!pixels.Open(working, sceneReferred)) return kResultFailure;
    itp.reserve(itp.size() + 3 * x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] >= std::uint64_t(pixels.width()) || y[i] >= std::uint64_t(pixels.height())) return kResultBadArgument;
        itp.resize(itp.size() + 3);
        pixels.Read(x[i], y[i], &itp[itp.size() - 3]);
    }
    return 0;
}

int SampleITPRows(const Frame& frame, int top, int rows, const zel::ColorManagementSettings& settings,
                  bool sceneReferred, float* itp) {
    if (frame.empty()) return kResultFailure;
    const zel::Rect bounds = frame->GetBounds();
    const bool whole = top == 0 && rows == bounds.height;
    const Frame band = whole ? frame : FrameBand(frame, top, rows);
    const Frame working = band.empty() ? Frame() : CopyIntoWorkingFrame(band, settings, sceneReferred);
    WorkingPixels pixels;
    if (working.empty() || !pixels.Open(working, sceneReferred) || pixels.width() != bounds.width ||
        pixels.height() != rows)
        return kResultFailure;
    for (std::int64_t y = 0; y < rows; ++y)
        for (std::int64_t x = 0; x < pixels.width(); ++x, itp += 3) pixels.Read(x, y, itp);
    return 0;
}

}  // namespace Scripting
}  // namespace CSC
