// SPDX-License-Identifier: BSD-3-Clause
#include "rows/WorkingFrames.h"

#include "ResultCodes.h"
#include "framelibrary.h"
#include "renderer.h"

namespace CSC {
namespace workingframes {

// Chooses the float layout a conversion works in and has the renderer bring samples into and out
// of it. ModelWorkingFrame, ModelResultFrame and BgraResultFrame make plans from pixel formats
// alone, without touching a frame. OpenWorkingFrame and CloseIntoResult then carry those plans
// out, and where a new frame is needed both go through ConvertIntoNewFrame, which creates it and
// calls the renderer. No state is kept here, so the caller carries the working frame and its
// memory from the opening to the closing call.
int LayoutCode(zel::PixelFormat format) {
    if (!(format.properties & zel::pixelprops::kYUV)) return kIRFormat_BGRA_32f;
    return (format.properties & zel::pixelprops::kMatrixMask) != 0 ? kIRFormat_VUYA_32f_709 : kIRFormat_VUYA_32f;
}

bool IsWorkingFloatFormat(zel::PixelFormat format) {
    return format == zel::kPixelFormat_BGRA_4444_32f || format == zel::kPixelFormat_VUYA_4444_32f ||
           format == zel::kPixelFormat_VUYA_4444_32f_709;
}

zel::PixelFormat WorkingFormatFor(zel::PixelFormat destinationFormat) {
    if (zel::pixelprops::Depth(destinationFormat.properties) == zel::pixelprops::kDepth32f &&
        zel::pixelprops::Interleave(destinationFormat.properties) == 0)
        return destinationFormat;
    return zel::kPixelFormat_BGRA_4444_32f;
}

FrameShape ShapeOf(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    const zel::Rect bounds = frame->GetBounds();
    return {bounds.width, bounds.height, frame->GetPixelAspectRatio()};
}

bool MemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, const FrameShape& shape,
              FrameMemory& memory) {
    // MemoryOf2D fills memory, so it has to run before the base address and the row fit are
    // tested; memory is for use only when this returns true.
    return VF::MemoryOf2D(frame, memory) && memory.base && VF::RowsFit(format, shape.width, shape.height, memory);
}

bool MemoryWithout2DOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format,
                       const FrameShape& shape, FrameMemory& memory) {
    return VF::MemoryOf(frame, memory) && memory.base && VF::RowsFit(format, shape.width, shape.height, memory);
}

int ConvertIntoNewFrame(const FrameMemory& source, int sourceLayout, zel::PixelFormat format, int targetLayout,
                        const FrameShape& shape, const zel::ColorSpace& colorSpace,
                        zel::InterfaceRef<zel::IVideoFrame>& created, FrameMemory& memory) {
    // Held locally, so a failure below drops the new frame and leaves created as it was.
    zel::InterfaceRef<zel::IVideoFrame> frame;
    // The renderer writes every pixel, or the frame is not used.
    const int result =
        VF::CreateVideoFrameForOverwrite(frame, format, shape.width, shape.height, shape.aspect, colorSpace);
    if (result != 0) return result;
    FrameMemory target;
    if (!MemoryOf(frame, format, shape, target)) return kResultFailure;
    if (IR_Convert(source.base, source.rowBytes, sourceLayout, target.base, target.rowBytes, targetLayout, shape.width,
                   shape.height, kIRConvertFlags) != 0)
        return kResultFailure;
    // Both outputs are written only after the conversion. OpenWorkingFrame passes one object as
    // source and memory, and in CloseIntoResult the result may hold the frame being read, so an
    // earlier assignment could spoil the source.
    created = frame;
    memory = target;
    return 0;
}

WorkingFramePlan ModelWorkingFrame(zel::PixelFormat source, zel::PixelFormat destination) {
    if (IsWorkingFloatFormat(source)) return {true, source, 0, 0};
    // The frame takes its format from the destination but its samples keep the source's layout. A
    // YUV source that is not float, going to float B G R A, gives a B G R A frame holding V U Y A
    // samples, so channel order must be taken from the layout, not from the frame's format.
    return {false, WorkingFormatFor(destination), IR_ZELPixelFormatToIRPixelFormat(source), LayoutCode(source)};
}

int OpenWorkingFrame(const WorkingFramePlan& plan, const zel::InterfaceRef<zel::IVideoFrame>& frame,
                     const FrameShape& shape, const zel::ColorSpace& colorSpace,
                     zel::InterfaceRef<zel::IVideoFrame>& working, FrameMemory& memory) {
    // Set before the test, so in place the caller's frame is handed on and memory stays as given;
    // if the conversion fails, working still refers to that frame.
    working = frame;
    if (plan.inPlace) return 0;
    return ConvertIntoNewFrame(memory, plan.fromRenderer, plan.format, plan.layout, shape, colorSpace, working, memory);
}

ResultFramePlan ModelResultFrame(zel::PixelFormat working, zel::PixelFormat destination) {
    if (working == destination &&
        (destination == zel::kPixelFormat_BGRA_4444_32f || destination == zel::kPixelFormat_VUYA_4444_32f))
        return {true, destination, 0, 0};
    // The samples are read in the destination's layout, whereas ModelWorkingFrame opens them in
    // the source's, so the conversion must have changed them over in between.
    return {false, destination, LayoutCode(destination), IR_ZELPixelFormatToIRPixelFormat(destination)};
}

ResultFramePlan BgraResultFrame(zel::PixelFormat working, zel::PixelFormat destination) {
    if (working == destination && destination == zel::kPixelFormat_BGRA_4444_32f) return {true, destination, 0, 0};
    return {false, destination, kIRFormat_BGRA_32f, IR_ZELPixelFormatToIRPixelFormat(destination)};
}

int CloseIntoResult(const ResultFramePlan& plan, const FrameMemory& working, const FrameShape& shape,
                    const zel::ColorSpace& destinationColorSpace, zel::InterfaceRef<zel::IVideoFrame>& result) {
    if (plan.workingIsResult) return 0;
    // Filled because ConvertIntoNewFrame hands back the new frame's memory; nothing here reads it.
    FrameMemory output;
    return ConvertIntoNewFrame(working, plan.layout, plan.format, plan.toRenderer, shape, destinationColorSpace, result,
                               output);
}

}  // namespace workingframes
}  // namespace CSC
