// SPDX-License-Identifier: BSD-3-Clause
// Pixels as the frame operations hand them to the renderer, and the renderer's results as they
// report them.
#pragma once

#include "VF/VideoFrameManipulators.h"
#include "frames/FrameMemory.h"

namespace VF {
namespace VideoFrameManipulators {

// Pixels as one side of a renderer copy sees them.
struct PixelView {
    void* address = nullptr;
    int rowBytes = 0;
    int width = 0;
    int height = 0;
    int format = 0;  // renderer format
    zel::FieldType fieldType = zel::kFieldType_Progressive;
};

// IR_ScaleConvert from one view into the other: the renderer's own result.
int ScaleConvert(const PixelView& from, const PixelView& to, zel::RenderQuality quality);

// A renderer result as a frame operation reports it: 0, kResultRendererUnsupported for the
// renderer's -16, kResultRendererFailed for anything else.
int RendererResult(int rendererResult);

// The renderer's format code for the frame's pixel format (0 when it has none).
int RendererFormatOf(const Frame& frame);

}  // namespace VideoFrameManipulators
}  // namespace VF
