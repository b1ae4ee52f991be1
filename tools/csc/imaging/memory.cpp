// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/memory.h"

#include <cstdint>

#include "framelibrary.h"

// Tests for memory by trying: a frame of that size is created and let go on return. Any other
// failure counts as fitting, so memory is blamed only for its own.
bool FrameFits(zel::PixelFormat format, int width, int height) {
    zel::InterfaceRef<zel::IVideoFrame> probe;
    return VF::CreateVideoFrame(probe, format, width, height, zel::PixelAspectRatio(), zel::ColorSpace(), false,
                                false) != VF::kFrameErrorOutOfMemory;
}

std::string OutOfMemory(const std::string& what, zel::PixelFormat format, int width, int height) {
    // At 16 bytes a pixel, 8192 x 8192 gives 1073741824 bytes, shown as 1024 MiB.
    const std::int64_t bytes = zel::UncompressedPixelFormatRowBytes(format, width) * std::int64_t(height);
    return what + ": out of memory for " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels (a frame of " + std::to_string(bytes >> 20) +
           " MiB did not fit); --max-pixels or a smaller image keeps within it";
}
