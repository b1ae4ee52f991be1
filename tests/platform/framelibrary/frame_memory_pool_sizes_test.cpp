// SPDX-License-Identifier: BSD-3-Clause
// The pool over frames of ever new sizes, as a batch of images makes them: what it keeps and what
// frames hold never exceed the most frames held at once. Its own program, so that nothing before it
// has raised that most.
#include <gtest/gtest.h>

#include "framelibrary.h"

namespace {

using namespace zel;
using Frame = InterfaceRef<IVideoFrame>;

constexpr int kHeight = 1000;

std::uint64_t FrameBytes(int width) { return std::uint64_t(width) * 4 * kHeight; }  // 8-bit BGRA, 16-byte rows

TEST(FrameMemoryPoolSizes, FramesOfNewSizesDoNotPileUp) {
    std::uint64_t largest = 0;
    for (int width = 512; width <= 4096; width += 256) {
        Frame frame;
        ASSERT_EQ(VF::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, width, kHeight, PixelAspectRatio(),
                                       ColorSpace::Model("BT.709"), false, false),
                  0);
        largest = std::max(largest, FrameBytes(width));
    }
    EXPECT_LE(VF::GetPooledFrameMemoryBytes(), largest);

    // Two frames at once, then each alone again: both stay kept, and one size found again is reused.
    {
        Frame a, b;
        for (Frame* frame : {&a, &b})
            ASSERT_EQ(VF::CreateVideoFrame(*frame, kPixelFormat_BGRA_4444_32f, 1024, kHeight, PixelAspectRatio(),
                                           ColorSpace::Model("BT.709"), false, false),
                      0);
    }
    const std::uint64_t pair = VF::GetPooledFrameMemoryBytes();
    EXPECT_EQ(pair, 2 * std::uint64_t(1024) * 16 * kHeight);
    Frame again;
    ASSERT_EQ(VF::CreateVideoFrame(again, kPixelFormat_BGRA_4444_32f, 1024, kHeight, PixelAspectRatio(),
                                   ColorSpace::Model("BT.709"), false, false),
              0);
    EXPECT_EQ(VF::GetPooledFrameMemoryBytes(), pair / 2);
}

}  // namespace
