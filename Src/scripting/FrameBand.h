// SPDX-License-Identifier: BSD-3-Clause
// A band of a frame's rows as a frame of its own, on the frame's memory: what a measurement in row
// bands copies one band at a time, so that no copy of the whole frame is ever made.
#pragma once

#include "VF/VideoFrameManipulators.h"

namespace CSC {
namespace Scripting {

// Picture rows [top, top + rows) of the frame (row 0 the top row of the picture), of its format,
// width, colour space and attributes, reading the frame's own pixels (the view holds the frame).
// Empty when the frame has no 2-D pixel access or its rows do not lie inside its memory. The view
// is read-only and never duplicates.
VF::VideoFrameManipulators::Frame FrameBand(const VF::VideoFrameManipulators::Frame& frame, int top, int rows);

}  // namespace Scripting
}  // namespace CSC
