// SPDX-License-Identifier: BSD-3-Clause
// What the tool says when memory runs out: whether a frame of an image's size can be had, and the
// message that names the size.
#pragma once

#include <string>

#include "mediaframework.h"

// The frame the converters and the measurements work in: float B G R A, 16 bytes a pixel.
constexpr zel::PixelFormat kWorkingFormat = zel::kPixelFormat_BGRA_4444_32f;

// True when a frame of format and width x height pixels can be made now. Asked after a step
// failed, to tell memory running out from other failures.
bool FrameFits(zel::PixelFormat format, int width, int height);

// "what: out of memory for W x H pixels (a frame of N MiB did not fit); --max-pixels or a smaller
// image keeps within it".
std::string OutOfMemory(const std::string& what, zel::PixelFormat format, int width, int height);
