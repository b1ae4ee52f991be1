#include "scripting/ITPSampling.h"

#include <cstring>

#include "ResultCodes.h"
#include "conversion/PrepareConversion.h"
#include "framelibrary.h"
#include "frames/FrameMemory.h"
#include "renderer.h"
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

}  // namespace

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

    VF::FrameMemory memory;
    if (!VF::MemoryOf2D(working, memory)) return kResultFailure;
    const zel::Rect bounds = working->GetBounds();
    const std::int64_t width = bounds.width;
    const std::int64_t height = bounds.height;
    if (working->GetPixelType() != kWorkingFormat ||
        working.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetBytesPerPixel() != kWorkingBytesPerPixel ||
        width <= 0 || height <= 0 || !memory.base || !VF::RowsFit(kWorkingFormat, bounds.width, bounds.height, memory))
        return kResultFailure;

    // Picture row 0 is the top row; where the format stores the bottom row first, it is the last
    // row in memory.
    const bool bottomRowFirst = IR_IsOriginBottomLeft(IR_ZELPixelFormatToIRPixelFormat(kWorkingFormat));
    const ITPScale scale = sceneReferred ? kHLGScale : kPQScale;
    itp.reserve(itp.size() + 3 * x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] >= std::uint64_t(width) || y[i] >= std::uint64_t(height)) return kResultBadArgument;
        const std::int64_t line = bottomRowFirst ? height - 1 - y[i] : y[i];
        float vuy[3];
        std::memcpy(vuy, memory.Line(int(line)) + kWorkingBytesPerPixel * std::int64_t(x[i]), sizeof vuy);
        itp.push_back(vuy[2]);
        itp.push_back(vuy[1] * scale.t);
        itp.push_back(vuy[0] * scale.p);
    }
    return 0;
}

}  // namespace Scripting
}  // namespace CSC
