// SPDX-License-Identifier: BSD-3-Clause
// Rectangle copy: clipping, the bottom-up row mirroring, the field path and the colour conversion
// of the copied rectangle.
#include <algorithm>
#include <cstdint>

#include "CSC/ColorSpaceQueries.h"
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/ConvertedCopy.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kCopyRectName = "VF::VideoFrameManipulators::CopyRect";

// The part of rect inside bounds; the all-zero rectangle when nothing is. 64-bit sums, so that no
// rectangle a caller passes can overflow.
zel::Rect Clip(const zel::Rect& rect, const zel::Rect& bounds) {
    const std::int64_t left = std::max(rect.left, bounds.left);
    const std::int64_t right = std::min(std::int64_t(rect.left) + rect.width, std::int64_t(bounds.left) + bounds.width);
    if (right - left <= 0) return zel::Rect();
    const std::int64_t top = std::max(rect.top, bounds.top);
    const std::int64_t bottom =
        std::min(std::int64_t(rect.top) + rect.height, std::int64_t(bounds.top) + bounds.height);
    if (bottom - top <= 0) return zel::Rect();
    return zel::Rect(int(left), int(top), int(right - left), int(bottom - top));
}

// Renderer result of pointing view at pixel (x, line) of the memory.
int PointAt(const FrameMemory& memory, int rowBytes, int lineOffset, int x, int line, PixelView& view) {
    view.rowBytes = rowBytes;
    return IR_ClipBufferToRect(memory.Line(lineOffset), rowBytes, view.format, x, line, &view.address);
}

// The clipped rectangle's lines in memory. Frames are bottom-up, so whole lines of rectangle rows
// [top, bottom) are memory lines from (height - bottom) upward. A field selector of 0 or 1 takes
// every other line, starting one line further for 0, at half the rectangle's top.
int SourceView(const FrameMemory& memory, const zel::Rect& bounds, const zel::Rect& clipped, int fieldSelector,
               PixelView& view) {
    const int top = clipped.top - bounds.top;
    const int x = clipped.left - bounds.left;
    view.width = clipped.width;
    if (fieldSelector != 0 && fieldSelector != 1) {
        view.height = clipped.height;
        return PointAt(memory, memory.rowBytes, 0, x, bounds.height - (top + clipped.height), view);
    }
    view.height = (top + clipped.height) / 2 - top / 2;
    return PointAt(memory, 2 * memory.rowBytes, fieldSelector == 0 ? 1 : 0, x, top / 2, view);
}

int DestinationView(const FrameMemory& memory, const zel::Rect& bounds, const zel::Rect& clipped, PixelView& view) {
    view.width = clipped.width;
    view.height = clipped.height;
    return PointAt(memory, memory.rowBytes, 0, clipped.left - bounds.left,
                   bounds.height - (clipped.top - bounds.top + clipped.height), view);
}

// The source rectangle in the destination's colour space, copied into the rectangle alone: the
// destination's other pixels are already in its colour space.
int CopyConverted(const Frame& source, const PixelView& from, Frame& destination, const PixelView& to,
                  zel::RenderQuality quality, const zel::ColorManagementSettings& settings) {
    Frame converted;
    if (const int result = ConvertedCopy(source, from, destination, to.width, to.height, zel::kFieldType_Progressive,
                                         quality, settings, converted))
        return result;
    const FrameMemory memory = RequiredMemoryOf(converted);
    const PixelView rectangle{memory.base, memory.rowBytes, to.width, to.height, RendererFormatOf(converted)};
    return RendererResult(ScaleConvert(rectangle, to, quality));
}

}  // namespace

int CopyRect(const Frame& source, const zel::Rect& sourceRect, Frame& destination, const zel::Rect& destinationRect,
             zel::RenderQuality quality, int fieldSelector, const zel::ColorManagementSettings& settings) {
    if (destinationRect.width == 0 || destinationRect.height == 0) return 0;
    CheckContract(bool(source.Query<zel::IVideoFrameMemoryAccess>()), kSourceMemoryAccess, kCopyRectName, __LINE__);
    CheckContract(bool(destination.Query<zel::IVideoFrameMemoryAccess>()), kDestinationMemoryAccess, kCopyRectName,
                  __LINE__);
    CheckContract(!destination->GetReadOnly(), kCopyDestinationWriteable, kCopyRectName, __LINE__);

    const zel::Rect sourceBounds = source->GetBounds();
    const zel::Rect destinationBounds = destination->GetBounds();
    const zel::Rect sourceClipped = Clip(sourceRect, sourceBounds);
    const zel::Rect destinationClipped = Clip(destinationRect, destinationBounds);
    const FrameMemory sourceMemory = RequiredMemoryOf(source);
    const FrameMemory destinationMemory = RequiredMemoryOf(destination);
    // Nothing to copy from or into.
    if (sourceClipped.width == 0 || destinationClipped.width == 0) return 0;
    if (!HoldsFrame(source, sourceMemory) || !HoldsFrame(destination, destinationMemory) ||
        !sourceMemory.FieldsAddressable())
        return kResultNoMemoryAccess;

    PixelView from, to;
    from.format = RendererFormatOf(source);
    to.format = RendererFormatOf(destination);
    if (const int r = SourceView(sourceMemory, sourceBounds, sourceClipped, fieldSelector, from))
        return RendererResult(r);
    if (const int r = DestinationView(destinationMemory, destinationBounds, destinationClipped, to))
        return RendererResult(r);

    const zel::ColorSpace sourceColorSpace = source->GetColorSpace();
    const zel::ColorSpace destinationColorSpace = destination->GetColorSpace();
    if (sourceColorSpace.SameAs(destinationColorSpace) ||
        CSC::AreColorSpacesEquivalent(sourceColorSpace, destinationColorSpace, source->GetPixelType(),
                                      destination->GetPixelType(), zel::kMatchColorSpace_All))
        return RendererResult(ScaleConvert(from, to, quality));
    return CopyConverted(source, from, destination, to, quality, settings);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
