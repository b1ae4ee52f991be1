// SPDX-License-Identifier: BSD-3-Clause
// Reading decoded frames in picture terms, for the codec's tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "VF/PNG.h"
#include "support/png_test_files.h"

namespace pngtest {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using BGRA = std::array<std::uint8_t, 4>;

inline Frame Decode(const Bytes& png) { return VF::DecompressPNG(ToMemory(png)); }

// Pixel (x, y), y counted from the top of the picture. Frames are stored bottom-up.
inline BGRA PixelAt(const Frame& frame, int x, int y) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const int line = frame->GetBounds().height - 1 - y;
    const auto* p = static_cast<const std::uint8_t*>(memory->GetBaseAddress()) +
                    std::ptrdiff_t(line) * pixels2D->GetRowBytes() + std::ptrdiff_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel, top row first.
inline std::vector<BGRA> Pixels(const Frame& frame) {
    std::vector<BGRA> pixels;
    const zel::Rect bounds = frame->GetBounds();
    for (int y = 0; y < bounds.height; ++y) {
        for (int x = 0; x < bounds.width; ++x) pixels.push_back(PixelAt(frame, x, y));
    }
    return pixels;
}

}  // namespace pngtest
