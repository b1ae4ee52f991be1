// SPDX-License-Identifier: BSD-3-Clause
// Alpha operations: the bounds of the pixels that are not transparent, inversion and opacity.
#include <cstdint>
#include <cstring>

#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/RendererViews.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kInvertAlphaName = "VF::VideoFrameManipulators::InvertAlpha";
constexpr const char* kOpaqueAlphaName = "VF::VideoFrameManipulators::OpaqueAlpha";
constexpr int kOpaqueAlphaType = 3;

// Finds non-transparent pixels along a line: the first in [begin, end), or the last; end or -1
// when there is none.
struct AlphaScan {
    int (*first)(const std::uint8_t* line, int begin, int end);
    int (*last)(const std::uint8_t* line, int begin, int end);
};

// A pixel counts when its alpha sample, as an unsigned word, has any bit of kMask set: any
// non-zero integer, and for floats everything but +0.0 and -0.0 (a NaN counts).
template <class Word, Word kMask, int kPixelBytes, int kAlphaOffset>
struct AlphaSamples {
    static bool Counts(const std::uint8_t* line, int x) {
        Word word;
        std::memcpy(&word, line + std::ptrdiff_t(x) * kPixelBytes + kAlphaOffset, sizeof word);
        return (word & kMask) != 0;
    }

    // Blocks of pixels are tested at once (a loop the compiler vectorises); only a block that
    // holds a counting pixel is searched pixel by pixel.
    static constexpr int kBlock = 16;
    static bool AnyInBlock(const std::uint8_t* line, int x) {
        Word any = 0;
        for (int i = 0; i < kBlock; ++i) {
            Word word;
            std::memcpy(&word, line + std::ptrdiff_t(x + i) * kPixelBytes + kAlphaOffset, sizeof word);
            any |= word;
        }
        return (any & kMask) != 0;
    }

    static int First(const std::uint8_t* line, int begin, int end) {
        int x = begin;
        while (x + kBlock <= end && !AnyInBlock(line, x)) x += kBlock;
        for (; x < end; ++x)
            if (Counts(line, x)) return x;
        return end;
    }

    static int Last(const std::uint8_t* line, int begin, int end) {
        int x = end;
        while (x - kBlock >= begin && !AnyInBlock(line, x - kBlock)) x -= kBlock;
        for (--x; x >= begin; --x)
            if (Counts(line, x)) return x;
        return -1;
    }

    static constexpr AlphaScan kScan{&First, &Last};
};

using Alpha8 = AlphaSamples<std::uint8_t, 0xFF, 4, 3>;
using Alpha15 = AlphaSamples<std::uint16_t, 0xFFFF, 8, 6>;
using AlphaFloat = AlphaSamples<std::uint32_t, 0x7FFFFFFF, 16, 12>;

struct ScannedFormat {
    zel::PixelFormat format;
    AlphaScan scan;
};

const ScannedFormat kScannedFormats[] = {
    {zel::kPixelFormat_BGRA_4444_8u, Alpha8::kScan},      {zel::kPixelFormat_VUYA_4444_8u, Alpha8::kScan},
    {zel::kPixelFormat_VUYA_4444_8u_709, Alpha8::kScan},  {zel::kPixelFormat_BGRA_4444_15u, Alpha15::kScan},
    {zel::kPixelFormat_VUYA_4444_15u, Alpha15::kScan},    {zel::kPixelFormat_BGRA_4444_32f, AlphaFloat::kScan},
    {zel::kPixelFormat_VUYA_4444_32f, AlphaFloat::kScan}, {zel::kPixelFormat_VUYA_4444_32f_709, AlphaFloat::kScan},
};

const ScannedFormat* ScannedFormatOf(zel::PixelFormat format) {
    for (const ScannedFormat& scanned : kScannedFormats)
        if (scanned.format == format) return &scanned;
    return nullptr;
}

// The frame's memory for the renderer's in-place alpha operations; false when there is nothing
// to do (no alpha, no 2-D accessor, lines outside the memory).
bool AlphaMemoryOf(const Frame& frame, FrameMemory& memory) {
    if (!frame->GetHasAlpha() || !frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()) return false;
    memory = RequiredMemoryOf(frame);
    return HoldsFrame(frame, memory);
}

}  // namespace

void CalculateAlphaBounds(const Frame& frame, zel::Rect& bounds) {
    const zel::PixelFormat format = frame->GetPixelType();
    const zel::Rect frameBounds = frame->GetBounds();
    bounds = frameBounds;
    const ScannedFormat* scanned = ScannedFormatOf(format);
    if (!scanned || !frame.Query<zel::IVideoFrame2DPixelMemoryAccess>() || frameBounds.height <= 0) return;
    const FrameMemory memory = RequiredMemoryOf(frame);
    if (!HoldsFrame(frame, memory)) return;
    const int width = frameBounds.width;

    // Columns relative to the bounds' left edge; rows from the top, memory lines from the bottom.
    // The bounds do not depend on the order of the rows, so memory is read upward, the way the
    // processor prefetches.
    int minimumRow = frameBounds.height, maximumRow = 0;
    int minimumColumn = width, rightEdge = 0;
    for (int memoryLine = 0; memoryLine < frameBounds.height; ++memoryLine) {
        const int row = frameBounds.height - 1 - memoryLine;
        const std::uint8_t* line = memory.Line(memoryLine);
        const int first = scanned->scan.first(line, 0, width);
        if (first == width) continue;
        if (row < minimumRow) minimumRow = row;
        if (row > maximumRow) maximumRow = row;
        if (first < minimumColumn) minimumColumn = first;
        if (rightEdge >= width) continue;
        // Columns left of the right edge found so far cannot move it.
        const int begin = rightEdge > minimumColumn ? rightEdge : minimumColumn;
        const int last = scanned->scan.last(line, begin, width);
        if (last >= 0 && last + 1 > rightEdge) rightEdge = last + 1;
    }
    if (minimumColumn == width) {
        bounds = zel::Rect();
        return;
    }
    bounds = zel::Rect(frameBounds.left + minimumColumn, frameBounds.top + minimumRow, rightEdge - minimumColumn,
                       maximumRow + 1 - minimumRow);
}

void InvertAlpha(const Frame& frame) {
    CheckContract(!frame->GetReadOnly(), kDestinationWriteable, kInvertAlphaName, __LINE__);
    FrameMemory memory;
    if (!AlphaMemoryOf(frame, memory)) return;
    const zel::Rect bounds = frame->GetBounds();
    IR_InvertAlpha(memory.base, memory.rowBytes, memory.base, memory.rowBytes, RendererFormatOf(frame), bounds.width,
                   bounds.height);
}

void OpaqueAlpha(const Frame& frame) {
    CheckContract(!frame->GetReadOnly(), kDestinationWriteable, kOpaqueAlphaName, __LINE__);
    FrameMemory memory;
    if (!AlphaMemoryOf(frame, memory)) return;
    const zel::Rect bounds = frame->GetBounds();
    IR_CopyAndSetAlpha(memory.base, memory.rowBytes, memory.base, memory.rowBytes, RendererFormatOf(frame),
                       bounds.width, bounds.height, 1.0f);
    frame->SetAlphaType(kOpaqueAlphaType);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
