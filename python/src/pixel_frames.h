// SPDX-License-Identifier: BSD-3-Clause
// Pixel arrays as frames of the frame library, for the calls that take frames. Frames hold the
// bottom picture row at memory line 0.
#pragma once

#include <cstddef>

#include "CSC/CSC.h"
#include "pixel_arrays.h"

namespace csc_python {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

constexpr zel::PixelFormat kWorkingFormat = zel::kPixelFormat_BGRA_4444_32f;

// A new float B G R A frame in a colour space, its pixels to be written. Throws a ConversionError
// failure when it cannot be made.
Frame NewWorkingFrame(int width, int height, const zel::ColorSpace& colorSpace);

// The float B G R A pixels of a frame: memory line 0 and the bytes from one line to the next.
struct FramePixels {
    char* base = nullptr;
    int rowBytes = 0;
    float* Line(int line) const { return reinterpret_cast<float*>(base + std::ptrdiff_t(line) * rowBytes); }
};
// Throws a ConversionError failure for a frame without addressable pixels.
FramePixels PixelsOf(const Frame& frame);

// A new float B G R A frame of the array's pixels in the colour space given, right way up.
Frame FrameOfArray(const PixelArray& array, const zel::ColorSpace& colorSpace);

// The pixels of a frame of 8-bit B G R A or B G R X, or of float B G R A, as a new array of the
// sample type and channel count given, right way up. Throws a ConversionError failure for a frame
// of another format or without pixels.
pybind11::array ArrayOfFrame(const Frame& frame, SampleType type, int channels);

}  // namespace csc_python
