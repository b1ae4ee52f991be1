// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_conversion.h"

#include "color_space_value.h"
#include "failure.h"

namespace csc_python {

namespace {

constexpr zel::PixelFormat kWorkingFormat = zel::kPixelFormat_BGRA_4444_32f;

}  // namespace

PixelConversion::PixelConversion(const zel::ColorSpace& from, const zel::ColorSpace& to,
                                 const zel::ColorManagementSettings& settings)
    : from_(from),
      to_(to),
      settings_(settings),
      // The library refuses to convert between equivalent colour spaces; for a caller of convert
      // they are the one case with nothing to do.
      equivalent_(CSC::AreColorSpacesEquivalent(from, to, kWorkingFormat, kWorkingFormat, zel::kMatchColorSpace_All)) {}

int PixelConversion::ConvertRows(float* pixels, int width, int rows, int rowBytes) const {
    if (equivalent_) return 0;
    return CSC::ConvertFrame(pixels, pixels, width, rows, from_, kWorkingFormat, rowBytes, to_, kWorkingFormat,
                             rowBytes, settings_);
}

void PixelConversion::Fail(int result) const {
    throw Failure(FailureKind::kConversionError,
                  "cannot convert from " + DescribeColorSpace(from_) + " to " + DescribeColorSpace(to_) + ": " +
                      Explained(result),
                  result);
}

}  // namespace csc_python
