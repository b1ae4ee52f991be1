// SPDX-License-Identifier: BSD-3-Clause
// The frames the converters work in: the float layouts the renderer converts samples into, the
// memory of a frame as a converter reads it, and new frames filled by the renderer.
// What goes into and out of a conversion's working frame is decided when a converter is built
// (WorkingFramePlan, ResultFramePlan); a conversion only opens and closes frames by those plans.
#pragma once

#include "frames/FrameMemory.h"
#include "mediaframework.h"

namespace CSC {
namespace workingframes {

// The float layout of a format's samples: B G R A, or V U Y A with the BT.601 or (matrix variant
// bits set) BT.709 matrix.
int LayoutCode(zel::PixelFormat format);

// The three float formats converted in place, without a working copy.
bool IsWorkingFloatFormat(zel::PixelFormat format);

// The working format of a frame that is not already float: the destination's own format where it
// is an interleaved float format, else float B G R A.
zel::PixelFormat WorkingFormatFor(zel::PixelFormat destinationFormat);

using VF::FrameMemory;

// What a conversion needs of a frame besides its memory.
struct FrameShape {
    int width = 0;
    int height = 0;
    zel::PixelAspectRatio aspect;
};
FrameShape ShapeOf(const zel::InterfaceRef<zel::IVideoFrame>& frame);

// A frame's memory (VF::MemoryOf2D) when its base address is set and rows of format fit it
// (VF::RowsFit). False when either memory interface is missing, the base address is null, or rows
// of format would not lie inside the frame's memory.
bool MemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, const FrameShape& shape,
              FrameMemory& memory);
// The same for frames that may lack the 2-D accessor (VF::MemoryOf: then the memory is one line).
bool MemoryWithout2DOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format,
                       const FrameShape& shape, FrameMemory& memory);

// Creates a frame of format and the shape (colour space as given) and has the renderer convert the
// pixels at source, in sourceLayout, into it as targetLayout. Returns 0, the frame library's code
// when the frame cannot be made, or 0x80000000 when the renderer fails.
int ConvertIntoNewFrame(const FrameMemory& source, int sourceLayout, zel::PixelFormat format, int targetLayout,
                        const FrameShape& shape, const zel::ColorSpace& colorSpace,
                        zel::InterfaceRef<zel::IVideoFrame>& created, FrameMemory& memory);

// Where a conversion's float samples come from: the caller's frame itself, or a new frame of
// format that the renderer fills from the frame's samples (as fromRenderer) in layout.
struct WorkingFramePlan {
    bool inPlace = true;
    zel::PixelFormat format;
    int fromRenderer = 0;
    int layout = 0;
};
// The model-side rule: in place for the three float formats, else a frame of
// WorkingFormatFor(destination) holding the source's samples in the source's float layout.
WorkingFramePlan ModelWorkingFrame(zel::PixelFormat source, zel::PixelFormat destination);

// The working frame for a conversion of frame (whose memory is given): frame itself or a new one.
// Returns as ConvertIntoNewFrame; memory is the working frame's on return.
int OpenWorkingFrame(const WorkingFramePlan& plan, const zel::InterfaceRef<zel::IVideoFrame>& frame,
                     const FrameShape& shape, const zel::ColorSpace& colorSpace,
                     zel::InterfaceRef<zel::IVideoFrame>& working, FrameMemory& memory);

// How the result is handed back: the working frame itself, or a new frame of format that the
// renderer fills from the working samples in layout (as toRenderer).
struct ResultFramePlan {
    bool workingIsResult = true;
    zel::PixelFormat format;
    int layout = 0;
    int toRenderer = 0;
};
// The model-side rule: the working frame when it already is float B G R A or V U Y A of the
// destination format, else a new frame of the destination format from the destination's layout.
ResultFramePlan ModelResultFrame(zel::PixelFormat working, zel::PixelFormat destination);
// For float B G R A working samples whatever the destination: the working frame when it is a
// B G R A float frame of the destination format, else a new frame converted from B G R A.
ResultFramePlan BgraResultFrame(zel::PixelFormat working, zel::PixelFormat destination);

// result is the working frame on entry and the result frame on return (unchanged on failure).
// Returns as ConvertIntoNewFrame.
int CloseIntoResult(const ResultFramePlan& plan, const FrameMemory& working, const FrameShape& shape,
                    const zel::ColorSpace& destinationColorSpace, zel::InterfaceRef<zel::IVideoFrame>& result);

}  // namespace workingframes
}  // namespace CSC
