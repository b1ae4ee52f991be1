// SPDX-License-Identifier: BSD-3-Clause
// Frame memory: the accessors' answers as one value, lines inside the memory by byte counts worked
// out by hand, and a frame without the 2-D accessor as one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "VideoFrameManipulators/frame_test_support.h"
#include "frames/FrameMemory.h"

namespace VF {
namespace {

using frame_test::Frame;
using frame_test::MakeFrame;
using frame_test::Rec709;

// Sets the two sizes and leaves base alone. The tests that use it ask only about byte counts and
// never touch a pixel.
FrameMemory Memory(int rowBytes, std::uint64_t dataSize) {
    FrameMemory memory;
    memory.rowBytes = rowBytes;
    memory.dataSize = dataSize;
    return memory;
}

TEST(FrameMemoryTest, HoldsLinesByTheirLastByte) {
    struct Case {
        std::string name;
        int rowBytes;
        std::uint64_t dataSize;
        std::int64_t lineBytes;
        int lines;
        bool holds;
    };
    // Three lines of 64 bytes 80 apart end at byte 2 * 80 + 64 = 224.
    const Case cases[] = {
        {"last byte inside", 80, 224, 64, 3, true},
        {"one byte short", 80, 223, 64, 3, false},
        {"rows shorter than a line", 48, 4096, 64, 3, false},
        {"one line needs no row bytes", 0, 64, 64, 1, true},
        {"one line longer than the memory", 0, 63, 64, 1, false},
        {"no lines", 80, 0, 64, 0, true},
        {"lines of no bytes", 80, 0, 0, 3, true},
        {"2^31 - 1 row bytes, 2^31 - 1 lines", 0x7FFFFFFF, ~std::uint64_t(0), 64, 0x7FFFFFFF, true},
    };
    // For several lines the rule is (lines - 1) * rowBytes + lineBytes <= dataSize, with rows at
    // least as long as a line: rows of 48 bytes fail although 2 * 48 + 64 = 160 would fit in 4096.
    // No lines, or lines of no bytes, fit in any memory. The last case needs a product near 2^62,
    // which 32-bit arithmetic could not hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Memory(c.rowBytes, c.dataSize).Holds(c.lineBytes, c.lines), c.holds);
    }
}

TEST(FrameMemoryTest, RowsFitNeedsSizableFormatsAndWholeLines) {
    struct Case {
        std::string name;
        zel::PixelFormat format;
        int width, height, rowBytes;
        std::uint64_t dataSize;
        bool fits;
    };
    // 10 float B G R A pixels are 160 bytes; 'v210' rows are 128 bytes for up to 48 pixels.
    const Case cases[] = {
        {"float rows", zel::kPixelFormat_BGRA_4444_32f, 10, 4, 160, 640, true},
        {"last row cut", zel::kPixelFormat_BGRA_4444_32f, 10, 4, 160, 639, false},
        {"one row shorter than its pixels", zel::kPixelFormat_BGRA_4444_32f, 10, 1, 80, 4096, false},
        {"v210", zel::kPixelFormat_V210_422_10u, 10, 2, 128, 256, true},
        {"DV has no row size", zel::kPixelFormat_NTSCDV25, 10, 2, 4096, 1u << 20, false},
        {"empty frame", zel::kPixelFormat_NTSCDV25, 0, 2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four rows of 160 bytes need 640, so 639 cuts the last. A single row must still have
        // rowBytes for its pixels, which is stricter than Holds, where one line may have 0. A
        // frame of width 0 fits before its format is asked for a row size, so even the DV format
        // passes there.
        EXPECT_EQ(RowsFit(c.format, c.width, c.height, Memory(c.rowBytes, c.dataSize)), c.fits);
    }
}

TEST(FrameMemoryTest, MemoryOfTakesBothAccessors) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 5, 3);
    const auto access = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    // Where a frame has both accessors the two functions must give the same answer, so one body
    // checks them through a function pointer.
    for (bool (*memoryOf)(const Frame&, FrameMemory&) : {&MemoryOf, &MemoryOf2D}) {
        FrameMemory memory;
        ASSERT_TRUE(memoryOf(frame, memory));
        EXPECT_EQ(memory.base, access->GetBaseAddress());
        EXPECT_EQ(memory.rowBytes, access2D->GetRowBytes());
        EXPECT_EQ(memory.dataSize, access->GetDataSize());
        EXPECT_EQ(memory.Line(2), static_cast<std::uint8_t*>(access->GetBaseAddress()) + 2 * access2D->GetRowBytes());
        EXPECT_TRUE(HoldsFrame(frame, memory));
    }
}

TEST(FrameMemoryTest, WithoutThe2DAccessorTheMemoryIsOneLine) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 5, 3, Rec709(), frame_test::Without2DAccess());
    FrameMemory memory;
    // The strict variant refuses a frame whose row size it cannot learn, while MemoryOf falls back
    // to a single line.
    EXPECT_FALSE(MemoryOf2D(frame, memory));
    ASSERT_TRUE(MemoryOf(frame, memory));
    const std::uint64_t dataSize = frame.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize();
    EXPECT_EQ(memory.dataSize, dataSize);
    // With rowBytes equal to the whole size, a second line would begin just past the end. That
    // makes Holds(20, 1) true for one row of 5 pixels at 4 bytes, and Holds(20, 2) false.
    EXPECT_EQ(std::uint64_t(memory.rowBytes), dataSize);
    EXPECT_TRUE(memory.Holds(20, 1));
    EXPECT_FALSE(memory.Holds(20, 2));
    // The frame has three rows, so one long line does not count as holding it, even though the
    // bytes are there.
    EXPECT_FALSE(HoldsFrame(frame, memory));
}

TEST(FrameMemoryTest, WithoutAMemoryAccessorThereIsNoMemory) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 5, 3, Rec709(), frame_test::WithoutMemoryAccess());
    FrameMemory memory;
    EXPECT_FALSE(MemoryOf(frame, memory));
    EXPECT_FALSE(MemoryOf2D(frame, memory));
    // The two functions above report a missing accessor by returning false. This one returns the
    // memory itself and has to throw.
    EXPECT_THROW(RequiredMemoryOf(frame), zel::NullPtrException);
}

}  // namespace
}  // namespace VF
