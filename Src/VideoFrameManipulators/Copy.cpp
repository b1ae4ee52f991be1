// Frame copies: the renderer converts format and size; CSC::ConvertFrame converts colour space.
#include "CSC/ColorSpaceQueries.h"
#include "CSC/ConvertFrame.h"
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/CopyAttributes.h"
#include "VideoFrameManipulators/FrameMemory.h"
#include "framelibrary.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kCopyFrameWithFieldsName = "VF::VideoFrameManipulators::CopyFrameWithFields";
constexpr zel::MatchColorSpaceFlag kMatchAll = zel::kMatchColorSpace_All;

// One side of a renderer copy.
struct CopySide {
    const FrameMemory& memory;
    zel::Rect bounds;
    int format;
    zel::FieldType fieldType;
};

int ScaleConvert(const CopySide& from, const CopySide& to, zel::RenderQuality quality) {
    return IR_ScaleConvert(from.memory.base, from.memory.rowBytes, from.bounds.width, from.bounds.height, from.format,
                           from.fieldType, to.memory.base, to.memory.rowBytes, to.bounds.width, to.bounds.height,
                           to.format, to.fieldType, quality);
}

// The attributes the copy gave the caller's destination, onto the frame it is re-pointed to.
void CarryAttributes(const Frame& from, const Frame& to) {
    to->SetFieldType(from->GetFieldType());
    to->SetAlphaType(from->GetAlphaType());
    to->SetExtendedAttributes(from->GetExtendedAttributes());
}

int CopyFromHardwareResident(zel::IHardwareResidentCPUFrameConversion& hardware, const Frame& source,
                             Frame& destination, zel::RenderQuality quality, zel::FieldType fieldType,
                             const zel::ColorManagementSettings& settings) {
    if (FramesMatch(source, destination)) {
        const int result = hardware.ConvertIntoCPUFrame(destination);
        if (result >= 0) {
            ApplyFieldTypeRule(source, destination, quality, fieldType);
            destination->SetAlphaType(source->GetAlphaType());
            destination->SetExtendedAttributes(source->GetExtendedAttributes());
            CopyName(source, destination);
            CopyOptionalRect(source, destination);
        }
        return result;
    }
    Frame cpuFrame;
    const int result = hardware.ConvertToCPUFrame(cpuFrame);
    if (result < 0) return result;
    return CopyFrameWithFields(cpuFrame, destination, quality, fieldType, settings);
}

// The copy into a destination of another colour space: the renderer scales into a new frame of
// the source's format and the destination's size, the conversion turns it into the destination's
// colour space and format, and only then is the destination re-pointed.
int CopyIntoOtherColorSpace(const Frame& source, const CopySide& from, Frame& destination, zel::RenderQuality quality,
                            const zel::ColorManagementSettings& settings) {
    const zel::Rect bounds = destination->GetBounds();
    const zel::PixelFormat sourceFormat = source->GetPixelType();
    const zel::ColorSpace destinationColorSpace = destination->GetColorSpace();
    Frame converted;
    if (VF::CreateVideoFrame(converted, sourceFormat, bounds.width, bounds.height, destination->GetPixelAspectRatio(),
                             destinationColorSpace, false, false) != 0)
        return kResultRendererFailed;
    CarryAttributes(destination, converted);
    FrameMemory memory;
    MemoryOf(converted, memory);
    const int rendered = ScaleConvert(from, {memory, bounds, from.format, converted->GetFieldType()}, quality);
    if (rendered != 0) {
        CopyName(source, destination);
        return RendererResult(rendered);
    }
    const Frame created = converted;
    const int result = CSC::ConvertFrame(converted, source->GetColorSpace(), sourceFormat, destinationColorSpace,
                                         destination->GetPixelType(), settings);
    if (result != 0) return result;
    if (!converted.SameObject(created)) CarryAttributes(destination, converted);
    destination = converted;
    CopyName(source, destination);
    CopyOptionalRect(source, destination);
    return 0;
}

}  // namespace

int CopyFrame(const Frame& source, Frame& destination, zel::RenderQuality quality,
              const zel::ColorManagementSettings& settings) {
    return CopyFrameWithFields(source, destination, quality, zel::kFieldType_Default, settings);
}

int CopyFrameWithFields(const Frame& source, Frame& destination, zel::RenderQuality quality, zel::FieldType fieldType,
                        const zel::ColorManagementSettings& settings) {
    CheckContract(!destination->GetReadOnly(), kCopyDestinationWriteable, kCopyFrameWithFieldsName, __LINE__);
    if (const auto hardware = source.Query<zel::IHardwareResidentCPUFrameConversion>())
        return CopyFromHardwareResident(*hardware, source, destination, quality, fieldType, settings);

    ApplyFieldTypeRule(source, destination, quality, fieldType);
    destination->SetAlphaType(source->GetAlphaType());
    destination->SetExtendedAttributes(source->GetExtendedAttributes());

    const int sourceFormat = AlphaAdjustedRendererFormat(source);
    const int destinationFormat = AlphaAdjustedRendererFormat(destination);
    FrameMemory sourceMemory, destinationMemory;
    if (!MemoryOf(source, sourceMemory) || !MemoryOf(destination, destinationMemory)) return kResultNoMemoryAccess;
    if (!HoldsFrame(source, sourceMemory) || !HoldsFrame(destination, destinationMemory)) return kResultNoMemoryAccess;

    const CopySide from{sourceMemory, source->GetBounds(), sourceFormat, fieldType};
    if (!CSC::AreColorSpacesEquivalent(source->GetColorSpace(), destination->GetColorSpace(), source->GetPixelType(),
                                       destination->GetPixelType(), kMatchAll))
        return CopyIntoOtherColorSpace(source, from, destination, quality, settings);

    const int rendered = ScaleConvert(
        from, {destinationMemory, destination->GetBounds(), destinationFormat, destination->GetFieldType()}, quality);
    CopyName(source, destination);
    if (rendered == 0) CopyOptionalRect(source, destination);
    return RendererResult(rendered);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
