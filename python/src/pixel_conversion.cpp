// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_conversion.h"

#include "color_space_value.h"
#include "failure.h"

namespace csc_python {

PixelConversion::PixelConversion(const zel::ColorSpace& from, const zel::ColorSpace& to,
                                 const zel::ColorManagementSettings& settings)
    : from_(from),
      to_(to),
      settings_(settings),
      // The library refuses to convert between equivalent colour spaces; for a caller of convert
      // they are the one case with nothing to do.
      equivalent_(CSC::AreColorSpacesEquivalent(from, to, kWorkingFormat, kWorkingFormat, zel::kMatchColorSpace_All)) {}

Frame PixelConversion::NewFrame(int width, int height) const { return NewWorkingFrame(width, height, from_); }

int PixelConversion::Convert(Frame& frame) const {
    if (equivalent_) return 0;
    const zel::Rect bounds = frame->GetBounds();
    Frame converted = frame;
    const int result = CSC::ConvertFrame(converted, from_, kWorkingFormat, to_, kWorkingFormat, settings_);
    if (result != 0) return result;
    const zel::Rect after = converted.empty() ? zel::Rect() : converted->GetBounds();
    if (converted.empty() || converted->GetPixelType() != kWorkingFormat || after.width != bounds.width ||
        after.height != bounds.height)
        return CSC::kResultFailure;
    frame = converted;
    return 0;
}

void PixelConversion::Fail(int result) const {
    throw Failure(FailureKind::kConversionError,
                  "cannot convert from " + DescribeColorSpace(from_) + " to " + DescribeColorSpace(to_) + ": " +
                      Explained(result),
                  result);
}

}  // namespace csc_python
