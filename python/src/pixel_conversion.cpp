// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_conversion.h"

#include "color_space_value.h"
#include "failure.h"

namespace csc_python {

// Both ends are given kWorkingFormat, so a conversion changes only the colour space and Convert
// can insist on the same format coming back. from_ and to_ are kept for Fail's message.
PixelConversion::PixelConversion(const zel::ColorSpace& from, const zel::ColorSpace& to,
                                 const zel::ColorManagementSettings& settings, const CSC::ConversionOptions& options)
    : from_(from), to_(to), prepared_(from, kWorkingFormat, to, kWorkingFormat, settings, options) {}

Frame PixelConversion::BandFrame(int width, int height) {
    // A whole band and the shorter last one.
    constexpr std::size_t kKept = 2;
    // Kept per thread, so no locking is needed. The frame returned is the kept one itself, still
    // holding the pixels of its last use.
    thread_local Frame kept[kKept];
    thread_local std::size_t next = 0;
    for (const Frame& frame : kept) {
        if (frame.empty()) continue;
        const zel::Rect bounds = frame->GetBounds();
        if (bounds.width == width && bounds.height == height) return frame;
    }
    Frame& slot = kept[next];
    // Slots are replaced in turn: a third size evicts the older of the two frames.
    next = (next + 1) % kKept;
    slot = NewWorkingFrame(width, height, zel::ColorSpace());
    return slot;
}

int PixelConversion::Convert(Frame& frame) const {
    const zel::Rect bounds = frame->GetBounds();
    // Converted through a second reference, so that on any failure the caller's frame still refers
    // to the object it came with.
    Frame converted = frame;
    const int result = prepared_.Convert(converted);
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
