// SPDX-License-Identifier: BSD-3-Clause
#include "VideoFrameManipulators/ConvertedCopy.h"

#include "CSC/ConvertFrame.h"
#include "framelibrary.h"

namespace VF {
namespace VideoFrameManipulators {

// Scales the source's pixels into a new frame and then converts that frame's colours, so the
// conversion already works at the final size. The frame is labelled with the destination's colour
// space from its creation, although its pixels stay in the source's until CSC::ConvertFrame has
// run.
int ConvertedCopy(const Frame& source, const PixelView& from, const Frame& destination, int width, int height,
                  zel::FieldType fieldType, zel::RenderQuality quality, const zel::ColorManagementSettings& settings,
                  Frame& converted) {
    const zel::PixelFormat sourceFormat = source->GetPixelType();
    const zel::ColorSpace destinationColorSpace = destination->GetColorSpace();
    Frame frame;
    // The renderer writes every pixel, or the frame is not used.
    if (VF::CreateVideoFrameForOverwrite(frame, sourceFormat, width, height, destination->GetPixelAspectRatio(),
                                         destinationColorSpace) != 0)
        return kResultRendererFailed;
    const FrameMemory memory = RequiredMemoryOf(frame);
    // Reusing from.format keeps the caller's choice of alpha handling the same on both sides of
    // the scaling.
    const PixelView scaled{memory.base, memory.rowBytes, width, height, from.format, fieldType};
    if (const int rendered = ScaleConvert(from, scaled, quality)) return RendererResult(rendered);
    const int result = CSC::ConvertFrame(frame, source->GetColorSpace(), sourceFormat, destinationColorSpace,
                                         destination->GetPixelType(), settings);
    // On any other result the caller's frame reference stays as it was.
    if (result == 0) converted = frame;
    return result;
}

}  // namespace VideoFrameManipulators
}  // namespace VF
