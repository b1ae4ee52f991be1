// SPDX-License-Identifier: BSD-3-Clause
// The copy of pixels into another colour space that the frame and rectangle copies share.
#pragma once

#include "VideoFrameManipulators/RendererViews.h"

namespace VF {
namespace VideoFrameManipulators {

// The renderer scales the source's pixels (from, in the source's format) into a new frame of the
// source's format, width x height, with the destination's pixel aspect ratio and colour space and
// the given field type; CSC::ConvertFrame then converts it from the source's colour space and
// format into the destination's. On 0 converted refers to the result. Otherwise returns
// kResultRendererFailed when the frame cannot be made, the renderer's failure as
// RendererResult gives it, or the conversion's result.
int ConvertedCopy(const Frame& source, const PixelView& from, const Frame& destination, int width, int height,
                  zel::FieldType fieldType, zel::RenderQuality quality, const zel::ColorManagementSettings& settings,
                  Frame& converted);

}  // namespace VideoFrameManipulators
}  // namespace VF
