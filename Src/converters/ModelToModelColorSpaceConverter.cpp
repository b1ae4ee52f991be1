// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ModelToModelColorSpaceConverter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "CSC/PreparedConversion.h"
#include "converters/TransientBuffer.h"
#include "curves/ColorTagTables.h"
#include "frames/FrameMemory.h"
#include "rows/DecodeMatrixEncode.h"
#include "curves/ReferenceWhite.h"
#include "kernels/TransferKernels.h"
#include "zelcore.h"

namespace CSC {
namespace {

using zel::pixelprops::kYUV;
namespace P = zel::Primaries;
namespace T = zel::Transfer;
namespace M = zel::Matrix;
namespace R = zel::Referred;

constexpr int kWorkingPixelBytes = 16;

bool IsYuv(zel::PixelFormat format) { return (format.properties & kYUV) != 0; }
bool IsUnclamped(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kFloat) != 0; }

std::shared_ptr<zel::TaggedColorSpace> TagsOf(const zel::ColorSpace& colorSpace, zel::PixelFormat format) {
    const zel::ColorSpace synchronized = zel::SynchronizeColorSpaceWithPixelFormat(colorSpace, format);
    return std::make_shared<zel::TaggedColorSpace>(zel::TaggedColorSpaceFromID(synchronized.identifier));
}

// The renderer colour space of the non-BT.709 side of an optimized conversion, or none.
std::shared_ptr<IR::ColorSpace> RendererColorSpaceFor(const zel::TaggedColorSpace& tags) {
    const std::int32_t p = tags.primaries, t = tags.transfer;
    if (p == P::kBT709 && (t == T::kBT709 || t == T::kXvYCC)) return std::make_shared<IR::Rec709ColorSpace>();
    if (p == P::kBT709 && t == T::kPQ)
        return std::make_shared<IR::PQColorSpace>(IR::ColorSpace::WorkingSpace(IR::kWorkingSpaceBT709).Primaries(),
                                                  false);
    if (p == P::kBT2020 && (t == T::kBT709 || t == T::kBT2020_10 || t == T::kBT2020_12))
        return std::make_shared<IR::Rec2020ColorSpace>();
    if (p == P::kBT2020 && t == T::kPQ) return std::make_shared<IR::PQColorSpace>(false, false);
    if (p == P::kBT2020 && t == T::kHLG) return std::make_shared<IR::HLGColorSpace>();
    if (p == P::kP3D65 && t == T::kPQ)
        return std::make_shared<IR::PQColorSpace>(IR::ColorSpace::WorkingSpace(IR::kWorkingSpaceP3D65).Primaries(),
                                                  false);
    return nullptr;
}

// Whether YUV samples of these tags use the luma coefficients of the matrix code reference.
bool HasLumaCoefficientsOf(const zel::TaggedColorSpace& tags, std::int32_t reference) {
    zel::TaggedColorSpace other = tags;
    other.matrix = reference;
    const float* mine = GetLumaCoefficients(tags);
    const float* theirs = GetLumaCoefficients(other);
    return mine && theirs && mine[0] == theirs[0] && mine[1] == theirs[1];
}

// The matrix code whose luma coefficients the optimized rows use on a side.
std::int32_t RowsLumaMatrix(bool rec709Side) { return rec709Side ? M::kBT709 : M::kBT2020NCL; }

// An unspecified side takes the other side's referred-ness; two unspecified sides take the
// scene-preferred switch.
void ResolveReferredness(zel::TaggedColorSpace& src, zel::TaggedColorSpace& dst, bool scenePreferred) {
    if (src.referred == R::kUnspecified) {
        if (dst.referred == R::kUnspecified) {
            src.referred = dst.referred = scenePreferred ? R::kScene : R::kDisplay;
        } else {
            src.referred = dst.referred;
        }
    } else if (dst.referred == R::kUnspecified) {
        dst.referred = src.referred;
    }
}

// Which sides convert, and whether their samples count as linear light.
struct SidePlan {
    bool makeSource = true;
    bool makeDestination = true;
    bool sourceLinear = false;
    bool destinationLinear = false;
    // Same colorimetry on both sides: only the YUV side converts, between YUV and RGB, and the
    // samples stay coded.
    bool samplesStayCoded = false;
};

SidePlan PlanSides(const zel::TaggedColorSpace& src, const zel::TaggedColorSpace& dst, bool sourceYuv,
                   bool destinationYuv, bool sourceLinear, bool destinationLinear) {
    SidePlan plan;
    plan.sourceLinear = sourceLinear;
    plan.destinationLinear = destinationLinear;
    if (src.primaries == dst.primaries && src.transfer == dst.transfer && src.matrix != M::kICtCp &&
        dst.matrix != M::kICtCp) {
        if (sourceYuv && !destinationYuv) {
            plan.sourceLinear = true;
            plan.makeDestination = false;
            plan.samplesStayCoded = true;
        } else if (!sourceYuv && destinationYuv) {
            plan.makeSource = false;
            plan.destinationLinear = true;
            plan.samplesStayCoded = true;
        }
    }
    return plan;
}

// Linear light in the source's primaries to linear light in the destination's; false when either
// side's primaries or white point are unknown.
bool PrimariesMatrix(const zel::TaggedColorSpace& src, const zel::TaggedColorSpace& dst, IR::CSMatrix& matrix) {
    const float* sourcePrimaries = GetPrimaries(src);
    const float* destinationPrimaries = GetPrimaries(dst);
    const float* sourceWhite = GetWhitePoint(src);
    const float* destinationWhite = GetWhitePoint(dst);
    if (!sourcePrimaries || !destinationPrimaries || !sourceWhite || !destinationWhite) return false;
    const IR::CustomColorSpace sourceSpace(sourcePrimaries, 6, sourceWhite, 2, src.primaries != P::kCIEXYZ);
    const IR::CustomColorSpace destinationSpace(destinationPrimaries, 6, destinationWhite, 2,
                                                dst.primaries != P::kCIEXYZ);
    matrix = IR::ColorSpace::CalculateConversionMatrix(sourceSpace, destinationSpace);
    return true;
}

// The destination's reference white over the source's, per channel; the identity where either
// side has a zero.
IR::CSMatrix WhiteScaleOf(const zel::TaggedColorSpace& src, const zel::TaggedColorSpace& dst, float luminance) {
    const std::array<float, 3> sourceReference = GetReferenceWhite(src, luminance);
    const std::array<float, 3> destinationReference = GetReferenceWhite(dst, luminance);
    for (int i = 0; i < 3; ++i)
        if (sourceReference[i] == 0.0f || destinationReference[i] == 0.0f) return IR::CSMatrix(1.0f);
    return IR::CSMatrix(destinationReference[0] / sourceReference[0], destinationReference[1] / sourceReference[1],
                        destinationReference[2] / sourceReference[2]);
}

// Whether rows step bytes apart from first can be read and written as floats where they lie.
bool FloatsAligned(const void* first, std::ptrdiff_t step) {
    return ((reinterpret_cast<std::uintptr_t>(first) | std::uintptr_t(step)) % alignof(float)) == 0;
}

bool OptimizedPathSwitchIsOn() {
    static const std::string key = ModelToModelColorSpaceConverter::kUseOptimizedPathEntry;
    static const std::string on = "true";
    return zel::DebugDatabase::Instance().GetEntry(key, on) == on;
}

}  // namespace

