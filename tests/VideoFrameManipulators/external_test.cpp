// SPDX-License-Identifier: BSD-3-Clause
// External buffers: loads and stores at the frame's size and scaled, the lines a store writes, and
// buffers whose size cannot be used.
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;

// Memory line k of a float buffer of width pixels, rowBytes apart.
float* BufferLine(std::vector<std::uint8_t>& buffer, int rowBytes, int line) {
    return reinterpret_cast<float*>(buffer.data() + std::size_t(line) * std::size_t(rowBytes));
}

TEST(LoadExternal, AtTheFramesSizeCopiesTheLines) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 2);
    const int rowBytes = 20;  // 12 bytes of pixels and 8 of padding
    std::vector<std::uint8_t> buffer(2 * rowBytes, 0xEE);
    for (int line = 0; line < 2; ++line)
        for (int i = 0; i < 12; ++i) buffer[std::size_t(line * rowBytes + i)] = std::uint8_t(10 * line + i);
    LoadExternal(frame, buffer.data(), rowBytes);
    for (int line = 0; line < 2; ++line)
        EXPECT_EQ(std::memcmp(Line(frame, line), buffer.data() + line * rowBytes, 12), 0) << line;
}

// A buffer of half the frame's width and height fills the whole frame, scaled up: the corners are
// the buffer's, the pixels between them blends of their neighbours.
TEST(LoadExternal, AHalfSizeBufferFillsTheWholeFrame) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 4);
    const int rowBytes = 2 * 16;
    std::vector<std::uint8_t> buffer(2 * rowBytes);
    const float values[2][2] = {{0.2f, 0.4f}, {0.6f, 1.0f}};  // [line][column]
    for (int line = 0; line < 2; ++line)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c) BufferLine(buffer, rowBytes, line)[4 * x + c] = values[line][x];
    LoadExternal(frame, buffer.data(), 2, 2, rowBytes);
    const auto sample = [&](int x, int line) { return reinterpret_cast<const float*>(Line(frame, line))[4 * x]; };
    EXPECT_FLOAT_EQ(sample(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(sample(3, 0), 0.4f);
    EXPECT_FLOAT_EQ(sample(0, 3), 0.6f);
    EXPECT_FLOAT_EQ(sample(3, 3), 1.0f);
    // Bilinear: a quarter of the way from one buffer pixel to the next.
    EXPECT_FLOAT_EQ(sample(1, 0), 0.75f * 0.2f + 0.25f * 0.4f);
    EXPECT_FLOAT_EQ(sample(0, 1), 0.75f * 0.2f + 0.25f * 0.6f);
    for (int line = 0; line < 4; ++line)
        for (int x = 0; x < 4; ++x) EXPECT_GT(sample(x, line), 0.0f) << x << ", " << line;
}

TEST(StoreExternal, WritesExactlyTheFramesLinesOfTheGivenRowBytes) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 3);
    FillWithMarkers(frame, 5);
    const int rowBytes = 16;
    std::vector<std::uint8_t> buffer(4 * rowBytes, 0xEE);  // one line more than the frame's
    StoreExternal(frame, buffer.data(), rowBytes);
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(std::memcmp(buffer.data() + line * rowBytes, Line(frame, line), 12), 0) << line;
        for (int i = 12; i < rowBytes; ++i) EXPECT_EQ(buffer[std::size_t(line * rowBytes + i)], 0xEE);
    }
    for (int i = 3 * rowBytes; i < 4 * rowBytes; ++i) EXPECT_EQ(buffer[std::size_t(i)], 0xEE);
}

TEST(StoreExternal, ScalesIntoASmallerBuffer) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4);
    std::memset(Base(frame), 0x80, frame.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize());
    std::vector<std::uint8_t> buffer(2 * 8, 0);
    StoreExternal(frame, buffer.data(), 2, 2, 8);
    for (const std::uint8_t byte : buffer) EXPECT_EQ(byte, 0x80);
}

struct BadBufferCase {
    const char* what;
    int width, height, rowBytes;
};

// Sizes that are not positive and rows too short for a line leave frame and buffer as they were.
TEST(ExternalBuffers, UnusableSizesChangeNothing) {
    const BadBufferCase cases[] = {
        {"zero width", 0, 2, 16},
        {"zero height", 4, 0, 16},
        {"negative width", -4, 2, 16},
        {"negative height", 4, -2, 16},
        {"rows shorter than a line", 4, 2, 15},
        {"negative row bytes", 4, 2, -16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 2);
        FillWithMarkers(frame, 3);
        const std::vector<std::uint8_t> frameBefore = Bytes(frame);
        std::vector<std::uint8_t> buffer(64, 0xEE);
        const std::vector<std::uint8_t> bufferBefore = buffer;
        LoadExternal(frame, buffer.data(), c.width, c.height, c.rowBytes);
        StoreExternal(frame, buffer.data(), c.width, c.height, c.rowBytes);
        EXPECT_EQ(Bytes(frame), frameBefore);
        EXPECT_EQ(buffer, bufferBefore);
    }
}

TEST(ExternalBuffers, ThrowForAnEmptyFrameInEveryOverload) {
    ContractRecorder contracts;
    std::vector<std::uint8_t> buffer(64);
    EXPECT_THROW(LoadExternal(Frame(), buffer.data(), 16), zel::NullPtrException);
    EXPECT_THROW(LoadExternal(Frame(), buffer.data(), 4, 1, 16), zel::NullPtrException);
    EXPECT_THROW(StoreExternal(Frame(), buffer.data(), 16), zel::NullPtrException);
    EXPECT_THROW(StoreExternal(Frame(), buffer.data(), 4, 1, 16), zel::NullPtrException);
    EXPECT_TRUE(contracts.reports.empty());
}

}  // namespace
