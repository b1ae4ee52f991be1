/*
 * Collects a frame's base address, row bytes and data size from its accessors, checks lines
 * against them, and passes pixel views to the renderer. Callers fill a FrameMemory first, then ask
 * Holds or HoldsFrame before touching lines. ScaleConvert returns the renderer's raw code, which
 * RendererResult maps for frame operations.
 */
#include "VideoFrameManipulators/FrameMemory.h"

#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

bool FrameMemory::Holds(std::int64_t lineBytes, int lines) const {
    if (lines <= 0 || lineBytes <= 0) return true;
    // Rejects overlapping or negative steps, which also keeps the unsigned cast below valid; a
    // single line needs no step. The last line counts without padding: 3 lines of 400 bytes, 512
    // apart, need 2 * 512 + 400 = 1424 bytes.
    if (lines > 1 && rowBytes < lineBytes) return false;
    // rowBytes < 2^31 and lines < 2^31: the product fits 64 bits.
    return std::uint64_t(lines - 1) * std::uint64_t(rowBytes) + std::uint64_t(lineBytes) <= dataSize;
}

bool MemoryOf(const Frame& frame, FrameMemory& memory) {
    const auto access = frame.Query<zel::IVideoFrameMemoryAccess>();
    if (!access) return false;
    memory.base = static_cast<std::uint8_t*>(access->GetBaseAddress());
    memory.dataSize = access->GetDataSize();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    // For a size that fits an int, the fallback makes the whole memory one row, so Holds refuses a
    // second nonempty line.
    memory.rowBytes =
        access2D ? access2D->GetRowBytes() : static_cast<int>(static_cast<std::uint32_t>(memory.dataSize));
    return true;
}

FrameMemory RequiredMemoryOf(const Frame& frame) {
    FrameMemory memory;
    if (!MemoryOf(frame, memory)) throw zel::NullPtrException(zel::IVideoFrameMemoryAccess::kTypeName);
    return memory;
}

std::int64_t LineBytesOf(const Frame& frame) {
    return zel::UncompressedPixelFormatRowBytes(frame->GetPixelType(), frame->GetBounds().width);
}

bool HoldsFrame(const Frame& frame, const FrameMemory& memory) {
    return memory.Holds(LineBytesOf(frame), frame->GetBounds().height);
}

int ScaleConvert(const PixelView& from, const PixelView& to, zel::RenderQuality quality) {
    return IR_ScaleConvert(from.address, from.rowBytes, from.width, from.height, from.format, from.fieldType,
                           to.address, to.rowBytes, to.width, to.height, to.format, to.fieldType, quality);
}

int RendererResult(int rendererResult) {
    if (rendererResult == 0) return 0;
    return rendererResult == kIRErrorUnsupportedFormat ? kResultRendererUnsupported : kResultRendererFailed;
}

int RendererFormatOf(const Frame& frame) { return IR_ZELPixelFormatToIRPixelFormat(frame->GetPixelType()); }

}  // namespace VideoFrameManipulators
}  // namespace VF