ModelToModelColorSpaceConverter::ModelToModelColorSpaceConverter(const ConversionRequest& request)
    : ColorSpaceConverterBase(request) {
    sourceTags_ = TagsOf(sourceColorSpace, sourcePixelFormat);
    destinationTags_ = TagsOf(destinationColorSpace, destinationPixelFormat);
    ResolveReferredness(*sourceTags_, *destinationTags_, request.scenePreferred);
    const bool samplesStayCoded = BuildSides();
    if (!BuildMatrices(samplesStayCoded)) return;
    if (!ConvertsICtCpSamples()) SetUpOptimizedPath();
    BuildPlans();
    state = kConverterReady;
}

ModelToModelColorSpaceConverter::~ModelToModelColorSpaceConverter() = default;

bool ModelToModelColorSpaceConverter::BuildSides() {
    const SidePlan sides =
        PlanSides(*sourceTags_, *destinationTags_, IsYuv(sourcePixelFormat), IsYuv(destinationPixelFormat),
                  sourceColorSpace.isLinear != 0, destinationColorSpace.isLinear != 0);
    if (sides.makeSource && (IsYuv(sourcePixelFormat) || !sourceColorSpace.isLinear))
        sourceLinearConverter_ = std::make_shared<LinearConverter>(*sourceTags_, sourcePixelFormat, sides.sourceLinear,
                                                                   LinearConverter::kDecode);
    if (sides.makeDestination && (IsYuv(destinationPixelFormat) || !destinationColorSpace.isLinear))
        destinationLinearConverter_ = std::make_shared<LinearConverter>(
            *destinationTags_, destinationPixelFormat, sides.destinationLinear, LinearConverter::kEncode);
    return sides.samplesStayCoded;
}

