// SPDX-License-Identifier: BSD-3-Clause
// Frame copies: the renderer converts format and size; CSC::ConvertFrame converts colour space.
#include "CSC/ColorSpaceQueries.h"
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/ConvertedCopy.h"
#include "VideoFrameManipulators/CopyAttributes.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

// Copies a frame's pixels and attributes into another frame by one of three routes. A source that
// offers hardware conversion is brought to CPU memory, straight into the destination if the two
// match, otherwise through a temporary frame that goes through the copy again. Other sources are
// scaled by the renderer directly when the colour spaces are equivalent, and otherwise converted
// in a new frame that replaces the caller's. Callers must therefore read the result through the
// destination reference, which may no longer refer to the frame they passed.
constexpr const char* kCopyFrameWithFieldsName = "VF::VideoFrameManipulators::CopyFrameWithFields";
constexpr zel::MatchColorSpaceFlag kMatchAll = zel::kMatchColorSpace_All;

// The attributes the copy gave the caller's destination, onto the frame it is re-pointed to.
void CarryAttributes(const Frame& from, const Frame& to) {
    to->SetFieldType(from->GetFieldType());
    to->SetAlphaType(from->GetAlphaType());
    to->SetExtendedAttributes(from->GetExtendedAttributes());
}

int CopyFromHardwareResident(zel::IHardwareResidentCPUFrameConversion& hardware, const Frame& source,
                             Frame& destination, zel::RenderQuality quality, zel::FieldType fieldType,
                             const zel::ColorManagementSettings& settings) {
    // The comparison must see the destination's own field type, so on this route TakeAttributes
    // runs after the conversion instead of before it. A failed conversion skips the attributes,
    // name and rectangle altogether.
    if (FramesMatch(source, destination)) {
        const int result = hardware.ConvertIntoCPUFrame(destination);
        if (result >= 0) {
            TakeAttributes(source, destination, quality, fieldType);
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

// Into a destination of another colour space the copy ends in a new frame, converted before the
// destination is re-pointed to it.
int CopyIntoOtherColorSpace(const Frame& source, const PixelView& from, Frame& destination, zel::RenderQuality quality,
                            const zel::ColorManagementSettings& settings) {
    const zel::Rect bounds = destination->GetBounds();
    Frame converted;
    const int result = ConvertedCopy(source, from, destination, bounds.width, bounds.height,
                                     destination->GetFieldType(), quality, settings, converted);
    if (result != 0) return result;
    // The attributes must move before destination is re-pointed, since the old frame cannot be
    // reached through it afterwards. Anyone else still holding the old frame does not see the
    // copied pixels.
    CarryAttributes(destination, converted);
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

    // This has to precede the set-up below: AlphaAdjustedRendererFormat reads the alpha type given
    // here, and the destination's view reads the field type. A failure further down returns with
    // these attributes already set.
    TakeAttributes(source, destination, quality, fieldType);

    const int sourceFormat = AlphaAdjustedRendererFormat(source);
    const int destinationFormat = AlphaAdjustedRendererFormat(destination);
    FrameMemory sourceMemory, destinationMemory;
    if (!MemoryOf(source, sourceMemory) || !MemoryOf(destination, destinationMemory)) return kResultNoMemoryAccess;
    if (!HoldsFrame(source, sourceMemory) || !HoldsFrame(destination, destinationMemory)) return kResultNoMemoryAccess;

    const zel::Rect sourceBounds = source->GetBounds(), destinationBounds = destination->GetBounds();
    const PixelView from{sourceMemory.base,   sourceMemory.rowBytes, sourceBounds.width,
                         sourceBounds.height, sourceFormat,          fieldType};
    if (!CSC::AreColorSpacesEquivalent(source->GetColorSpace(), destination->GetColorSpace(), source->GetPixelType(),
                                       destination->GetPixelType(), kMatchAll))
        return CopyIntoOtherColorSpace(source, from, destination, quality, settings);

    // This view takes the field type that TakeAttributes settled on, whereas the source's view
    // carries the caller's value as given, kFieldType_Default included.
    const PixelView to{destinationMemory.base,   destinationMemory.rowBytes, destinationBounds.width,
                       destinationBounds.height, destinationFormat,          destination->GetFieldType()};
    const int rendered = ScaleConvert(from, to, quality);
    // The name is passed on whatever the renderer returned, the optional rectangle only after a
    // result of 0.
    CopyName(source, destination);
    if (rendered == 0) CopyOptionalRect(source, destination);
    return RendererResult(rendered);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
