// SPDX-License-Identifier: BSD-3-Clause
#include "converters/OCIOToOCIOColorSpaceConverter.h"

#include <cstdint>
#include <cstdlib>

#include "converters/TransientBuffer.h"
#include "frames/FrameMemory.h"
#include "ocioprovider.h"
#include "renderer.h"

namespace CSC {
namespace {}  // namespace

OCIOToOCIOColorSpaceConverter::OCIOToOCIOColorSpaceConverter(const ConversionRequest& request)
    : ColorSpaceConverterBase(request) {
    if (zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider()) {
        state = kConverterReady;
        OCIOProcessorRequest processorRequest;
        processorRequest.source = sourceColorSpace;
        processorRequest.destination = destinationColorSpace;
        processor_ = provider->CreateProcessor(processorRequest);
    }
    // The flag picks the path in ConvertVideoFrame: equal formats convert in place, differing ones
    // go through float B G R A. The result plan therefore starts from that float format, not from
    // sourcePixelFormat.
    changesFormat_ = sourcePixelFormat != destinationPixelFormat;
    resultFrame_ = workingframes::BgraResultFrame(zel::kPixelFormat_BGRA_4444_32f, destinationPixelFormat);
}

// The caller's reference is replaced only after the last step has succeeded, so an early return
// leaves it on the frame it came with. Pixels are another matter: with equal formats, or a frame
// already in float B G R A, the provider writes into that frame's own memory.
int OCIOToOCIOColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state != kConverterReady) return kResultNotAvailable;
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    const zel::PixelFormat format = frame->GetPixelType();
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, format, shape, memory)) return kResultBadArgument;
    // Source and destination are the same memory, row bytes and format, and the provider's result
    // goes back unaltered, negative codes included.
    if (!changesFormat_)
        return processor_.Convert(memory.base, memory.rowBytes, format, memory.base, memory.rowBytes, format,
                                  shape.width, shape.height);

    // The provider converts colour, the renderer converts formats: float B G R A in between.
    const zel::PixelFormat working = zel::kPixelFormat_BGRA_4444_32f;
    // Starts as a second reference to the incoming frame. A frame of another format is swapped for
    // a new float one, which memory then describes; one already in float B G R A skips that step.
    zel::InterfaceRef<zel::IVideoFrame> result = frame;
    if (format != working &&
        workingframes::ConvertIntoNewFrame(memory, IR_ZELPixelFormatToIRPixelFormat(format), working,
                                           kIRFormat_BGRA_32f, shape, destinationColorSpace, result, memory) != 0)
        return kResultProviderFailed;
    const int converted = processor_.Convert(memory.base, memory.rowBytes, working, memory.base, memory.rowBytes,
                                             working, shape.width, shape.height);
    // A negative value is a failure and ends the conversion before the result frame is made; zero
    // or more is kept and returned once the format step is done.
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
    // With no pixels there is no step to work out, so the row bytes go on unchecked and the lower
    // calls decide the answer.
    if (width <= 0 || height <= 0)
        return ConvertRows(source, sourceRowBytes, destination, destinationRowBytes, width, height);

    // Steps are signed byte distances from one row to the next. For 4 float B G R A pixels a line
    // takes 64 bytes: row bytes of 0 step by 64, -64 steps down, and 60 is refused.
    std::ptrdiff_t sourceStep = 0, destinationStep = 0;
    if (!VF::BufferRowStep(sourceRowBytes, zel::UncompressedPixelFormatRowBytes(sourcePixelFormat, width), height,
                           sourceStep) ||
        !VF::BufferRowStep(destinationRowBytes, zel::UncompressedPixelFormatRowBytes(destinationPixelFormat, width),
                           height, destinationStep))
        return kResultBadArgument;
    auto* from = static_cast<std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    // The provider walks rows to higher addresses. Rows that run the other way on both sides are the
    // same rows taken from the last; when only one side runs the other way, a row at a time.
    if ((sourceStep < 0) != (destinationStep < 0)) {
        // Each call gets one row and a positive row size, while the signed step does the walking:
        // with steps 64 and -64, row 2 is read at from + 128 and written at to - 128. The first
        // negative result ends the loop, with earlier rows already written.
        int result = 0;
        for (int y = 0; y < height && result >= 0; ++y)
            result = ConvertRows(from + std::ptrdiff_t(y) * sourceStep, int(std::abs(sourceStep)),
                                 to + std::ptrdiff_t(y) * destinationStep, int(std::abs(destinationStep)), width, 1);
        return result;
    }
    // Both sides move to their lowest row together, so rows stay paired. With height 3 and step
    // -64 the start moves by -128 and the step becomes 64.
    if (sourceStep < 0) {
        from += std::ptrdiff_t(height - 1) * sourceStep;
        to += std::ptrdiff_t(height - 1) * destinationStep;
        sourceStep = -sourceStep;
        destinationStep = -destinationStep;
    }
    return ConvertRows(from, int(sourceStep), to, int(destinationStep), width, height);
}

int OCIOToOCIOColorSpaceConverter::ConvertRows(void* source, int sourceRowBytes, void* destination,
                                               int destinationRowBytes, int width, int height) const {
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
        // The transient buffer is declared outside this block because working points into it until
        // the provider has run.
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

    const int result = processor_.Convert(working, workingRowBytes, IR_IRPixelFormatToZELPixelFormat(workingFormat),
                                          destination, destinationRowBytes, providerDestinationFormat, width, height);
    // Every negative provider code becomes kResultProviderFailed here, whereas ConvertVideoFrame
    // passes the provider's own code on.
    if (result < 0) return kResultProviderFailed;

    if (destinationARGB &&
        IR_Convert(destination, destinationRowBytes, destinationRenderer & ~kIRFormatARGBBit, destination,
                   destinationRowBytes, destinationRenderer, width, height, kIRConvertFlags) != 0)
        return kResultProviderFailed;
    return result;
}

}  // namespace CSC
