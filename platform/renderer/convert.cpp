// SPDX-License-Identifier: BSD-3-Clause
// IR_Convert: packing, depth, range and YUV matrix between any two renderer formats.
#include <cstring>

#include "renderer_internal.h"

using namespace ir_detail;

namespace {

bool Overlaps(const std::uint8_t* a, std::int64_t aBytes, const std::uint8_t* b, std::int64_t bBytes) {
    return a < b + bBytes && b < a + aBytes;
}

// First and one-past-last byte a buffer's rows can touch (row bytes may be negative).
void Extent(const std::uint8_t* base, int rowBytes, std::int64_t rowSize, int height, const std::uint8_t*& lo,
            std::int64_t& bytes) {
    const std::int64_t span = std::int64_t(rowBytes) * (height - 1);
    lo = span < 0 ? base + span : base;
    bytes = (span < 0 ? -span : span) + rowSize;
}

}  // namespace

int IR_Convert(const void* source, int sourceRowBytes, int sourceFormat, void* destination, int destinationRowBytes,
               int destinationFormat, int width, int height, int /*flags*/) {
    FormatInfo src, dst;
    if (!DescribeFormat(sourceFormat, src) || !DescribeFormat(destinationFormat, dst)) return kIRErrorUnsupportedFormat;
    if (width < 0 || height < 0) return kIRErrorBadArgument;
    if (width == 0 || height == 0) return 0;
    if (int r = CheckBuffer(source, sourceRowBytes, src, width, height)) return r;
    if (int r = CheckBuffer(destination, destinationRowBytes, dst, width, height)) return r;

    const auto* s = static_cast<const std::uint8_t*>(source);
    auto* d = static_cast<std::uint8_t*>(destination);
    const std::int64_t srcRow = RowSize(src, width), dstRow = RowSize(dst, width);
    const ModelTransform transform = MakeModelTransform(src, dst);

    const std::uint8_t *sLo, *dLo;
    std::int64_t sBytes, dBytes;
    Extent(s, sourceRowBytes, srcRow, height, sLo, sBytes);
    Extent(d, destinationRowBytes, dstRow, height, dLo, dBytes);
    const bool overlap = Overlaps(sLo, sBytes, dLo, dBytes);

    // Same layout, nothing to change: a plain row copy (memmove semantics for overlapping rows).
    const bool sameSamples =
        src.canonical == dst.canonical && transform.identity && (src.alpha == dst.alpha || !dst.hasAlphaSample);
    if (sameSamples) {
        if (s == d && sourceRowBytes == destinationRowBytes) return 0;
        const bool backward = overlap && d > s;
        for (int k = 0; k < height; ++k) {
            const int y = backward ? height - 1 - k : k;
            std::memmove(d + std::ptrdiff_t(y) * destinationRowBytes, s + std::ptrdiff_t(y) * sourceRowBytes,
                         std::size_t(srcRow));
        }
        return 0;
    }

    // One side already holds working pixels and no model change is due: convert straight between
    // the two rows.
    const bool opaqueSource = src.alpha == kIRFormatAlphaIgnore;
    const bool opaqueDestination = dst.alpha == kIRFormatAlphaIgnore;
    const bool aligned = ((reinterpret_cast<std::uintptr_t>(s) | std::uintptr_t(sourceRowBytes) |
                           reinterpret_cast<std::uintptr_t>(d) | std::uintptr_t(destinationRowBytes)) &
                          3) == 0;
    const bool unpackStraight = aligned && IsWorkingFloat(dst) && (!opaqueDestination || opaqueSource);
    const bool packStraight = aligned && IsWorkingFloat(src) && (!opaqueSource || opaqueDestination);
    if (!overlap && transform.identity && (unpackStraight || packStraight)) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* sr = s + std::ptrdiff_t(y) * sourceRowBytes;
            std::uint8_t* dr = d + std::ptrdiff_t(y) * destinationRowBytes;
            if (unpackStraight)
                UnpackRow(src, sr, 0, width, reinterpret_cast<float*>(dr));
            else
                PackRow(dst, reinterpret_cast<const float*>(sr), 0, width, dr);
        }
        return 0;
    }

    {
        // Through a small scratch of working pixels. Rows and chunks run in the order that keeps
        // unread source samples intact when the buffers overlap (in place, or shifted by lines).
        alignas(16) float scratch[kChunkPixels * 4];
        const bool rowsBackward = overlap && d > s;
        const bool chunksBackward = overlap && (d > s || (d == s && dst.bytesPerPixel > src.bytesPerPixel));
        const int chunks = (width + kChunkPixels - 1) / kChunkPixels;
        for (int k = 0; k < height; ++k) {
            const int y = rowsBackward ? height - 1 - k : k;
            const std::uint8_t* sr = s + std::ptrdiff_t(y) * sourceRowBytes;
            std::uint8_t* dr = d + std::ptrdiff_t(y) * destinationRowBytes;
            for (int c = 0; c < chunks; ++c) {
                const int chunk = chunksBackward ? chunks - 1 - c : c;
                const int first = chunk * kChunkPixels;
                const int count = width - first < kChunkPixels ? width - first : kChunkPixels;
                UnpackRow(src, sr, first, count, scratch);
                ApplyModelTransform(transform, scratch, count);
                PackRow(dst, scratch, first, count, dr);
            }
        }
    }
    return 0;
}
