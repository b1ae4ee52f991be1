// SPDX-License-Identifier: BSD-3-Clause
// Field operations: one field into the same field of another frame, the field swap, and a frame
// rebuilt from one field.
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/RendererViews.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kCopyFieldName = "VF::VideoFrameManipulators::CopyField";
constexpr const char* kSwapFieldsName = "VF::VideoFrameManipulators::SwapFields";
constexpr const char* kInterpFieldToFrameName = "VF::VideoFrameManipulators::InterpFieldToFrame";

constexpr zel::RenderQuality kFieldQuality = zel::kRenderQuality_High;
constexpr int kWholeLines = 3;

// Lines of a field: the field on even lines of an odd-height frame has the extra one.
int FieldHeight(int frameHeight, bool startsOnSecondLine) {
    return frameHeight / 2 + (!startsOnSecondLine && frameHeight % 2 != 0 ? 1 : 0);
}

// Field 1 is the second field; any other number selects the first.
void* FieldBase(const zel::IVideoFrame2DPixelMemoryAccess& access, int field) {
    return field == 1 ? access.GetSecondFieldBaseAddress() : access.GetFirstFieldBaseAddress();
}

}  // namespace

int CopyField(const Frame& source, const Frame& destination, int field, zel::RenderQuality quality) {
    CheckContract(!destination->GetReadOnly(), kDestinationWriteable, kCopyFieldName, __LINE__);
    Frame addressable;
    // A negative result goes back before the destination is touched. From here on the pixels come
    // from addressable, not from source.
    const int made = MakeAddressableVideoFrame(source, addressable, destination->GetPixelType(), quality);
    if (made < 0) return made;
    const auto source2D = addressable.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const auto destination2D = destination.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const zel::Rect sourceBounds = addressable->GetBounds();
    const zel::Rect destinationBounds = destination->GetBounds();
    // The source's answer decides the line parity for both heights. Frames of 5 and 4 lines
    // therefore agree for a field that starts on the second line (2 and 2), but break the contract
    // for the other field (3 against 2).
    const bool secondLine = source2D->FieldStartsOnSecondLine(field);
    const int sourceHeight = FieldHeight(sourceBounds.height, secondLine);
    const int destinationHeight = FieldHeight(destinationBounds.height, secondLine);
    CheckContract(sourceHeight == destinationHeight, kFieldHeightsEqual, kCopyFieldName, __LINE__);
    // Each view pairs a field's base with the field row bytes, so the renderer sees the field as a
    // picture of its own, with fieldType left at its progressive default. Only the heights were
    // compared; the widths may differ, and the renderer then scales across the line.
    const PixelView from{FieldBase(*source2D, field), source2D->GetFieldRowBytes(), sourceBounds.width, sourceHeight,
                         RendererFormatOf(addressable)};
    const PixelView to{FieldBase(*destination2D, field), destination2D->GetFieldRowBytes(), destinationBounds.width,
                       destinationHeight, RendererFormatOf(destination)};
    // The field copy itself always filters at one quality, whatever the caller asked for.
    return RendererResult(ScaleConvert(from, to, kFieldQuality));
}

void SwapFields(const Frame& source, Frame& destination) {
    CheckContract(!destination->GetReadOnly(), kDestinationWriteable, kSwapFieldsName, __LINE__);
    const zel::Rect from = source->GetBounds();
    const zel::Rect to = destination->GetBounds();
    const zel::ColorManagementSettings settings;
    if (from.width <= 0 || to.width <= 0) return;
    // The top line, repeated.
    CopyRect(source, zel::Rect(from.left, from.top, from.width, 1), destination,
             zel::Rect(to.left, to.top, to.width, 1), kFieldQuality, kWholeLines, settings);
    // Every other line, one line further down.
    if (from.height - 1 <= 0 || to.height - 1 <= 0) return;
    // The last source line is left out to make room for the repeated top line. A frame of one line
    // never gets here, because the top line was all it had.
    CopyRect(source, zel::Rect(from.left, from.top, from.width, from.height - 1), destination,
             zel::Rect(to.left, to.top + 1, to.width, to.height - 1), kFieldQuality, kWholeLines, settings);
}

int InterpFieldToFrame(const Frame& source, const Frame& destination, int field) {
    CheckContract(!destination->GetReadOnly(), kDestinationWriteable, kInterpFieldToFrameName, __LINE__);
    // The copy has to come first: it fills the lines of one field only, and the deinterlacing
    // rebuilds the remaining lines from them in place. After a failed copy those lines would be
    // stale, so the error returns at once.
    const int copied = CopyField(source, destination, field, kFieldQuality);
    if (copied < 0) return copied;
    DeinterlaceVideoFrame(destination, field);
    // Zero reports that the field was copied. The deinterlacing has no result of its own and
    // returns without writing for some frames, such as those with fewer than two lines.
    return 0;
}

}  // namespace VideoFrameManipulators
}  // namespace VF
