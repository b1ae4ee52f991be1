// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_frames.h"

#include "failure.h"

namespace csc_python {

namespace {

bool Pixels(const Frame& frame, FramePixels& pixels) {
    if (frame.empty()) return false;
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto rows = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || rows.empty() || !memory->GetBaseAddress()) return false;
    pixels = {static_cast<float*>(memory->GetBaseAddress()), rows->GetRowBytes()};
    return true;
}

}  // namespace

Frame FrameOfArray(const PixelArray& array, const zel::ColorSpace& colorSpace) {
    Frame frame;
    const int created = VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, array.width, array.height,
                                             zel::PixelAspectRatio(1, 1), colorSpace, false, false);
    FramePixels pixels{};
    if (created != 0 || !Pixels(frame, pixels))
        throw Failure(FailureKind::kConversionError,
                      "cannot make a frame of " + std::to_string(array.width) + " x " + std::to_string(array.height) +
                          " pixels: " + Explained(created != 0 ? created : CSC::kResultFailure),
                      created != 0 ? created : CSC::kResultFailure);
    const RowCodec codec(array);
    auto* base = reinterpret_cast<char*>(pixels.base);
    for (int y = 0; y < array.height; ++y)
        codec.Load(y, reinterpret_cast<float*>(base + std::ptrdiff_t(array.height - 1 - y) * pixels.rowBytes));
    return frame;
}

FramePixels PixelsOf(const Frame& frame) {
    FramePixels pixels{};
    if (!Pixels(frame, pixels))
        throw Failure(FailureKind::kConversionError, "a frame without pixels", CSC::kResultFailure);
    return pixels;
}

}  // namespace csc_python
