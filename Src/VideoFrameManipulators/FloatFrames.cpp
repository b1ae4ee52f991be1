// SPDX-License-Identifier: BSD-3-Clause
#include "VideoFrameManipulators/FloatFrames.h"

#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"

namespace VF {

zel::InterfaceRef<zel::IVideoFrame> FloatFrameOf(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    if (frame->GetPixelType() == zel::kPixelFormat_BGRA_4444_32f &&
        !frame.Query<zel::IVideoFrameMemoryAccess>().empty() &&
        !frame.Query<zel::IVideoFrame2DPixelMemoryAccess>().empty()) {
        // The caller's own frame comes back here, not a copy, so writing to the result changes the
        // input. A float frame that lacks either accessor goes on to be copied.
        return frame;
    }
    const zel::Rect bounds = frame->GetBounds();
    zel::InterfaceRef<zel::IVideoFrame> floats;
    // A negative code and an empty reference both count as failure, so floats can be dereferenced
    // below.
    if (CreateVideoFrame(floats, zel::kPixelFormat_BGRA_4444_32f, bounds.width, bounds.height,
                         frame->GetPixelAspectRatio(), frame->GetColorSpace(), false, false) < 0 ||
        floats.empty()) {
        return {};
    }
    floats->SetFieldType(zel::kFieldType_Progressive);
    if (VideoFrameManipulators::CopyFrame(frame, floats, zel::kRenderQuality_High, zel::ColorManagementSettings()) < 0)
        return {};
    // A copy that reports success must still have the float format and the source's size, so
    // callers can index the result with the source's dimensions.
    const zel::Rect copied = floats->GetBounds();
    if (floats->GetPixelType() != zel::kPixelFormat_BGRA_4444_32f || copied.width != bounds.width ||
        copied.height != bounds.height) {
        return {};
    }
    return floats;
}

}  // namespace VF
