#include "converters/OCIOToOCIOColorSpaceConverter.h"

#include "ocioprovider.h"
#include "renderer.h"

namespace CSC {
namespace {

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

OCIOToOCIOColorSpaceConverter::OCIOToOCIOColorSpaceConverter(const ConversionRequest& request)
    : ColorSpaceConverterBase(request) {
    if (CreateOCIOAPIProvider()) state = kConverterReady;
    changesFormat_ = sourcePixelFormat != destinationPixelFormat;
    resultFrame_ = workingframes::BgraResultFrame(zel::kPixelFormat_BGRA_4444_32f, destinationPixelFormat);
}

int OCIOToOCIOColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state != kConverterReady) return kResultNotAvailable;
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    const zel::PixelFormat format = frame->GetPixelType();
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, format, shape, memory)) return kResultBadArgument;
    if (!changesFormat_)
        return provider->ConvertColorSpace(memory.base, memory.rowBytes, format, sourceColorSpace, memory.base,
                                           memory.rowBytes, format, destinationColorSpace, shape.width, shape.height,
                                           settings);

    // The provider converts colour, the renderer converts formats: float B G R A in between.
    const zel::PixelFormat working = zel::kPixelFormat_BGRA_4444_32f;
    zel::InterfaceRef<zel::IVideoFrame> result = frame;
    if (format != working &&
        workingframes::ConvertIntoNewFrame(memory, IR_ZELPixelFormatToIRPixelFormat(format), working,
                                           kIRFormat_BGRA_32f, shape, destinationColorSpace, result, memory) != 0)
        return kResultProviderFailed;
    const int converted = provider->ConvertColorSpace(memory.base, memory.rowBytes, working, sourceColorSpace,
                                                      memory.base, memory.rowBytes, working, destinationColorSpace,
                                                      shape.width, shape.height, settings);
    if (converted < 0) return converted;
    if (workingframes::CloseIntoResult(resultFrame_, memory, shape, destinationColorSpace, result) != 0)
        return kResultProviderFailed;
    frame = result;
    return converted;
}

int OCIOToOCIOColorSpaceConverter::ConvertBuffers(void* source, int sourceRowBytes, void* destination,
                                                  int destinationRowBytes, int width, int height, const zel::Guid*) {
    if (state != kConverterReady) return kResultNotAvailable;
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    if (!source || !destination || (sourcePixelFormat.properties & zel::pixelprops::kInterleaveMask) ||
        (destinationPixelFormat.properties & zel::pixelprops::kInterleaveMask))
        return kResultBadArgument;

    const int sourceRenderer = IR_ZELPixelFormatToIRPixelFormat(sourcePixelFormat);
    const void* working = source;
    int workingRowBytes = sourceRowBytes;
    int workingFormat = sourceRenderer;
    TransientBuffer transient;
    if (sourcePixelFormat.properties & zel::pixelprops::kARGB) {
        workingFormat = sourceRenderer & ~kIRFormatARGBBit;
        if (transient.Allocate(workingFormat, width, height) != 0) return kResultProviderFailed;
        if (IR_Convert(source, sourceRowBytes, sourceRenderer, transient.pixels(), transient.rowBytes(), workingFormat,
                       width, height, kIRConvertFlags) != 0)
            return kResultProviderFailed;
        working = transient.pixels();
        workingRowBytes = transient.rowBytes();
    }

    // The destination's A R G B form is restored from its B G R A form below, so that is the form
    // the provider must write.
    const int destinationRenderer = IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat);
    const bool destinationARGB = (destinationPixelFormat.properties & zel::pixelprops::kARGB) != 0;
    const zel::PixelFormat providerDestinationFormat =
        destinationARGB ? IR_IRPixelFormatToZELPixelFormat(destinationRenderer & ~kIRFormatARGBBit)
                        : destinationPixelFormat;

    const int result = provider->ConvertColorSpace(
        working, workingRowBytes, IR_IRPixelFormatToZELPixelFormat(workingFormat), sourceColorSpace, destination,
        destinationRowBytes, providerDestinationFormat, destinationColorSpace, width, height, settings);
    if (result < 0) return kResultProviderFailed;

    if (destinationARGB &&
        IR_Convert(destination, destinationRowBytes, destinationRenderer & ~kIRFormatARGBBit, destination,
                   destinationRowBytes, destinationRenderer, width, height, kIRConvertFlags) != 0)
        return kResultProviderFailed;
    return result;
}

}  // namespace CSC
