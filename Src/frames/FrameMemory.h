// SPDX-License-Identifier: BSD-3-Clause
// Where a frame's pixels are: its base address, the bytes from one memory line to the next and the
// bytes its memory holds, and the one check that lines lie inside that memory. The converters, the
// frame operations and the ITP sampling all reach pixels through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "mediaframework.h"

namespace VF {

struct FrameMemory {
    std::uint8_t* base = nullptr;
    int rowBytes = 0;
    std::uint64_t dataSize = 0;

    std::uint8_t* Line(int line) const { return base + std::ptrdiff_t(line) * rowBytes; }
    // A line of float samples (the working pixels of the converters).
    float* Row(int line) const { return reinterpret_cast<float*>(Line(line)); }

    // True when lines lines of lineBytes bytes, rowBytes apart from the base, lie inside the
    // memory. Nothing to touch (no lines, or lines of no bytes) always fits.
    bool Holds(std::int64_t lineBytes, int lines) const;

    // True when the distance between two lines of one field fits the renderer's row bytes.
    bool FieldsAddressable() const { return std::int64_t(rowBytes) * 2 <= std::numeric_limits<int>::max(); }
};

// The memory accessor's base address and data size with the 2-D accessor's row bytes. A frame
// without a 2-D accessor is one line: its data size (at most INT_MAX bytes of it) stands for both
// the row bytes and the size, so no second line fits. False when the frame has no memory accessor.
bool MemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, FrameMemory& memory);
// The same for frames that must have both accessors: false when either is missing.
bool MemoryOf2D(const zel::InterfaceRef<zel::IVideoFrame>& frame, FrameMemory& memory);
// MemoryOf for a frame whose memory the caller needs: a missing memory accessor throws
// zel::NullPtrException.
FrameMemory RequiredMemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame);

// The packed bytes of one line of the frame's pixel format and width; 0 for formats that cannot be
// sized.
std::int64_t LineBytesOf(const zel::InterfaceRef<zel::IVideoFrame>& frame);
// True when the frame's whole bounds, in its own format, lie inside the memory.
bool HoldsFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame, const FrameMemory& memory);

// True when height rows of width pixels of format, each at least a line long, lie inside the
// memory: what a converter checks before it reads a frame as the format it was built for. Empty
// frames fit; a format without a row size does not.
bool RowsFit(zel::PixelFormat format, int width, int height, const FrameMemory& memory);

// The rows of a caller's buffer: row y lies y * step bytes from its first row. Row bytes of 0 mean
// packed rows (step = lineBytes); negative ones a buffer whose rows run to lower addresses. False,
// before any memory is touched, when more than one row cannot each hold a line (|rowBytes| below
// lineBytes, INT_MIN, or a line that cannot be sized); a single row needs no step.
bool BufferRowStep(int rowBytes, std::int64_t lineBytes, int rows, std::ptrdiff_t& step);

}  // namespace VF
