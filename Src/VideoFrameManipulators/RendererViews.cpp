// SPDX-License-Identifier: BSD-3-Clause
#include "VideoFrameManipulators/RendererViews.h"

#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

// The views reach the renderer as given, so the caller must first establish that both sides' lines
// lie inside their memory.
int ScaleConvert(const PixelView& from, const PixelView& to, zel::RenderQuality quality) {
    return IR_ScaleConvert(from.address, from.rowBytes, from.width, from.height, from.format, from.fieldType,
                           to.address, to.rowBytes, to.width, to.height, to.format, to.fieldType, quality);
}

int RendererResult(int rendererResult) {
    // Only zero is success: a positive renderer result also becomes kResultRendererFailed, so pass
    // raw codes here, not ones already mapped.
    if (rendererResult == 0) return 0;
    return rendererResult == kIRErrorUnsupportedFormat ? kResultRendererUnsupported : kResultRendererFailed;
}

int RendererFormatOf(const Frame& frame) { return IR_ZELPixelFormatToIRPixelFormat(frame->GetPixelType()); }

}  // namespace VideoFrameManipulators
}  // namespace VF
