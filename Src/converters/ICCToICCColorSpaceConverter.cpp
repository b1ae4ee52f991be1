#include "converters/ICCToICCColorSpaceConverter.h"

#include <cstdint>
#include <cstring>

#include "framelibrary.h"
#include "qex.h"
#include "renderer.h"

namespace CSC {
namespace {

namespace pp = zel::pixelprops;

bool InARGBFamily(zel::PixelFormat format) {
    return QEX::GetApplicationType() == 1 || (format.properties & pp::kARGB) != 0;
}

std::uint32_t DepthOf(zel::PixelFormat format) { return pp::Depth(format.properties); }

// True when height rows of width pixels of format, rowBytes apart, lie inside the frame's memory.
bool RowsFit(zel::PixelFormat format, int width, int height, std::int64_t rowBytes, std::uint64_t dataSize) {
    if (width <= 0 || height <= 0) return true;
    const std::int64_t lineBytes = zel::UncompressedPixelFormatRowBytes(format, width);
    return lineBytes > 0 && rowBytes >= lineBytes &&
           std::uint64_t(height - 1) * std::uint64_t(rowBytes) + std::uint64_t(lineBytes) <= dataSize;
}

}  // namespace

zel::PixelFormat ICCToICCColorSpaceConverter::EngineFormatFor(zel::PixelFormat format) {
    const bool argb = InARGBFamily(format);
    switch (DepthOf(format)) {
        case 1:
        case 2:
        case 3: return argb ? zel::kPixelFormat_ARGB_4444_15u : zel::kPixelFormat_BGRA_4444_32f;
        case 4:
        case 5: return argb ? zel::kPixelFormat_ARGB_4444_32f : zel::kPixelFormat_BGRA_4444_32f;
        default: return argb ? zel::kPixelFormat_ARGB_4444_8u : zel::kPixelFormat_BGRA_4444_8u;
    }
}

KRO_PackingCode ICCToICCColorSpaceConverter::PackingCodeFor(zel::PixelFormat engineFormat) {
    const bool argb = InARGBFamily(engineFormat);
    switch (DepthOf(engineFormat)) {
        case 1:
        case 2:
        case 3: return argb ? KROW::kPacking_XRGB : KROW::kPacking_BGRA;
        case 4:
        case 5: return argb ? KROW::kPacking_fRGB : KROW::kPacking_BGRA;
        default: return argb ? KROW::kPacking_prgb : KROW::kPacking_bgra;
    }
}

int ICCToICCColorSpaceConverter::ComponentKindFor(zel::PixelFormat engineFormat) {
    switch (DepthOf(engineFormat)) {
        case 1:
        case 2:
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return 1;
    }
}

ICCToICCColorSpaceConverter::ICCToICCColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                                         const zel::ColorSpace& destination,
                                                         zel::PixelFormat destinationFormat)
    : ColorSpaceConverterBase(source, destination, sourceFormat, destinationFormat, kConverterNotReady,
                              zel::ColorManagementSettings()) {
    if (sourceFormat.properties & pp::kYUV) return;
    sourceProfile = KROW::GetKROProfileFromColorSpace(source);
    destinationProfile = KROW::GetKROProfileFromColorSpace(destination);
    if (source.isLinear) sourceProfile = KROW::GetLinearRGBProfile(sourceProfile);
    if (destination.isLinear) destinationProfile = KROW::GetLinearRGBProfile(destinationProfile);
    if (!sourceProfile || !destinationProfile) return;
    transform = KROW::GetKROTransform(sourceProfile, destinationProfile);
    if (!transform) {
        sourceProfile.reset();
        destinationProfile.reset();
        return;
    }
    state = kConverterReady;
}

int ICCToICCColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state == kConverterNotReady) return kResultFailure;
    const auto access = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    if (!access || !access2D) return kResultFailure;
    auto* pixels = static_cast<unsigned char*>(access->GetBaseAddress());
    if (!pixels) return kResultFailure;
    const int width = bounds.width, height = bounds.height;
    int rowBytes = access2D->GetRowBytes();
    // The frame's pixels are taken to be in the converter's source format; rows of that format
    // must lie inside the frame's memory before the engine or the renderer touches them.
    if (!RowsFit(sourcePixelFormat, width, height, rowBytes, access->GetDataSize())) return kResultFailure;

    const zel::PixelFormat engineFormat = EngineFormatFor(sourcePixelFormat);
    zel::InterfaceRef<zel::IVideoFrame> working = frame;
    int result = 0;
    if (sourcePixelFormat != engineFormat) {
        zel::InterfaceRef<zel::IVideoFrame> created;
        result = VF::CreateVideoFrame(created, engineFormat, width, height, aspect, destinationColorSpace, false, false);
        if (result < 0) return result;
        auto* createdPixels = static_cast<unsigned char*>(created.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int createdRowBytes = created.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        if (IR_Convert(pixels, rowBytes, IR_ZELPixelFormatToIRPixelFormat(sourcePixelFormat), createdPixels,
                       createdRowBytes, IR_ZELPixelFormatToIRPixelFormat(engineFormat), width, height, 4) != 0)
            return kResultFailure;
        working = created;
        pixels = createdPixels;
        rowBytes = createdRowBytes;
    }

    if (pixels) {
        const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
        result = KROW::ApplyKROTransform(transform, pixels, rowBytes, ComponentKindFor(engineFormat), width, height,
                                         PackingCodeFor(engineFormat), &options);
        if (result < 0) return result;
        if (destinationPixelFormat != engineFormat) {
            zel::InterfaceRef<zel::IVideoFrame> output;
            const int created = VF::CreateVideoFrame(output, destinationPixelFormat, width, height, aspect,
                                                     destinationColorSpace, false, false);
            if (created != 0) return created;
            void* outputPixels = output.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress();
            const int outputRowBytes = output.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
            if (IR_Convert(pixels, rowBytes, IR_ZELPixelFormatToIRPixelFormat(engineFormat), outputPixels,
                           outputRowBytes, IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat), width, height,
                           4) != 0)
                return kResultFailure;
            working = output;
            result = 0;
        }
    }
    frame = working;
    return result;
}

int ICCToICCColorSpaceConverter::ConvertBuffers(void* source, int sourceRowBytes, void* destination,
                                                int destinationRowBytes, int width, int height, const zel::Guid*) {
    if (state == kConverterNotReady) return kResultFailure;
    if (!source || !destination) return kResultBadArgument;
    if (sourcePixelFormat != zel::kPixelFormat_BGRA_4444_32f ||
        destinationPixelFormat != zel::kPixelFormat_BGRA_4444_32f || sourceRowBytes != destinationRowBytes)
        return kResultBadArgument;
    // Rows shorter than their pixels would make the copy run past what the caller described.
    constexpr int kPixelBytes = 16;
    if (width > 0 && height > 0 && std::int64_t(destinationRowBytes) < std::int64_t(width) * kPixelBytes)
        return kResultBadArgument;
    if (source != destination && width > 0) {
        const auto* from = static_cast<const unsigned char*>(source);
        auto* to = static_cast<unsigned char*>(destination);
        for (int y = 0; y < height; ++y) {
            const std::ptrdiff_t offset = std::ptrdiff_t(y) * destinationRowBytes;
            std::memmove(to + offset, from + offset, std::size_t(width) * kPixelBytes);
        }
    }
    // The buffers hold B G R A floats, whatever the host: the A R G B engine order of hosts of
    // type 1 would transform alpha as a colour and leave blue alone.
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    return KROW::ApplyKROTransform(transform, destination, destinationRowBytes, 4, width, height, KROW::kPacking_BGRA,
                                   &options);
}

}  // namespace CSC
