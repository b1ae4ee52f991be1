// SPDX-License-Identifier: BSD-3-Clause
#include "zelmediatypes.h"

#include <cstdint>

namespace zel {

namespace {

using namespace pixelprops;

// Bits per component of each depth code; 6 and 7 are not in use.
constexpr int kBitsPerComponent[8] = {8, 10, 16, 16, 24, 32, 0, 0};

constexpr std::uint32_t kComponents(std::uint32_t properties) {
    return (properties & kComponentsMask) >> kComponentsShift;
}

// Every named format, in the order GuessNameForProperties prefers them.
constexpr PixelFormat kKnownFormats[] = {
    kPixelFormat_BGRA_4444_8u,     kPixelFormat_BGRA_4444_15u,   kPixelFormat_BGRA_4444_32f,
    kPixelFormat_BGRX_4444_8u,     kPixelFormat_ARGB_4444_8u,    kPixelFormat_ARGB_4444_15u,
    kPixelFormat_ARGB_4444_32f,    kPixelFormat_VUYA_4444_8u,    kPixelFormat_VUYA_4444_8u_709,
    kPixelFormat_VUYA_4444_15u,    kPixelFormat_VUYA_4444_32f,   kPixelFormat_VUYA_4444_32f_709,
    kPixelFormat_UYVY_422_8u,      kPixelFormat_RGB_444_10u,     kPixelFormat_V210_422_10u,
    kPixelFormat_NTSCDV25,         kPixelFormat_PALDV25,         kPixelFormat_NTSCDV50,
    kPixelFormat_PALDV50,          kPixelFormat_NTSC_DV100_720p, kPixelFormat_PAL_DV100_720p,
    kPixelFormat_NTSC_DV100_1080i, kPixelFormat_PAL_DV100_1080i, kPixelFormat_Any,
};

// 80-byte DIF blocks, 150 to a DIF sequence; 10 sequences a channel at 525 lines (and 720p at
// 59.94 Hz), 12 at 625 lines (and 720p at 50 Hz); one channel for DV25, two for DV50 and 720p
// DV100, four for 1080i DV100.
struct DVFrameSize {
    PixelFormat format;
    std::uint32_t bytes;
};
constexpr std::uint32_t kDIFSequenceBytes = 150 * 80;
constexpr DVFrameSize kDVFrameSizes[] = {
    {kPixelFormat_NTSCDV25, 1 * 10 * kDIFSequenceBytes},
    {kPixelFormat_PALDV25, 1 * 12 * kDIFSequenceBytes},
    {kPixelFormat_NTSCDV50, 2 * 10 * kDIFSequenceBytes},
    {kPixelFormat_PALDV50, 2 * 12 * kDIFSequenceBytes},
    {kPixelFormat_NTSC_DV100_720p, 2 * 10 * kDIFSequenceBytes},
    {kPixelFormat_PAL_DV100_720p, 2 * 12 * kDIFSequenceBytes},
    {kPixelFormat_NTSC_DV100_1080i, 4 * 10 * kDIFSequenceBytes},
    {kPixelFormat_PAL_DV100_1080i, 4 * 12 * kDIFSequenceBytes},
};

// 'v210' packs six pixels into 16 bytes and pads each row to 48 pixels.
constexpr int kV210GroupPixels = 48;
constexpr int kV210GroupBytes = 128;

}  // namespace

std::uint32_t DVFrameBytes(const PixelFormat& format) {
    for (const DVFrameSize& size : kDVFrameSizes)
        if (size.format == format) return size.bytes;
    return 0;
}

bool IsDVPixelFormat(const PixelFormat& format) {
    return format.properties != kPixelFormatProperties_Any && Kind(format.properties) == kKindDV;
}

int BytesPerPixelForPixelFormat(const PixelFormat& format) {
    const std::uint32_t p = format.properties;
    if (p == kPixelFormatProperties_Any) return 0;
    const bool uncompressed = Kind(p) == kKindUncompressed;
    const int bits = uncompressed ? kBitsPerComponent[Depth(p)] : 0;
    if (kComponents(p) == kSingleComponent) return bits / 8;
    if (uncompressed && Interleave(p) == kInterleaved && Fourth(p) != 0) return 4 * bits / 8;
    if (uncompressed && Interleave(p) == kTwoComponentsPerPixel) {
        if (bits == 10) return Fourth(p) == 3 ? 4 : 0;
        return 2 * bits / 8;
    }
    if (bits == 10) return 4;
    if (uncompressed && Interleave(p) == kInterleaved && Fourth(p) == 0) return 3 * bits / 8;
    return 0;
}

std::int64_t UncompressedPixelFormatRowBytes(const PixelFormat& format, int width) {
    if (width <= 0) return 0;
    if (format.properties == kPixelFormatProperties_Any || Kind(format.properties) != kKindUncompressed) return 0;
    if (format == kPixelFormat_V210_422_10u)
        return (std::int64_t(width) + kV210GroupPixels - 1) / kV210GroupPixels * kV210GroupBytes;
    const int bytesPerPixel = BytesPerPixelForPixelFormat(format);
    if (bytesPerPixel <= 0) return 0;
    std::int64_t pixels = width;
    // 4:2:2 formats share chroma between pixel pairs, so a row always holds whole pairs.
    if (Interleave(format.properties) == kTwoComponentsPerPixel) pixels += pixels & 1;
    // width fits in 31 bits and bytesPerPixel is at most 16: the product cannot overflow 64 bits.
    return pixels * bytesPerPixel;
}

PixelFormat Select4444PixelFormat(const PixelFormat& format, RenderQuality quality) {
    const std::uint32_t p = format.properties;
    if (p == kPixelFormatProperties_Any) return kPixelFormat_BGRA_4444_8u;

    enum class Depth { k8u, k15u, k32f } depth = Depth::k8u;
    const std::uint32_t depthCode = pixelprops::Depth(p);
    if (depthCode == kDepth32f || (p & kFloat) != 0) {
        depth = Depth::k32f;
    } else if (depthCode >= kDepth10 && depthCode <= kDepth24) {
        depth = quality >= kRenderQuality_Max ? Depth::k32f : Depth::k15u;
    }

    if ((p & kYUV) != 0) {
        const bool is709 = MatrixVariant(p) == kMatrix709;
        switch (depth) {
            case Depth::k8u:
                return is709 ? kPixelFormat_VUYA_4444_8u_709 : kPixelFormat_VUYA_4444_8u;
            // There is no BT.709 variant of the 15u format.
            case Depth::k15u:
                return kPixelFormat_VUYA_4444_15u;
            case Depth::k32f:
                return is709 ? kPixelFormat_VUYA_4444_32f_709 : kPixelFormat_VUYA_4444_32f;
        }
    }
    switch (depth) {
        case Depth::k8u:
            return kPixelFormat_BGRA_4444_8u;
        case Depth::k15u:
            return kPixelFormat_BGRA_4444_15u;
        case Depth::k32f:
            break;
    }
    return kPixelFormat_BGRA_4444_32f;
}

std::uint32_t GuessNameForProperties(std::uint32_t properties) {
    if (properties == kPixelFormatProperties_Invalid) return FourCC('b', 'a', 'd', 'f');
    const std::uint32_t wanted = properties & ~kKindMask;
    for (const PixelFormat& known : kKnownFormats) {
        if ((known.properties & ~kKindMask) == wanted) return known.code;
    }
    return 0;
}

}  // namespace zel
