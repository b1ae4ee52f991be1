#include "converters/OCIOToOCIOColorSpaceConverter.h"

#include "ocioprovider.h"
#include "renderer.h"

namespace CSC {
namespace {

constexpr std::uint32_t kInterleaveBits = 0x1800;
constexpr std::uint32_t kARGBBit = 0x2000;
constexpr int kRendererARGBBit = 0x1000;

// Frees the transient buffer on every way out.
class TransientBuffer {
public:
    ~TransientBuffer() {
        if (handle_ || secondHandle_) IR_FreeTransientPixelBuffer(format_, handle_, secondHandle_);
    }
    int Allocate(int format, int width, int height) {
        format_ = format;
        return IR_AllocateTransientPixelBuffer(format, width, height, &handle_, &pixels_, &rowBytes_, &secondHandle_);
    }
    void* pixels() const { return pixels_; }
    int rowBytes() const { return rowBytes_; }

private:
    int format_ = 0;
    void* handle_ = nullptr;
    void* pixels_ = nullptr;
    int rowBytes_ = 0;
    void* secondHandle_ = nullptr;
};

}  // namespace

OCIOToOCIOColorSpaceConverter::OCIOToOCIOColorSpaceConverter(const zel::ColorSpace& source,
                                                             zel::PixelFormat sourceFormat,
                                                             const zel::ColorSpace& destination,
                                                             zel::PixelFormat destinationFormat,
                                                             const zel::ColorManagementSettings& settings)
    : ColorSpaceConverterBase(source, destination, sourceFormat, destinationFormat, kConverterNotReady, settings) {
    if (CreateOCIOAPIProvider()) state = kConverterReady;
}

int OCIOToOCIOColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state != kConverterReady) return kResultNotAvailable;
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    const zel::Rect bounds = frame->GetBounds();
    const auto access = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (!access || !access2D) return kResultBadArgument;
    void* base = access->GetBaseAddress();
    if (!base) return kResultBadArgument;
    const int rowBytes = access2D->GetRowBytes();
    const zel::PixelFormat format = frame->GetPixelType();
    return provider->ConvertColorSpace(base, rowBytes, format, sourceColorSpace, base, rowBytes, format,
                                       destinationColorSpace, bounds.width, bounds.height, settings);
}

int OCIOToOCIOColorSpaceConverter::ConvertBuffers(void* source, int sourceRowBytes, void* destination,
                                                  int destinationRowBytes, int width, int height, const zel::Guid*) {
    if (state != kConverterReady) return kResultNotAvailable;
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    if (!source || !destination || (sourcePixelFormat.properties & kInterleaveBits) ||
        (destinationPixelFormat.properties & kInterleaveBits))
        return kResultBadArgument;

    const int sourceRenderer = IR_ZELPixelFormatToIRPixelFormat(sourcePixelFormat);
    const void* working = source;
    int workingRowBytes = sourceRowBytes;
    int workingFormat = sourceRenderer;
    TransientBuffer transient;
    if (sourcePixelFormat.properties & kARGBBit) {
        workingFormat = sourceRenderer & ~kRendererARGBBit;
        if (transient.Allocate(workingFormat, width, height) != 0) return kResultProviderFailed;
        if (IR_Convert(source, sourceRowBytes, sourceRenderer, transient.pixels(), transient.rowBytes(), workingFormat,
                       width, height, 4) != 0)
            return kResultProviderFailed;
        working = transient.pixels();
        workingRowBytes = transient.rowBytes();
    }

    // The destination's A R G B form is restored from its B G R A form below, so that is the form
    // the provider must write.
    const int destinationRenderer = IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat);
    const bool destinationARGB = (destinationPixelFormat.properties & kARGBBit) != 0;
    const zel::PixelFormat providerDestinationFormat =
        destinationARGB ? IR_IRPixelFormatToZELPixelFormat(destinationRenderer & ~kRendererARGBBit)
                        : destinationPixelFormat;

    const int result = provider->ConvertColorSpace(
        working, workingRowBytes, IR_IRPixelFormatToZELPixelFormat(workingFormat), sourceColorSpace, destination,
        destinationRowBytes, providerDestinationFormat, destinationColorSpace, width, height, settings);
    if (result < 0) return kResultProviderFailed;

    if (destinationARGB && IR_Convert(destination, destinationRowBytes, destinationRenderer & ~kRendererARGBBit,
                                      destination, destinationRowBytes, destinationRenderer, width, height, 4) != 0)
        return kResultProviderFailed;
    return result;
}

}  // namespace CSC
