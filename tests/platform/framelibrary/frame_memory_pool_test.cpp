// SPDX-License-Identifier: BSD-3-Clause
// The pool of large frames' pixel memory: a frame made from memory an earlier frame left never
// shows that frame's bytes where its creator does not write, and the pool keeps to its limit.
#include <gtest/gtest.h>

#include <cstring>

#include "framelibrary.h"

namespace {

using namespace zel;
using Frame = InterfaceRef<IVideoFrame>;

const ColorSpace kRec709 = ColorSpace::Model("BT.709");

// An odd width gives rows padding: 601 pixels of 4 bytes are 2404 bytes in rows of 2416 (of 2
// bytes, 1204 in 1216), and 1000 of them are above the size the pool keeps.
constexpr int kWidth = 601;
constexpr int kHeight = 1000;

struct Memory {
    std::uint8_t* base;
    std::uint64_t size;
    int rowBytes;
};

Memory MemoryOf(const Frame& frame) {
    return {static_cast<std::uint8_t*>(frame.Query<IVideoFrameMemoryAccess>()->GetBaseAddress()),
            frame.Query<IVideoFrameMemoryAccess>()->GetDataSize(),
            frame.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes()};
}

// A frame of the pool's size whose every byte, padding too, is 0xAB, released again: its memory is
// the pool's most recent block of that size.
void LeaveDirtyBlock(PixelFormat format) {
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, format, kWidth, kHeight, PixelAspectRatio(), kRec709, false, false), 0);
    const Memory memory = MemoryOf(frame);
    ASSERT_GE(memory.size, VF::kPooledFrameBytes);
    std::memset(memory.base, 0xAB, memory.size);
}

class FrameMemoryPool : public ::testing::Test {
protected:
    void SetUp() override { previousLimit_ = VF::SetFrameMemoryPoolLimit(std::uint64_t(64) << 20); }
    void TearDown() override { VF::SetFrameMemoryPoolLimit(previousLimit_); }

private:
    std::uint64_t previousLimit_ = 0;
};

TEST_F(FrameMemoryPool, AFrameFromKeptMemoryIsZeroFilled) {
    LeaveDirtyBlock(kPixelFormat_BGRA_4444_8u);
    const std::uint64_t kept = VF::GetPooledFrameMemoryBytes();
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, kWidth, kHeight, PixelAspectRatio(), kRec709,
                                   false, false),
              0);
    const Memory memory = MemoryOf(frame);
    EXPECT_LT(VF::GetPooledFrameMemoryBytes(), kept) << "the kept block was not reused";
    std::uint64_t nonZero = 0;
    for (std::uint64_t i = 0; i < memory.size; ++i) nonZero += memory.base[i] != 0;
    EXPECT_EQ(nonZero, 0u);
}

TEST_F(FrameMemoryPool, AFrameForOverwriteHasItsRowPaddingCleared) {
    const PixelFormat formats[] = {kPixelFormat_BGRA_4444_8u, kPixelFormat_UYVY_422_8u};
    for (const PixelFormat format : formats) {
        SCOPED_TRACE(format.code);
        LeaveDirtyBlock(format);
        Frame frame;
        ASSERT_EQ(VF::CreateVideoFrameForOverwrite(frame, format, kWidth, kHeight, PixelAspectRatio(10, 11), kRec709),
                  0);
        EXPECT_EQ(frame->GetBounds(), Rect(0, 0, kWidth, kHeight));
        EXPECT_EQ(frame->GetPixelAspectRatio(), PixelAspectRatio(10, 11));
        const Memory memory = MemoryOf(frame);
        const std::int64_t lineBytes = UncompressedPixelFormatRowBytes(format, kWidth);
        ASSERT_GT(memory.rowBytes, lineBytes);
        std::uint64_t nonZero = 0;
        for (int line = 0; line < kHeight; ++line)
            for (std::int64_t i = lineBytes; i < memory.rowBytes; ++i)
                nonZero += memory.base[std::int64_t(line) * memory.rowBytes + i] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
}

TEST_F(FrameMemoryPool, KeepsWithinItsLimitAndFreesOnRequest) {
    VF::ReleasePooledFrameMemory();
    EXPECT_EQ(VF::GetPooledFrameMemoryBytes(), 0u);
    {
        // Each frame holds 16 MB; the limit of 64 MB keeps the newest four of six.
        Frame frames[6];
        for (Frame& frame : frames)
            ASSERT_EQ(VF::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_32f, 1000, 1000, PixelAspectRatio(), kRec709,
                                           false, false),
                      0);
    }
    EXPECT_EQ(VF::GetPooledFrameMemoryBytes(), 4 * std::uint64_t(16000000));
    EXPECT_EQ(VF::SetFrameMemoryPoolLimit(std::uint64_t(40) << 20), std::uint64_t(64) << 20);
    EXPECT_EQ(VF::GetPooledFrameMemoryBytes(), 2 * std::uint64_t(16000000));
    VF::ReleasePooledFrameMemory();
    EXPECT_EQ(VF::GetPooledFrameMemoryBytes(), 0u);
    EXPECT_EQ(VF::GetFrameMemoryPoolLimit(), std::uint64_t(40) << 20);

    // Frames below the pool's size and with the limit at 0 are freed at once.
    VF::SetFrameMemoryPoolLimit(0);
    { LeaveDirtyBlock(kPixelFormat_BGRA_4444_8u); }
    Frame small;
    ASSERT_EQ(VF::CreateVideoFrame(small, kPixelFormat_BGRA_4444_8u, 16, 16, PixelAspectRatio(), kRec709, false, false),
              0);
    small = Frame();
    EXPECT_EQ(VF::GetPooledFrameMemoryBytes(), 0u);
}

}  // namespace
