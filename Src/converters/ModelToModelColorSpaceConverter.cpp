#include "converters/ModelToModelColorSpaceConverter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "curves/ColorTagTables.h"
#include "rows/DecodeMatrixEncode.h"
#include "curves/ReferenceWhite.h"
#include "rows/RowSteps.h"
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

// The renderer's rows between BT.709 and another space, a row at a time in place.
class RendererRowsStep : public RowStep {
public:
    RendererRowsStep(std::shared_ptr<const IR::ColorSpace> space, const IR::CSMatrix& scale, bool fromRec709)
        : space_(std::move(space)), scale_(scale), fromRec709_(fromRec709) {}
    void Run(float* pixels, int count) const override {
        if (fromRec709_)
            space_->ConvertPixelsFromRec709(pixels, pixels, count, false, scale_);
        else
            space_->ConvertPixelsToRec709(pixels, pixels, count, false, scale_);
    }

private:
    const std::shared_ptr<const IR::ColorSpace> space_;
    const IR::CSMatrix scale_;
    const bool fromRec709_;
};

// Y U V and R G B with the BT.2020 luma coefficients of the renderer's rows.
class Bt2020YuvStep : public RowStep {
public:
    explicit Bt2020YuvStep(bool toRgb) : toRgb_(toRgb) {}
    void Run(float* pixels, int count) const override {
        if (toRgb_)
            yuv_.ConvertPixelsFromYUVtoRGB(pixels, pixels, count);
        else
            yuv_.ConvertPixelsFromRGBtoYUV(pixels, pixels, count);
    }

private:
    const IR::Rec2020ColorSpace yuv_;
    const bool toRgb_;
};

// The renderer's conversion between two float layouts (the BT.709 matrix between V U Y A and
// B G R A), in place.
class LayoutStep : public RowStep {
public:
    LayoutStep(int from, int to) : from_(from), to_(to) {}
    void Run(float* pixels, int count) const override {
        const int rowBytes = count * kWorkingPixelBytes;
        IR_Convert(pixels, rowBytes, from_, pixels, rowBytes, to_, count, 1, kIRConvertFlags);
    }

private:
    const int from_;
    const int to_;
};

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
    zel::TaggedColorSpace& src = *sourceTags_;
    zel::TaggedColorSpace& dst = *destinationTags_;

    // An unspecified side takes the other side's referred-ness; two unspecified sides take the
    // scene-preferred switch.
    if (src.referred == R::kUnspecified) {
        if (dst.referred == R::kUnspecified) {
            src.referred = dst.referred = request.scenePreferred ? R::kScene : R::kDisplay;
        } else {
            src.referred = dst.referred;
        }
    } else if (dst.referred == R::kUnspecified) {
        dst.referred = src.referred;
    }

    const bool sourceYuv = IsYuv(sourcePixelFormat), destinationYuv = IsYuv(destinationPixelFormat);
    bool sourceLinear = sourceColorSpace.isLinear != 0, destinationLinear = destinationColorSpace.isLinear != 0;
    bool makeSource = true, makeDestination = true;
    // Same colorimetry: only the YUV side converts, between YUV and RGB, and the samples stay coded.
    bool samplesStayCoded = false;
    if (src.primaries == dst.primaries && src.transfer == dst.transfer && src.matrix != M::kICtCp &&
        dst.matrix != M::kICtCp) {
        if (sourceYuv && !destinationYuv) {
            sourceLinear = true;
            makeDestination = false;
            samplesStayCoded = true;
        } else if (!sourceYuv && destinationYuv) {
            makeSource = false;
            destinationLinear = true;
            samplesStayCoded = true;
        }
    }
    if (makeSource && (sourceYuv || !sourceColorSpace.isLinear))
        sourceLinearConverter_ =
            std::make_shared<LinearConverter>(src, sourcePixelFormat, sourceLinear, LinearConverter::kDecode);
    if (makeDestination && (destinationYuv || !destinationColorSpace.isLinear))
        destinationLinearConverter_ =
            std::make_shared<LinearConverter>(dst, destinationPixelFormat, destinationLinear, LinearConverter::kEncode);

    const float* sourcePrimaries = GetPrimaries(src);
    const float* destinationPrimaries = GetPrimaries(dst);
    const float* sourceWhite = GetWhitePoint(src);
    const float* destinationWhite = GetWhitePoint(dst);
    if (!sourcePrimaries || !destinationPrimaries || !sourceWhite || !destinationWhite) return;

    const IR::CustomColorSpace sourceSpace(sourcePrimaries, 6, sourceWhite, 2, src.primaries != P::kCIEXYZ);
    const IR::CustomColorSpace destinationSpace(destinationPrimaries, 6, destinationWhite, 2,
                                                dst.primaries != P::kCIEXYZ);
    const IR::CSMatrix conversion = IR::ColorSpace::CalculateConversionMatrix(sourceSpace, destinationSpace);

    const float luminance = settings.GetGraphicsWhiteLuminance().value;
    const std::array<float, 3> sourceReference = GetReferenceWhite(src, luminance);
    const std::array<float, 3> destinationReference = GetReferenceWhite(dst, luminance);
    bool anyZero = false;
    for (int i = 0; i < 3; ++i) anyZero = anyZero || sourceReference[i] == 0.0f || destinationReference[i] == 0.0f;
    if (!anyZero) {
        whiteScale_ =
            IR::CSMatrix(destinationReference[0] / sourceReference[0], destinationReference[1] / sourceReference[1],
                         destinationReference[2] / sourceReference[2]);
    }
    // The white scale is a ratio of linear lights; samples that stay coded are the same signal on
    // both sides and keep their values.
    conversionMatrix_ = samplesStayCoded ? conversion : conversion * whiteScale_;

    if (!((sourceYuv && src.matrix == M::kICtCp) || (destinationYuv && dst.matrix == M::kICtCp))) SetUpOptimizedPath();

    workingFrame_ = workingframes::ModelWorkingFrame(sourcePixelFormat, destinationPixelFormat);
    resultFrame_ = workingframes::ModelResultFrame(workingFrame_.format, destinationPixelFormat);
    canConvert_ = (!sourceLinearConverter_ || sourceLinearConverter_->IsReady()) &&
                  (!destinationLinearConverter_ || destinationLinearConverter_->IsReady());
    if (canConvert_) BuildGenericPlan();
    if (canConvert_ && useOptimizedPath_) BuildOptimizedPlan();
    state = kConverterReady;
}

