// SPDX-License-Identifier: BSD-3-Clause
// Pixels between a frame and a caller's buffer in the frame's own format, scaled by the renderer.
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/RendererViews.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kLoadExternalName = "VF::VideoFrameManipulators::LoadExternal";
constexpr const char* kStoreExternalName = "VF::VideoFrameManipulators::StoreExternal";
constexpr zel::RenderQuality kExternalQuality = zel::kRenderQuality_High;

// The frame's side of the copy, after the accessor checks of the operation; usable is false when
// the frame's lines do not lie inside its memory.
PixelView FrameSideOf(const Frame& frame, const char* memoryCondition, const char* condition2D,
                      const char* writeableCondition, const char* function, bool& usable) {
    // An empty frame throws before anything is reported.
    const zel::Rect bounds = frame->GetBounds();
    const auto memoryAccess = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    CheckContract(bool(memoryAccess), memoryCondition, function, __LINE__);
    CheckContract(bool(access2D), condition2D, function, __LINE__);
    if (writeableCondition) CheckContract(!frame->GetReadOnly(), writeableCondition, function, __LINE__);
    FrameMemory memory = RequiredMemoryOf(frame);
    // A missing 2-D accessor throws here.
    memory.rowBytes = access2D->GetRowBytes();
    usable = HoldsFrame(frame, memory);
    return PixelView{memory.base, memory.rowBytes, bounds.width, bounds.height, RendererFormatOf(frame)};
}

// The caller's buffer in the frame's format; usable is false unless its size is positive and each
// of its rows holds a line of pixels, rowBytes apart to higher addresses.
PixelView BufferOf(const Frame& frame, const void* buffer, int width, int height, int rowBytes, bool& usable) {
    usable = width > 0 && height > 0 && rowBytes >= zel::UncompressedPixelFormatRowBytes(frame->GetPixelType(), width);
    return PixelView{const_cast<void*>(buffer), rowBytes, width, height, RendererFormatOf(frame)};
}

// The same for a buffer described in full, whose rows may run either way (0: packed).
PixelView BufferOf(const Frame& frame, const ExternalBuffer& buffer, bool& usable) {
    std::ptrdiff_t step = 0;
    usable = buffer.width > 0 && buffer.height > 0 &&
             BufferRowStep(buffer.rowBytes, zel::UncompressedPixelFormatRowBytes(frame->GetPixelType(), buffer.width),
                           buffer.height, step);
    return PixelView{buffer.firstRow, usable ? int(step) : buffer.rowBytes, buffer.width, buffer.height,
                     RendererFormatOf(frame)};
}

void Load(const Frame& frame, const PixelView& from, bool bufferUsable) {
    bool frameUsable = false;
    const PixelView to = FrameSideOf(frame, kDestinationMemoryAccess, kDestination2DPixelMemoryAccess,
                                     kLoadDestinationWriteable, kLoadExternalName, frameUsable);
    if (frameUsable && bufferUsable) ScaleConvert(from, to, kExternalQuality);
}

void Store(const Frame& frame, const PixelView& to, bool bufferUsable) {
    bool frameUsable = false;
    const PixelView from =
        FrameSideOf(frame, kSourceMemoryAccess, kSource2DPixelMemoryAccess, nullptr, kStoreExternalName, frameUsable);
    if (frameUsable && bufferUsable) ScaleConvert(from, to, kExternalQuality);
}

}  // namespace

void LoadExternal(const Frame& frame, const void* buffer, int rowBytes) {
    const zel::Rect bounds = frame->GetBounds();
    LoadExternal(frame, buffer, bounds.width, bounds.height, rowBytes);
}

void LoadExternal(const Frame& frame, const void* buffer, int width, int height, int rowBytes) {
    bool usable = false;
    const PixelView from = BufferOf(frame, buffer, width, height, rowBytes, usable);
    Load(frame, from, usable);
}

void LoadExternal(const Frame& frame, const ExternalBuffer& buffer) {
    bool usable = false;
    const PixelView from = BufferOf(frame, buffer, usable);
    Load(frame, from, usable);
}

void StoreExternal(const Frame& frame, void* buffer, int rowBytes) {
    const zel::Rect bounds = frame->GetBounds();
    StoreExternal(frame, buffer, bounds.width, bounds.height, rowBytes);
}

void StoreExternal(const Frame& frame, void* buffer, int width, int height, int rowBytes) {
    bool usable = false;
    const PixelView to = BufferOf(frame, buffer, width, height, rowBytes, usable);
    Store(frame, to, usable);
}

void StoreExternal(const Frame& frame, const ExternalBuffer& buffer) {
    bool usable = false;
    const PixelView to = BufferOf(frame, buffer, usable);
    Store(frame, to, usable);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
