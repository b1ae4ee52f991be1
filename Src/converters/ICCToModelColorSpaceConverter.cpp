#include "converters/ICCToModelColorSpaceConverter.h"

#include "converters/ICCModelConverterSupport.h"
#include "converters/WorkingFrames.h"

namespace CSC {

ICCToModelColorSpaceConverter::ICCToModelColorSpaceConverter(const zel::ColorSpace& source,
                                                             zel::PixelFormat sourceFormat,
                                                             const zel::ColorSpace& destination,
                                                             zel::PixelFormat destinationFormat,
                                                             const zel::ColorManagementSettings& settings)
    : ICCModelConverter(source, sourceFormat, destination, destinationFormat, settings) {
    if (!JoinEngineSide(source, true)) return;
    if (!BuildModelSide(destination, destinationFormat, LinearConverter::kEncode, settings)) return;
    state = kConverterReady;
}

int ICCToModelColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (!CanConvert()) return kResultFailure;
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    const zel::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    const int width = bounds.width, height = bounds.height;
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, format, width, height, memory)) return kResultFailure;

    const iccmodel::EngineOrder order = iccmodel::CurrentEngineOrder();
    zel::InterfaceRef<zel::IVideoFrame> working = frame;
    zel::PixelFormat workingFormat = format;
    if (format != order.format) {
        workingFormat = zel::pixelprops::Depth(destinationPixelFormat.properties) == zel::pixelprops::kDepth32f
                            ? destinationPixelFormat
                            : order.format;
        const int result = workingframes::ConvertIntoNewFrame(
            memory, IR_ZELPixelFormatToIRPixelFormat(format), workingFormat,
            IR_ZELPixelFormatToIRPixelFormat(order.format), width, height, aspect, destinationColorSpace, working,
            memory);
        if (result != 0) return result;
    }

    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    if (KROW::ApplyKROTransform(transform, memory.base, memory.rowBytes, 4, width, height, order.packing, &options) < 0)
        return kResultFailure;

    // XYZ to the model's linear RGB, leaving B G R A (or V U Y A) working order behind.
    const IR::CSMatrix& m = conversionMatrix;
    for (int y = 0; y < height; ++y) {
        float* row = memory.Row(y);
        for (int x = 0; x < width; ++x) {
            float* p = row + 4 * x;
            if (order.argb) {
                const float alpha = p[0], X = p[1], Y = p[2], Z = p[3];
                p[0] = m.m[6] * X + m.m[7] * Y + m.m[8] * Z;
                p[1] = m.m[3] * X + m.m[4] * Y + m.m[5] * Z;
                p[2] = m.m[0] * X + m.m[1] * Y + m.m[2] * Z;
                p[3] = alpha;
            } else {
                m.ApplyToPixel(p);
            }
            if (modelLinearConverter) modelLinearConverter->ConvertPixel(p);
        }
    }

    const int result = workingframes::ResultInDestinationFormat(memory, workingFormat, destinationPixelFormat, width,
                                                                 height, aspect, destinationColorSpace, working);
    if (result != 0) return result;
    frame = working;
    return 0;
}

}  // namespace CSC