ModelToModelColorSpaceConverter::~ModelToModelColorSpaceConverter() = default;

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
    const bool sourceYuv = IsYuv(sourcePixelFormat), destinationYuv = IsYuv(destinationPixelFormat);
    if (sourceYuv) LimitFloatSamples(optimizedPlan_, sourcePixelFormat);
    if (sourceIsRec709_) {
        if (sourceYuv) optimizedPlan_.Add<LayoutStep>(kIRFormat_VUYA_32f_709, kIRFormat_BGRA_32f);
        optimizedPlan_.Add<RendererRowsStep>(optimizedColorSpace_, whiteScale_, true);
        if (destinationYuv) optimizedPlan_.Add<Bt2020YuvStep>(false);
    } else {
        if (sourceYuv) optimizedPlan_.Add<Bt2020YuvStep>(true);
        optimizedPlan_.Add<RendererRowsStep>(optimizedColorSpace_, whiteScale_, false);
        if (destinationYuv) optimizedPlan_.Add<LayoutStep>(kIRFormat_BGRA_32f, kIRFormat_VUYA_32f_709);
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

    const RowPlan& plan = optimized ? optimizedPlan_ : genericPlan_;
    for (int y = 0; y < shape.height; ++y) plan.Run(memory.Row(y), shape.width);

    const int closed = workingframes::CloseIntoResult(resultFrame_, memory, shape, destinationColorSpace, working);
    if (closed != 0) return closed;
    frame = working;
    return 0;
}

int ModelToModelColorSpaceConverter::ConvertBuffers(void* source, int, void* destination, int, int width, int height,
                                                    const zel::Guid*) {
    if (!canConvert_ || !source || !destination) return kResultBadArgument;
    if (sourcePixelFormat != zel::kPixelFormat_BGRA_4444_32f ||
        destinationPixelFormat != zel::kPixelFormat_BGRA_4444_32f)
        return kResultBadArgument;
    if (width <= 0 || height <= 0) return 0;
    const std::size_t rowBytes = std::size_t(width) * kWorkingPixelBytes;
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(destination);
    for (int y = 0; y < height; ++y) {
        const std::size_t offset = std::size_t(y) * rowBytes;
        std::memmove(to + offset, from + offset, rowBytes);  // the buffers may be one and the same
        genericPlan_.Run(reinterpret_cast<float*>(to + offset), width);
    }
    return 0;
}

}  // namespace CSC
