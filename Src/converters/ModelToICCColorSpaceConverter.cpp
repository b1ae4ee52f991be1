#include "converters/ModelToICCColorSpaceConverter.h"

#include <algorithm>

#include "converters/ICCModelConverterSupport.h"
#include "converters/WorkingFrames.h"

namespace CSC {
namespace {

}  // namespace

ModelToICCColorSpaceConverter::ModelToICCColorSpaceConverter(const zel::ColorSpace& source,
                                                             zel::PixelFormat sourceFormat,
                                                             const zel::ColorSpace& destination,
                                                             zel::PixelFormat destinationFormat,
                                                             const zel::ColorManagementSettings& settings)
    : ICCModelConverter(source, sourceFormat, destination, destinationFormat, settings) {
    if (destinationFormat.properties & zel::pixelprops::kYUV) return;
    if (!JoinEngineSide(destination, false)) return;
    if (!BuildModelSide(source, sourceFormat, LinearConverter::kDecode, settings)) return;
    state = kConverterReady;
}

int ModelToICCColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (!CanConvert()) return kResultFailure;
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    const zel::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    const int width = bounds.width, height = bounds.height;
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, format, width, height, memory)) return kResultFailure;

    zel::InterfaceRef<zel::IVideoFrame> working;
    zel::PixelFormat workingFormat;
    const int workingResult = workingframes::WorkingFloatFrame(
        frame, format, destinationPixelFormat, width, height, aspect, destinationColorSpace, working, workingFormat,
        memory);
    if (workingResult != 0) return workingResult;

    // Decode, then the model's linear RGB to XYZ, in the order the engine reads.
    const iccmodel::EngineOrder order = iccmodel::CurrentEngineOrder();
    const IR::CSMatrix& m = conversionMatrix;
    for (int y = 0; y < height; ++y) {
        float* row = memory.Row(y);
        for (int x = 0; x < width; ++x) {
            float* p = row + 4 * x;
            if (modelLinearConverter) modelLinearConverter->ConvertPixel(p);
            if (order.argb) {
                const float b = p[0], g = p[1], r = p[2], alpha = p[3];
                p[0] = alpha;
                p[1] = m.m[0] * r + m.m[1] * g + m.m[2] * b;
                p[2] = m.m[3] * r + m.m[4] * g + m.m[5] * b;
                p[3] = m.m[6] * r + m.m[7] * g + m.m[8] * b;
            } else {
                m.ApplyToPixel(p);
            }
        }
    }

    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    if (KROW::ApplyKROTransform(transform, memory.base, memory.rowBytes, 4, width, height, order.packing, &options) < 0)
        return kResultFailure;

    if (order.argb) {
        for (int y = 0; y < height; ++y) {
            float* row = memory.Row(y);
            for (int x = 0; x < width; ++x) std::reverse(row + 4 * x, row + 4 * x + 4);
        }
    }

    if (!(destinationPixelFormat == zel::kPixelFormat_BGRA_4444_32f && workingFormat == destinationPixelFormat)) {
        const int result = workingframes::ConvertIntoNewFrame(
            memory, kIRFormat_BGRA_32f, destinationPixelFormat, IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat),
            width, height, aspect, destinationColorSpace, working, memory);
        if (result != 0) return result;
    }
    frame = working;
    return 0;
}

}  // namespace CSC
