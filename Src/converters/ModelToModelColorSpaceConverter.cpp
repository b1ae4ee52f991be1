#include "converters/ModelToModelColorSpaceConverter.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "converters/ColorTagTables.h"
#include "converters/TransferFunctions.h"
#include "converters/TransferKernels.h"
#include "converters/WorkingFrames.h"
#include "zelcore.h"

namespace CSC {
namespace {

using zel::pixelprops::kYUV;

// Working pixels per pass of the generic stage: small enough to stay in the first-level cache
// between the decode, matrix and encode passes.
constexpr int kStagePixels = 256;
constexpr int kWorkingPixelBytes = 16;

bool IsYuv(zel::PixelFormat format) { return (format.properties & kYUV) != 0; }

std::shared_ptr<zel::TaggedColorSpace> TagsOf(const zel::ColorSpace& colorSpace, zel::PixelFormat format) {
    const zel::ColorSpace synchronized = zel::SynchronizeColorSpaceWithPixelFormat(colorSpace, format);
    return std::make_shared<zel::TaggedColorSpace>(zel::TaggedColorSpaceFromID(synchronized.identifier));
}

// The renderer colour space of the non-BT.709 side of an optimized conversion, or none.
std::shared_ptr<IR::ColorSpace> RendererColorSpaceFor(const zel::TaggedColorSpace& tags) {
    const std::int32_t p = tags.primaries, t = tags.transfer;
    if (p == 1 && (t == 1 || t == 11)) return std::make_shared<IR::Rec709ColorSpace>();
    if (p == 1 && t == 16) return std::make_shared<IR::PQColorSpace>(IR::ColorSpace::WorkingSpace(0).Primaries(), false);
    if (p == 9 && (t == 1 || t == 14 || t == 15)) return std::make_shared<IR::Rec2020ColorSpace>();
    if (p == 9 && t == 16) return std::make_shared<IR::PQColorSpace>(false, false);
    if (p == 9 && t == 18) return std::make_shared<IR::HLGColorSpace>();
    if (p == 12 && t == 16) return std::make_shared<IR::PQColorSpace>(IR::ColorSpace::WorkingSpace(3).Primaries(), false);
    return nullptr;
}

}  // namespace

ModelToModelColorSpaceConverter::ModelToModelColorSpaceConverter(const zel::ColorSpace& source,
                                                                 zel::PixelFormat sourceFormat,
                                                                 const zel::ColorSpace& destination,
                                                                 zel::PixelFormat destinationFormat,
                                                                 bool scenePreferred,
                                                                 const zel::ColorManagementSettings& settings)
    : ColorSpaceConverterBase(source, destination, sourceFormat, destinationFormat, kConverterNotReady, settings) {
    sourceTags_ = TagsOf(sourceColorSpace, sourcePixelFormat);
    destinationTags_ = TagsOf(destinationColorSpace, destinationPixelFormat);
    zel::TaggedColorSpace& src = *sourceTags_;
    zel::TaggedColorSpace& dst = *destinationTags_;

    // An unspecified side takes the other side's referred-ness; two unspecified sides take the
    // scene-preferred switch.
    if (src.referred == 2) {
        if (dst.referred == 2) {
            src.referred = dst.referred = scenePreferred ? 1 : 0;
        } else {
            src.referred = dst.referred;
        }
    } else if (dst.referred == 2) {
        dst.referred = src.referred;
    }

    const bool sourceYuv = IsYuv(sourcePixelFormat), destinationYuv = IsYuv(destinationPixelFormat);
    bool sourceLinear = sourceColorSpace.isLinear != 0, destinationLinear = destinationColorSpace.isLinear != 0;
    bool makeSource = true, makeDestination = true;
    if (src.primaries == dst.primaries && src.transfer == dst.transfer && src.matrix != 14 && dst.matrix != 14) {
        // Same colorimetry: only the YUV side converts, between YUV and RGB.
        if (sourceYuv && !destinationYuv) {
            sourceLinear = true;
            makeDestination = false;
        } else if (!sourceYuv && destinationYuv) {
            makeSource = false;
            destinationLinear = true;
        }
    }
    if (makeSource && (sourceYuv || !sourceColorSpace.isLinear))
        sourceLinearConverter_ = std::make_shared<LinearConverter>(src, sourcePixelFormat, sourceLinear, LinearConverter::kDecode);
    if (makeDestination && (destinationYuv || !destinationColorSpace.isLinear))
        destinationLinearConverter_ =
            std::make_shared<LinearConverter>(dst, destinationPixelFormat, destinationLinear, LinearConverter::kEncode);

    const float* sourcePrimaries = GetPrimaries(src);
    const float* destinationPrimaries = GetPrimaries(dst);
    const float* sourceWhite = GetWhitePoint(src);
    const float* destinationWhite = GetWhitePoint(dst);
    if (!sourcePrimaries || !destinationPrimaries || !sourceWhite || !destinationWhite) return;

    const IR::CustomColorSpace sourceSpace(sourcePrimaries, 6, sourceWhite, 2, src.primaries != 10);
    const IR::CustomColorSpace destinationSpace(destinationPrimaries, 6, destinationWhite, 2, dst.primaries != 10);
    const IR::CSMatrix conversion = IR::ColorSpace::CalculateConversionMatrix(sourceSpace, destinationSpace);

    const float luminance = settings.GetGraphicsWhiteLuminance().value;
    const std::array<float, 3> sourceReference = GetReferenceWhite(src, luminance);
    const std::array<float, 3> destinationReference = GetReferenceWhite(dst, luminance);
    bool anyZero = false;
    for (int i = 0; i < 3; ++i) anyZero = anyZero || sourceReference[i] == 0.0f || destinationReference[i] == 0.0f;
    if (!anyZero) {
        whiteScale_ = IR::CSMatrix(destinationReference[0] / sourceReference[0],
                                   destinationReference[1] / sourceReference[1],
                                   destinationReference[2] / sourceReference[2]);
    }
    conversionMatrix_ = conversion * whiteScale_;
    SetUpFusedStage();

    if (!((sourceYuv && src.matrix == 14) || (destinationYuv && dst.matrix == 14))) SetUpOptimizedPath();
    state = kConverterReady;
}

ModelToModelColorSpaceConverter::~ModelToModelColorSpaceConverter() = default;

void ModelToModelColorSpaceConverter::SetUpOptimizedPath() {
    const zel::TaggedColorSpace& src = *sourceTags_;
    const zel::TaggedColorSpace& dst = *destinationTags_;
    sourceIsRec709_ = src.primaries == 1 && (src.transfer == 1 || src.transfer == 11);
    // A BT.709 xvYCC source counts as BT.709 on both sides, so it never takes this path.
    destinationIsRec709_ = (dst.primaries == 1 && dst.transfer == 1) || (src.primaries == 1 && src.transfer == 11);
    if (sourceIsRec709_ == destinationIsRec709_) return;
    // The renderer's row operations work on gamma-encoded BT.709; linear-light variants of either
    // space would be converted as if they were encoded, so they stay on the exact path.
    if (sourceColorSpace.isLinear || destinationColorSpace.isLinear) return;
    optimizedColorSpace_ = RendererColorSpaceFor(sourceIsRec709_ ? dst : src);
    useOptimizedPath_ = optimizedColorSpace_ != nullptr;
}

void ModelToModelColorSpaceConverter::SetUpFusedStage() {
    const LinearConverter* source = sourceLinearConverter_.get();
    const LinearConverter* destination = destinationLinearConverter_.get();
    if ((source && !source->IsCurveOnly()) || (destination && !destination->IsCurveOnly())) return;
    fusedDecode_ = source ? source->ActiveCurve() : CurveId::kNone;
    fusedEncode_ = destination ? destination->ActiveCurve() : CurveId::kNone;
    fusedDecodeGamma_ = source ? source->gamma() : 1.0f;
    fusedEncodeGamma_ = destination ? destination->gamma() : 1.0f;
    fusedStage_ = kernels::HasVectorKernel(fusedDecode_, fusedDecodeGamma_) &&
                  kernels::HasVectorKernel(fusedEncode_, fusedEncodeGamma_);
}

bool ModelToModelColorSpaceConverter::CanConvert() const {
    if (state == kConverterNotReady) return false;
    if (sourceLinearConverter_ && !sourceLinearConverter_->IsReady()) return false;
    if (destinationLinearConverter_ && !destinationLinearConverter_->IsReady()) return false;
    return true;
}

void ModelToModelColorSpaceConverter::RunGenericStage(float* pixels, int count) const {
    if (fusedStage_ && kernels::DecodeMatrixEncode(fusedDecode_, fusedDecodeGamma_, conversionMatrix_.m, fusedEncode_,
                                                   fusedEncodeGamma_, pixels, count))
        return;
    for (int start = 0; start < count; start += kStagePixels) {
        const int n = count - start < kStagePixels ? count - start : kStagePixels;
        float* p = pixels + 4 * start;
        if (sourceLinearConverter_) sourceLinearConverter_->ConvertPixels(p, n);
        const IR::CSMatrix& m = conversionMatrix_;
        for (int i = 0; i < n; ++i) m.ApplyToPixel(p + 4 * i);
        if (destinationLinearConverter_) destinationLinearConverter_->ConvertPixels(p, n);
    }
}

void ModelToModelColorSpaceConverter::RunOptimizedStage(unsigned char* base, int rowBytes, int width, int height,
                                                        bool frameIsYuv) const {
    const bool destinationYuv = IsYuv(destinationPixelFormat);
    if (sourceIsRec709_) {
        if (frameIsYuv)
            IR_Convert(base, rowBytes, kIRFormat_VUYA_32f_709, base, rowBytes, kIRFormat_BGRA_32f, width, height, 4);
        for (int y = 0; y < height; ++y) {
            float* row = reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes);
            optimizedColorSpace_->ConvertPixelsFromRec709(row, row, width, false, whiteScale_);
            if (destinationYuv) yuvColorSpace_.ConvertPixelsFromRGBtoYUV(row, row, width);
        }
    } else {
        for (int y = 0; y < height; ++y) {
            float* row = reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes);
            if (frameIsYuv) yuvColorSpace_.ConvertPixelsFromYUVtoRGB(row, row, width);
            optimizedColorSpace_->ConvertPixelsToRec709(row, row, width, false, whiteScale_);
        }
        if (destinationYuv)
            IR_Convert(base, rowBytes, kIRFormat_BGRA_32f, base, rowBytes, kIRFormat_VUYA_32f_709, width, height, 4);
    }
}

int ModelToModelColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (!CanConvert()) return kResultFailure;

    const auto access = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    const zel::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    if (!access) return kResultFailure;
    const int width = bounds.width, height = bounds.height;
    const std::uint64_t dataSize = access->GetDataSize();
    std::int64_t rowBytes = 0;
    if (access2D) {
        rowBytes = access2D->GetRowBytes();
    } else {
        if (dataSize > std::uint64_t(INT_MAX)) return kResultFailure;
        rowBytes = std::int64_t(dataSize);
    }
    unsigned char* base = static_cast<unsigned char*>(access->GetBaseAddress());
    if (!base) return kResultFailure;
    // Rows must lie inside the frame's memory before anything reads or writes them.
    if (width > 0 && height > 0) {
        const std::int64_t lineBytes = zel::UncompressedPixelFormatRowBytes(format, width);
        if (lineBytes <= 0 || rowBytes < lineBytes ||
            std::uint64_t(height - 1) * std::uint64_t(rowBytes) + std::uint64_t(lineBytes) > dataSize)
            return kResultFailure;
    }

    const bool useOptimized =
        zel::DebugDatabase::Instance().GetEntry(kUseOptimizedPathEntry, "true") == "true";

    workingframes::FrameMemory memory{base, int(rowBytes)};
    zel::InterfaceRef<zel::IVideoFrame> working;
    zel::PixelFormat workingFormat;
    const int workingResult = workingframes::WorkingFloatFrame(
        frame, format, destinationPixelFormat, width, height, aspect, destinationColorSpace, working, workingFormat,
        memory);
    if (workingResult != 0) return workingResult;

    if (useOptimizedPath_ && useOptimized) {
        RunOptimizedStage(memory.base, memory.rowBytes, width, height, IsYuv(format));
    } else {
        for (int y = 0; y < height; ++y) RunGenericStage(memory.Row(y), width);
    }

    const int result = workingframes::ResultInDestinationFormat(memory, workingFormat, destinationPixelFormat, width,
                                                                 height, aspect, destinationColorSpace, working);
    if (result != 0) return result;
    frame = working;
    return 0;
}

int ModelToModelColorSpaceConverter::ConvertBuffers(void* source, int, void* destination, int, int width, int height,
                                                    const zel::Guid*) {
    if (!CanConvert() || !source || !destination) return kResultBadArgument;
    if (sourcePixelFormat != zel::kPixelFormat_BGRA_4444_32f || destinationPixelFormat != zel::kPixelFormat_BGRA_4444_32f)
        return kResultBadArgument;
    if (width <= 0 || height <= 0) return 0;
    const std::size_t rowBytes = std::size_t(width) * kWorkingPixelBytes;
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(destination);
    for (int y = 0; y < height; ++y) {
        const std::size_t offset = std::size_t(y) * rowBytes;
        std::memmove(to + offset, from + offset, rowBytes);  // the buffers may be one and the same
        RunGenericStage(reinterpret_cast<float*>(to + offset), width);
    }
    return 0;
}

}  // namespace CSC
