// Pixels between a frame and a caller's buffer in the frame's own format, scaled by the renderer.
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/FrameMemory.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kLoadExternalName = "VF::VideoFrameManipulators::LoadExternal";
constexpr const char* kStoreExternalName = "VF::VideoFrameManipulators::StoreExternal";
constexpr zel::RenderQuality kExternalQuality = zel::kRenderQuality_High;

// The frame's side of the copy, after the accessor checks of the operation.
struct FrameSide {
    void* base;
    int rowBytes;
    zel::Rect bounds;
    int format;
    bool usable;  // the frame's lines lie inside its memory
};

FrameSide FrameSideOf(const Frame& frame, const char* memoryCondition, const char* condition2D,
                      const char* writeableCondition, const char* function) {
    // An empty frame throws before anything is reported.
    const zel::Rect bounds = frame->GetBounds();
    const auto memoryAccess = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    CheckContract(bool(memoryAccess), memoryCondition, function, __LINE__);
    CheckContract(bool(access2D), condition2D, function, __LINE__);
    if (writeableCondition) CheckContract(!frame->GetReadOnly(), writeableCondition, function, __LINE__);
    FrameMemory memory;
    memory.base = static_cast<std::uint8_t*>(memoryAccess->GetBaseAddress());
    memory.rowBytes = access2D->GetRowBytes();
    memory.dataSize = memoryAccess->GetDataSize();
    return {memory.base, memory.rowBytes, bounds, RendererFormatOf(frame), HoldsFrame(frame, memory)};
}

// A buffer of a positive size whose rows each hold a line of pixels.
bool BufferHoldsLines(const Frame& frame, int width, int height, int rowBytes) {
    if (width <= 0 || height <= 0) return false;
    return rowBytes >= zel::UncompressedPixelFormatRowBytes(frame->GetPixelType(), width);
}

}  // namespace

void LoadExternal(const Frame& frame, const void* buffer, int rowBytes) {
    const zel::Rect bounds = frame->GetBounds();
    LoadExternal(frame, buffer, bounds.width, bounds.height, rowBytes);
}

void LoadExternal(const Frame& frame, const void* buffer, int width, int height, int rowBytes) {
    const FrameSide to = FrameSideOf(frame, kDestinationMemoryAccess, kDestination2DPixelMemoryAccess,
                                     kLoadDestinationWriteable, kLoadExternalName);
    if (!to.usable || !BufferHoldsLines(frame, width, height, rowBytes)) return;
    IR_ScaleConvert(buffer, rowBytes, width, height, to.format, 0, to.base, to.rowBytes, to.bounds.width,
                    to.bounds.height, to.format, 0, kExternalQuality);
}

void StoreExternal(const Frame& frame, void* buffer, int rowBytes) {
    const zel::Rect bounds = frame->GetBounds();
    StoreExternal(frame, buffer, bounds.width, bounds.height, rowBytes);
}

void StoreExternal(const Frame& frame, void* buffer, int width, int height, int rowBytes) {
    const FrameSide from =
        FrameSideOf(frame, kSourceMemoryAccess, kSource2DPixelMemoryAccess, nullptr, kStoreExternalName);
    if (!from.usable || !BufferHoldsLines(frame, width, height, rowBytes)) return;
    IR_ScaleConvert(from.base, from.rowBytes, from.bounds.width, from.bounds.height, from.format, 0, buffer, rowBytes,
                    width, height, from.format, 0, kExternalQuality);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
