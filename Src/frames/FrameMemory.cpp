// SPDX-License-Identifier: BSD-3-Clause
#include "frames/FrameMemory.h"

#include <cstdlib>

namespace VF {

bool FrameMemory::Holds(std::int64_t lineBytes, int lines) const {
    if (lines <= 0 || lineBytes <= 0) return true;
    // This also rejects zero and negative row bytes, as lineBytes is positive here, so the
    // unsigned cast below is exact. A single line skips it because its row bytes are multiplied by
    // 0.
    if (lines > 1 && rowBytes < lineBytes) return false;
    // rowBytes < 2^31 and lines < 2^31: the product fits 64 bits.
    return std::uint64_t(lines - 1) * std::uint64_t(rowBytes) + std::uint64_t(lineBytes) <= dataSize;
}

namespace {

using MemoryAccess = zel::InterfaceRef<zel::IVideoFrameMemoryAccess>;
using PixelAccess2D = zel::InterfaceRef<zel::IVideoFrame2DPixelMemoryAccess>;

// The memory accessor must be present; the 2-D one may be empty.
void Fill(const MemoryAccess& access, const PixelAccess2D& access2D, FrameMemory& memory) {
    memory.base = static_cast<std::uint8_t*>(access->GetBaseAddress());
    memory.dataSize = access->GetDataSize();
    if (access2D) {
        memory.rowBytes = access2D->GetRowBytes();
        return;
    }
    constexpr std::uint64_t kLargestLine = std::numeric_limits<int>::max();
    // Clamped before the cast to int, which could not hold a larger size. A 3 GiB buffer gets
    // 2147483647 for both fields, and Holds then refuses a second line because the first uses up
    // the whole size.
    if (memory.dataSize > kLargestLine) memory.dataSize = kLargestLine;
    memory.rowBytes = static_cast<int>(memory.dataSize);
}

}  // namespace

bool MemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, FrameMemory& memory) {
    const MemoryAccess access = frame.Query<zel::IVideoFrameMemoryAccess>();
    if (!access) return false;
    Fill(access, frame.Query<zel::IVideoFrame2DPixelMemoryAccess>(), memory);
    return true;
}

// Both accessors are checked before Fill, so a false return leaves memory as it was.
bool MemoryOf2D(const zel::InterfaceRef<zel::IVideoFrame>& frame, FrameMemory& memory) {
    const MemoryAccess access = frame.Query<zel::IVideoFrameMemoryAccess>();
    const PixelAccess2D access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (!access || !access2D) return false;
    Fill(access, access2D, memory);
    return true;
}

FrameMemory RequiredMemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    FrameMemory memory;
    if (!MemoryOf(frame, memory)) throw zel::NullPtrException(zel::IVideoFrameMemoryAccess::kTypeName);
    return memory;
}

std::int64_t LineBytesOf(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    return zel::UncompressedPixelFormatRowBytes(frame->GetPixelType(), frame->GetBounds().width);
}

bool HoldsFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame, const FrameMemory& memory) {
    return memory.Holds(LineBytesOf(frame), frame->GetBounds().height);
}

bool RowsFit(zel::PixelFormat format, int width, int height, const FrameMemory& memory) {
    if (width <= 0 || height <= 0) return true;
    const std::int64_t lineBytes = zel::UncompressedPixelFormatRowBytes(format, width);
    // Holds would accept a line of 0 bytes as nothing to touch, so a format that cannot be sized
    // is refused here first. The row bytes are compared even for a single row, which Holds does
    // not do.
    return lineBytes > 0 && memory.rowBytes >= lineBytes && memory.Holds(lineBytes, height);
}

bool BufferRowStep(int rowBytes, std::int64_t lineBytes, int rows, std::ptrdiff_t& step) {
    // A lone row ignores whatever row bytes were given.
    if (rows <= 1 || rowBytes == 0) {
        step = std::ptrdiff_t(lineBytes);
        return lineBytes > 0;
    }
    // The sign is kept for stepping and only the magnitude is compared: -2048 passes for lines of
    // 1920 bytes, -1024 fails. The step is written even when the result is false, so callers must
    // test the result before using it.
    step = rowBytes;
    // The smallest int has no positive counterpart to hand on as row bytes.
    return rowBytes != std::numeric_limits<int>::min() && lineBytes > 0 && std::abs(std::int64_t(step)) >= lineBytes;
}

}  // namespace VF
