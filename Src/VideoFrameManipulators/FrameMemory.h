// Where a frame's pixels are, as the frame operations hand them to the renderer, and the one check
// that a frame's lines lie inside the memory it reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "VF/VideoFrameManipulators.h"

namespace VF {
namespace VideoFrameManipulators {

struct FrameMemory {
    std::uint8_t* base = nullptr;
    int rowBytes = 0;
    std::uint64_t dataSize = 0;

    std::uint8_t* Line(int line) const { return base + std::ptrdiff_t(line) * rowBytes; }

    // True when lines lines of lineBytes bytes, rowBytes apart from the base, lie inside the
    // memory. Nothing to touch (no lines, or a format the renderer cannot size) always fits.
    bool Holds(std::int64_t lineBytes, int lines) const;

    // True when the distance between two lines of one field fits the renderer's row bytes.
    bool FieldsAddressable() const { return std::int64_t(rowBytes) * 2 <= std::numeric_limits<int>::max(); }
};

// The base address of the memory accessor and the row bytes of the 2-D accessor, or without one
// the data size taken as a 32-bit value. False when the frame has no memory accessor.
bool MemoryOf(const Frame& frame, FrameMemory& memory);

// The same for a frame whose memory the operation needs: a missing memory accessor throws
// zel::NullPtrException.
FrameMemory RequiredMemoryOf(const Frame& frame);

// The packed bytes of one line of the frame's pixel format and width; 0 for formats the frame
// library cannot size.
std::int64_t LineBytesOf(const Frame& frame);

// True when the frame's whole bounds lie inside its memory.
bool HoldsFrame(const Frame& frame, const FrameMemory& memory);

// Pixels as one side of a renderer copy sees them.
struct PixelView {
    void* address = nullptr;
    int rowBytes = 0;
    int width = 0;
    int height = 0;
    int format = 0;  // renderer format
    zel::FieldType fieldType = zel::kFieldType_Progressive;
};

// IR_ScaleConvert from one view into the other: the renderer's own result.
int ScaleConvert(const PixelView& from, const PixelView& to, zel::RenderQuality quality);

// A renderer result as a frame operation reports it: 0, kResultRendererUnsupported for the
// renderer's -16, kResultRendererFailed for anything else.
int RendererResult(int rendererResult);

// The renderer's format code for the frame's pixel format (0 when it has none).
int RendererFormatOf(const Frame& frame);

}  // namespace VideoFrameManipulators
}  // namespace VF
