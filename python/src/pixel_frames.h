// SPDX-License-Identifier: BSD-3-Clause
// Pixel arrays as frames of the frame library, for the calls that take frames.
#pragma once

#include "CSC/CSC.h"
#include "pixel_arrays.h"

namespace csc_python {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// A new float B G R A frame of the array's pixels in the colour space given. Frames hold the bottom
// picture row at memory line 0, so array row y goes to line height - 1 - y. Throws a
// ConversionError failure when the frame cannot be made.
Frame FrameOfArray(const PixelArray& array, const zel::ColorSpace& colorSpace);

// The float B G R A pixels of a frame FrameOfArray made: memory line 0 and the bytes a line.
struct FramePixels {
    float* base;
    int rowBytes;
};
FramePixels PixelsOf(const Frame& frame);

}  // namespace csc_python
