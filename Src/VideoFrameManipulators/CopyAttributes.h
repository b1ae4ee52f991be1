// SPDX-License-Identifier: BSD-3-Clause
// How a frame's attributes travel with a copy: field type, renderer alpha handling, name and
// optional rectangle, and when two frames are alike enough to convert straight into each other.
#pragma once

#include "VF/VideoFrameManipulators.h"

namespace VF {
namespace VideoFrameManipulators {

// The debug switch that marks copied frames' names, and the mark.
constexpr const char* kMarkCopiedFramesSwitch = "VF.MarkCopiedFrames";
constexpr const char* kCopiedNameSuffix = " (Copied)";

// What every copy gives the destination before its pixels: a field type (fieldType, -1 for the
// source's, unless the destination keeps its own or a reduction drops fields), the source's alpha
// type and extended attributes.
void TakeAttributes(const Frame& source, const Frame& destination, zel::RenderQuality quality,
                    zel::FieldType fieldType);

// The renderer format of the frame's pixel format with the alpha handling its alpha says:
// straight-alpha formats become premultiplied for alpha type 2, stay straight for alpha type 1,
// and ignore alpha otherwise (or when the frame has no alpha).
int AlphaAdjustedRendererFormat(const Frame& frame);

// The source's name onto the destination (marked when the switch is "true"); an unnamed source
// leaves the destination's name alone.
void CopyName(const Frame& source, const Frame& destination);

// The source's optional rectangle onto a destination of equal bounds.
void CopyOptionalRect(const Frame& source, const Frame& destination);

// Equal pixel formats, sizes, pixel aspect ratios, field types and colour spaces.
bool FramesMatch(const Frame& a, const Frame& b);

}  // namespace VideoFrameManipulators
}  // namespace VF
