#include "converters/ModelToICCColorSpaceConverter.h"

#include <algorithm>

#include "converters/ICCModelConverterSupport.h"
#include "framelibrary.h"

namespace CSC {
namespace {

bool IsWorkingFloatFormat(zel::PixelFormat format) {
    return format == zel::kPixelFormat_BGRA_4444_32f || format == zel::kPixelFormat_VUYA_4444_32f ||
           format == zel::kPixelFormat_VUYA_4444_32f_709;
}

}  // namespace

ModelToICCColorSpaceConverter::ModelToICCColorSpaceConverter(const zel::ColorSpace& source,
                                                             zel::PixelFormat sourceFormat,
                                                             const zel::ColorSpace& destination,
                                                             zel::PixelFormat destinationFormat,
                                                             const zel::ColorManagementSettings& settings)
    : ColorSpaceConverterBase(source, destination, sourceFormat, destinationFormat, kConverterNotReady, settings) {
    if (destinationFormat.properties & zel::pixelprops::kYUV) return;
    iccProfile = KROW::GetKROProfileFromColorSpace(destination);
    xyzProfile = KROW::GetXYZD65KROProfile();
    if (!iccProfile || !xyzProfile) return;
    transform = KROW::GetKROTransform(xyzProfile, iccProfile);
    if (!transform) {
        iccProfile.reset();
        xyzProfile.reset();
        return;
    }
    modelTags = iccmodel::ModelTagsOf(source, sourceFormat);
    if ((sourceFormat.properties & zel::pixelprops::kYUV) || !source.isLinear)
        modelLinearConverter =
            std::make_shared<LinearConverter>(*modelTags, sourceFormat, source.isLinear != 0, LinearConverter::kDecode);
    if (!iccmodel::ModelMatrix(*modelTags, false, settings, whiteScale, conversionMatrix)) return;
    state = kConverterReady;
}

int ModelToICCColorSpaceConverter::ConvertBuffers(void*, int, void*, int, int, int, const zel::Guid*) {
    return kResultNotAvailable;
}

int ModelToICCColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state == kConverterNotReady || (modelLinearConverter && !modelLinearConverter->IsReady())) return kResultFailure;
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    const zel::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    const int width = bounds.width, height = bounds.height;
    iccmodel::FrameMemory memory;
    if (!iccmodel::MemoryOf(frame, format, width, height, memory)) return kResultFailure;

    zel::InterfaceRef<zel::IVideoFrame> working = frame;
    zel::PixelFormat workingFormat = format;
    if (!IsWorkingFloatFormat(format)) {
        workingFormat = zel::kPixelFormat_BGRA_4444_32f;
        if (zel::pixelprops::Depth(destinationPixelFormat.properties) == zel::pixelprops::kDepth32f &&
            zel::pixelprops::Interleave(destinationPixelFormat.properties) == 0)
            workingFormat = destinationPixelFormat;
        zel::InterfaceRef<zel::IVideoFrame> created;
        const int result =
            VF::CreateVideoFrame(created, workingFormat, width, height, aspect, destinationColorSpace, false, false);
        if (result < 0) return result;
        iccmodel::FrameMemory target;
        if (!iccmodel::MemoryOf(created, workingFormat, width, height, target)) return kResultFailure;
        if (IR_Convert(memory.base, memory.rowBytes, IR_ZELPixelFormatToIRPixelFormat(format), target.base,
                       target.rowBytes, iccmodel::LayoutCode(format), width, height, 4) != 0)
            return kResultFailure;
        working = created;
        memory = target;
    }

    // Decode, then the model's linear RGB to XYZ, in the order the engine reads.
    const iccmodel::EngineOrder order = iccmodel::CurrentEngineOrder();
    const IR::CSMatrix& m = conversionMatrix;
    for (int y = 0; y < height; ++y) {
        float* row = reinterpret_cast<float*>(memory.base + std::ptrdiff_t(y) * memory.rowBytes);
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
            float* row = reinterpret_cast<float*>(memory.base + std::ptrdiff_t(y) * memory.rowBytes);
            for (int x = 0; x < width; ++x) std::reverse(row + 4 * x, row + 4 * x + 4);
        }
    }

    zel::InterfaceRef<zel::IVideoFrame> result = working;
    if (!(destinationPixelFormat == zel::kPixelFormat_BGRA_4444_32f && workingFormat == destinationPixelFormat)) {
        zel::InterfaceRef<zel::IVideoFrame> output;
        const int created = VF::CreateVideoFrame(output, destinationPixelFormat, width, height, aspect,
                                                 destinationColorSpace, false, false);
        if (created != 0) return created;
        iccmodel::FrameMemory target;
        if (!iccmodel::MemoryOf(output, destinationPixelFormat, width, height, target)) return kResultFailure;
        if (IR_Convert(memory.base, memory.rowBytes, kIRFormat_BGRA_32f, target.base, target.rowBytes,
                       IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat), width, height, 4) != 0)
            return kResultFailure;
        result = output;
    }
    frame = result;
    return 0;
}

}  // namespace CSC