bool ModelToModelColorSpaceConverter::BuildMatrices(bool samplesStayCoded) {
    IR::CSMatrix conversion;
    if (!PrimariesMatrix(*sourceTags_, *destinationTags_, conversion)) return false;
    whiteScale_ = WhiteScaleOf(*sourceTags_, *destinationTags_, settings.GetGraphicsWhiteLuminance().value);
    // The white scale is a ratio of linear lights; samples that stay coded are the same signal on
    // both sides and keep their values.
    conversionMatrix_ = samplesStayCoded ? conversion : conversion * whiteScale_;
    return true;
}

bool ModelToModelColorSpaceConverter::ConvertsICtCpSamples() const {
    return (IsYuv(sourcePixelFormat) && sourceTags_->matrix == M::kICtCp) ||
           (IsYuv(destinationPixelFormat) && destinationTags_->matrix == M::kICtCp);
}

void ModelToModelColorSpaceConverter::BuildPlans() {
    workingFrame_ = workingframes::ModelWorkingFrame(sourcePixelFormat, destinationPixelFormat);
    resultFrame_ = workingframes::ModelResultFrame(workingFrame_.format, destinationPixelFormat);
    canConvert_ = (!sourceLinearConverter_ || sourceLinearConverter_->IsReady()) &&
                  (!destinationLinearConverter_ || destinationLinearConverter_->IsReady());
    if (canConvert_) BuildGenericPlan();
    if (canConvert_ && useOptimizedPath_) BuildOptimizedPlan();
}

void ModelToModelColorSpaceConverter::SetUpOptimizedPath() {
    const zel::TaggedColorSpace& src = *sourceTags_;
    const zel::TaggedColorSpace& dst = *destinationTags_;
    sourceIsRec709_ = src.primaries == P::kBT709 && (src.transfer == T::kBT709 || src.transfer == T::kXvYCC);
    // A BT.709 xvYCC source counts as BT.709 on both sides, so it never takes this path.
    destinationIsRec709_ = (dst.primaries == P::kBT709 && dst.transfer == T::kBT709) ||
                           (src.primaries == P::kBT709 && src.transfer == T::kXvYCC);
    if (sourceIsRec709_ == destinationIsRec709_) return;
    if (!RendererRowsAgree()) return;
    optimizedColorSpace_ = RendererColorSpaceFor(sourceIsRec709_ ? dst : src);
    useOptimizedPath_ = optimizedColorSpace_ != nullptr;
}

bool ModelToModelColorSpaceConverter::RendererRowsAgree() const {
    const zel::TaggedColorSpace& src = *sourceTags_;
    const zel::TaggedColorSpace& dst = *destinationTags_;
    // The rows work on gamma-encoded, display-referred signals: linear-light variants would be
    // converted as if they were encoded, and scene-referred sides have other curves.
    if (sourceColorSpace.isLinear || destinationColorSpace.isLinear) return false;
    if (src.referred != R::kDisplay || dst.referred != R::kDisplay) return false;
    // YUV samples go through the BT.709 matrix on the BT.709 side and the BT.2020 one on the other;
    // samples of other coefficients would decode (or encode) differently from the generic path.
    if (IsYuv(sourcePixelFormat) && !HasLumaCoefficientsOf(src, RowsLumaMatrix(sourceIsRec709_))) return false;
    if (IsYuv(destinationPixelFormat)) {
        if (!HasLumaCoefficientsOf(dst, RowsLumaMatrix(destinationIsRec709_))) return false;
        // The rows do not clamp R'G'B' before YUV, as the generic path does for clamped formats.
        if (!IsUnclamped(destinationPixelFormat)) return false;
    }
    return true;
}

void ModelToModelColorSpaceConverter::BuildGenericPlan() {
    genericPlan_ = DecodeMatrixEncodePlan(sourceLinearConverter_.get(), conversionMatrix_,
                                          destinationLinearConverter_.get(), &fusedStage_);
}

void ModelToModelColorSpaceConverter::BuildOptimizedPlan() {
    // YUV samples go through the BT.709 matrix on the BT.709 side and the BT.2020 one on the other.
    using IR::RowSamples;
    const bool sourceYuv = IsYuv(sourcePixelFormat), destinationYuv = IsYuv(destinationPixelFormat);
    if (sourceIsRec709_) {
        optimizedRows_ =
            optimizedColorSpace_->PrepareFromRec709(whiteScale_, sourceYuv ? RowSamples::kVUYA709 : RowSamples::kBGRA,
                                                    destinationYuv ? RowSamples::kVUYA2020 : RowSamples::kBGRA);
    } else {
        optimizedRows_ =
            optimizedColorSpace_->PrepareToRec709(whiteScale_, sourceYuv ? RowSamples::kVUYA2020 : RowSamples::kBGRA,
                                                  destinationYuv ? RowSamples::kVUYA709 : RowSamples::kBGRA);
    }
}

int ModelToModelColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (!canConvert_) return kResultFailure;
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryWithout2DOf(frame, sourcePixelFormat, shape, memory)) return kResultFailure;

    const bool optimized = useOptimizedPath_ && OptimizedPathSwitchIsOn();

    zel::InterfaceRef<zel::IVideoFrame> working;
    const int opened =
        workingframes::OpenWorkingFrame(workingFrame_, frame, shape, destinationColorSpace, working, memory);
    if (opened != 0) return opened;

    // The renderer's rows take the whole frame in one call: they decide once for all its rows.
    if (optimized)
        optimizedRows_.Run(memory.Row(0), memory.rowBytes, shape.width, shape.height);
    else
        for (int y = 0; y < shape.height; ++y) genericPlan_.Run(memory.Row(y), shape.width);

    const int closed = workingframes::CloseIntoResult(resultFrame_, memory, shape, destinationColorSpace, working);
    if (closed != 0) return closed;
    frame = working;
    return 0;
}

bool ModelToModelColorSpaceConverter::ConvertsRowPieces() const {
    return canConvert_ && sourcePixelFormat == zel::kPixelFormat_BGRA_4444_32f &&
           destinationPixelFormat == zel::kPixelFormat_BGRA_4444_32f;
}

int ModelToModelColorSpaceConverter::ConvertRowPiece(float* pixels, int count) {
    if (!ConvertsRowPieces() || !pixels || count <= 0) return kResultBadArgument;
    // Both plans decide run by run from a row's first pixel, so pieces made of whole runs give
    // the row's results.
    static_assert(PreparedConversion::kRowPieceAlignment % IR::RowConversion::kRunPixels == 0 &&
                      PreparedConversion::kRowPieceAlignment % RowPlan::kDefaultRunPixels == 0,
                  "pieces of whole runs");
    if (useOptimizedPath_ && OptimizedPathSwitchIsOn())
        optimizedRows_.Run(pixels, 0, count, 1);
    else
        genericPlan_.Run(pixels, count);
    return 0;
}

int ModelToModelColorSpaceConverter::ConvertBuffers(void* source, int sourceRowBytes, void* destination,
                                                    int destinationRowBytes, int width, int height, const zel::Guid*) {
    if (!canConvert_ || !source || !destination) return kResultBadArgument;
    if (sourcePixelFormat != zel::kPixelFormat_BGRA_4444_32f ||
        destinationPixelFormat != zel::kPixelFormat_BGRA_4444_32f)
        return kResultBadArgument;
    if (width <= 0 || height <= 0) return 0;
    const std::int64_t lineBytes = std::int64_t(width) * kWorkingPixelBytes;
    std::ptrdiff_t sourceStep = 0, destinationStep = 0;
    if (!VF::BufferRowStep(sourceRowBytes, lineBytes, height, sourceStep) ||
        !VF::BufferRowStep(destinationRowBytes, lineBytes, height, destinationStep))
        return kResultBadArgument;
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(destination);
    if (FloatsAligned(destination, destinationStep)) {
        for (int y = 0; y < height; ++y) {
            unsigned char* row = to + std::ptrdiff_t(y) * destinationStep;
            std::memmove(row, from + std::ptrdiff_t(y) * sourceStep, std::size_t(lineBytes));  // may be one buffer
            genericPlan_.Run(reinterpret_cast<float*>(row), width);
        }
        return 0;
    }
    // Destination rows that split floats: each row converts in an aligned scratch row, to the same
    // floats, and is copied out whole (after its source row was read, as above).
    TransientBuffer scratch;
    if (scratch.Allocate(kIRFormat_BGRA_32f, width, 1) != 0) return kResultProviderFailed;
    auto* row = static_cast<float*>(scratch.pixels());
    for (int y = 0; y < height; ++y) {
        std::memcpy(row, from + std::ptrdiff_t(y) * sourceStep, std::size_t(lineBytes));
        genericPlan_.Run(row, width);
        std::memcpy(to + std::ptrdiff_t(y) * destinationStep, row, std::size_t(lineBytes));
    }
    return 0;
}

}  // namespace CSC
