// The frames the converters work in: the float layouts the renderer converts samples into, the
// memory of a frame, and new frames filled by the renderer.
#pragma once

#include <cstddef>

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

struct FrameMemory {
    unsigned char* base = nullptr;
    int rowBytes = 0;

    float* Row(int y) const { return reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes); }
};

// A frame's base address and 2-D row bytes. False when either memory interface is missing, the
// base address is null, or rows of format would not lie inside the frame's memory.
bool MemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, int width, int height,
              FrameMemory& memory);

// Creates a width x height frame of format (pixel aspect ratio and colour space as given) and has
// the renderer convert the pixels at source, in sourceLayout, into it as targetLayout. Returns 0,
// the frame library's code when the frame cannot be made, or 0x80000000 when the renderer fails.
int ConvertIntoNewFrame(const FrameMemory& source, int sourceLayout, zel::PixelFormat format, int targetLayout,
                        int width, int height, zel::PixelAspectRatio aspect, const zel::ColorSpace& colorSpace,
                        zel::InterfaceRef<zel::IVideoFrame>& created, FrameMemory& memory);

// The frame a model-side stage converts in place: frame itself when format is a working float
// format, else a new frame of WorkingFormatFor(destinationFormat) with frame's samples as float.
// memory is frame's on entry and working's on return. Returns as ConvertIntoNewFrame.
int WorkingFloatFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format,
                      zel::PixelFormat destinationFormat, int width, int height, zel::PixelAspectRatio aspect,
                      const zel::ColorSpace& colorSpace, zel::InterfaceRef<zel::IVideoFrame>& working,
                      zel::PixelFormat& workingFormat, FrameMemory& memory);

// The result frame of a model-side conversion whose float samples (in the destination's layout)
// stand in working: the working frame itself when it already is float B G R A or V U Y A of the
// destination format, else a new frame of the destination format. Returns as ConvertIntoNewFrame.
int ResultInDestinationFormat(const FrameMemory& working, zel::PixelFormat workingFormat,
                              zel::PixelFormat destinationFormat, int width, int height, zel::PixelAspectRatio aspect,
                              const zel::ColorSpace& destinationColorSpace,
                              zel::InterfaceRef<zel::IVideoFrame>& result);

}  // namespace workingframes
}  // namespace CSC
