#include "converters/ICCToModelColorSpaceConverter.h"

#include "converters/ICCModelConverterSupport.h"
#include "framelibrary.h"

namespace CSC {

ICCToModelColorSpaceConverter::ICCToModelColorSpaceConverter(const zel::ColorSpace& source,
                                                             zel::PixelFormat sourceFormat,
                                                             const zel::ColorSpace& destination,
                                                             zel::PixelFormat destinationFormat,
                                                             const zel::ColorManagementSettings& settings)
    : ColorSpaceConverterBase(source, destination, sourceFormat, destinationFormat, kConverterNotReady, settings) {
    iccProfile = KROW::GetKROProfileFromColorSpace(source);
    xyzProfile = KROW::GetXYZD65KROProfile();
    if (!iccProfile || !xyzProfile) return;
    transform = KROW::GetKROTransform(iccProfile, xyzProfile);
    if (!transform) {
        iccProfile.reset();
        xyzProfile.reset();
        return;
    }
    modelTags = iccmodel::ModelTagsOf(destination, destinationFormat);
    if ((destinationFormat.properties & zel::pixelprops::kYUV) || !destination.isLinear)
        modelLinearConverter = std::make_shared<LinearConverter>(*modelTags, destinationFormat, destination.isLinear != 0,
                                                                 LinearConverter::kEncode);
    if (!iccmodel::ModelMatrix(*modelTags, true, settings, whiteScale, conversionMatrix)) return;
    state = kConverterReady;
}

int ICCToModelColorSpaceConverter::ConvertBuffers(void*, int, void*, int, int, int, const zel::Guid*) {
    return kResultNotAvailable;
}

int ICCToModelColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state == kConverterNotReady || (modelLinearConverter && !modelLinearConverter->IsReady())) return kResultFailure;
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    const zel::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    const int width = bounds.width, height = bounds.height;
    iccmodel::FrameMemory memory;
    if (!iccmodel::MemoryOf(frame, format, width, height, memory)) return kResultFailure;

    const iccmodel::EngineOrder order = iccmodel::CurrentEngineOrder();
    zel::InterfaceRef<zel::IVideoFrame> working = frame;
    zel::PixelFormat workingFormat = format;
    if (format != order.format) {
        workingFormat = zel::pixelprops::Depth(destinationPixelFormat.properties) == zel::pixelprops::kDepth32f
                            ? destinationPixelFormat
                            : order.format;
        zel::InterfaceRef<zel::IVideoFrame> created;
        const int result =
            VF::CreateVideoFrame(created, workingFormat, width, height, aspect, destinationColorSpace, false, false);
        if (result < 0) return result;
        iccmodel::FrameMemory target;
        if (!iccmodel::MemoryOf(created, workingFormat, width, height, target)) return kResultFailure;
        if (IR_Convert(memory.base, memory.rowBytes, IR_ZELPixelFormatToIRPixelFormat(format), target.base,
                       target.rowBytes, IR_ZELPixelFormatToIRPixelFormat(order.format), width, height, 4) != 0)
            return kResultFailure;
        working = created;
        memory = target;
    }

    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    if (KROW::ApplyKROTransform(transform, memory.base, memory.rowBytes, 4, width, height, order.packing, &options) < 0)
        return kResultFailure;

    // XYZ to the model's linear RGB, leaving B G R A (or V U Y A) working order behind.
    const IR::CSMatrix& m = conversionMatrix;
    for (int y = 0; y < height; ++y) {
        float* row = reinterpret_cast<float*>(memory.base + std::ptrdiff_t(y) * memory.rowBytes);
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

    zel::InterfaceRef<zel::IVideoFrame> result = working;
    if (!(workingFormat == destinationPixelFormat && (destinationPixelFormat == zel::kPixelFormat_BGRA_4444_32f ||
                                                      destinationPixelFormat == zel::kPixelFormat_VUYA_4444_32f))) {
        zel::InterfaceRef<zel::IVideoFrame> output;
        const int created = VF::CreateVideoFrame(output, destinationPixelFormat, width, height, aspect,
                                                 destinationColorSpace, false, false);
        if (created != 0) return created;
        iccmodel::FrameMemory target;
        if (!iccmodel::MemoryOf(output, destinationPixelFormat, width, height, target)) return kResultFailure;
        if (IR_Convert(memory.base, memory.rowBytes, iccmodel::LayoutCode(destinationPixelFormat), target.base,
                       target.rowBytes, IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat), width, height,
                       4) != 0)
            return kResultFailure;
        result = output;
    }
    frame = result;
    return 0;
}

}  // namespace CSC
