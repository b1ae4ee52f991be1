// SPDX-License-Identifier: BSD-3-Clause
// Renderer pixel formats: the codes, their mapping to media-types pixel formats and the colour
// space each one implies.
//
// Code pattern (the fixed codes 0x4, 0x1004, 0x104, 0x905 and 0xB05 follow it):
//   bit 0       YUV samples
//   bits 2-3    alpha handling: 4 straight, 8 premultiplied, 12 ignored (formats without an alpha
//               sample carry 12)
//   bits 6-7    integer depth: 0 8-bit, 0x40 16-bit with white at 32768 (15u), 0x80 10-bit
//   bit 8       32-bit float samples
//   bit 9       BT.709 YUV matrix (clear: BT.601)
//   bit 10      packed 4:2:2 (U Y0 V Y1)
//   bit 11      V U Y A 4:4:4 order
//   bit 12      A R G B order
// Bits 1, 4, 5 and 13 and above are clear on every format.
#include <cstring>

#include "mediaframework.h"
#include "renderer.h"
#include "renderer_internal.h"

namespace ir_detail {
namespace {

struct Entry {
    zel::PixelFormat format;
    int code;
};

const Entry kEntries[] = {
    {zel::kPixelFormat_BGRA_4444_8u, kIRFormat_BGRA_8u},
    {zel::kPixelFormat_BGRX_4444_8u, kIRFormat_BGRX_8u},
    {zel::kPixelFormat_BGRA_4444_15u, kIRFormat_BGRA_15u},
    {zel::kPixelFormat_BGRA_4444_32f, kIRFormat_BGRA_32f},
    {zel::kPixelFormat_ARGB_4444_8u, kIRFormat_ARGB_8u},
    {zel::kPixelFormat_ARGB_4444_15u, kIRFormat_ARGB_15u},
    {zel::kPixelFormat_ARGB_4444_32f, kIRFormat_ARGB_32f},
    {zel::kPixelFormat_VUYA_4444_8u, kIRFormat_VUYA_8u},
    {zel::kPixelFormat_VUYA_4444_8u_709, kIRFormat_VUYA_8u_709},
    {zel::kPixelFormat_VUYA_4444_15u, kIRFormat_VUYA_15u},
    {zel::kPixelFormat_VUYA_4444_32f, kIRFormat_VUYA_32f},
    {zel::kPixelFormat_VUYA_4444_32f_709, kIRFormat_VUYA_32f_709},
    {zel::kPixelFormat_UYVY_422_8u, kIRFormat_UYVY_8u},
    {zel::kPixelFormat_RGB_444_10u, kIRFormat_RGB_10u},
};

// The canonical code of a format whose alpha bits may be any variant; 0 when unknown.
int CanonicalCode(int code) {
    if ((code & kIRFormatAlphaMask) == 0) return 0;
    const int base = code & ~kIRFormatAlphaMask;
    for (const Entry& e : kEntries) {
        if (e.code == kIRFormat_BGRX_8u) continue;  // the 12 variant of BGRA 8u
        if ((e.code & ~kIRFormatAlphaMask) == base) return e.code;
    }
    return 0;
}

}  // namespace

bool DescribeFormat(int code, FormatInfo& info) {
    const int canonical = CanonicalCode(code);
    if (canonical == 0) return false;
    info = FormatInfo{};
    info.code = code;
    info.canonical = canonical;
    info.yuv = (code & kIRFormatYUVBit) != 0;
    info.matrix709 = (code & kIRFormat709Bit) != 0;
    info.alpha = code & kIRFormatAlphaMask;
    if (code & kIRFormatPacked422Bit) {
        info.layout = Layout::kUYVY;
        info.sample = Sample::k8u;
        info.bytesPerPixel = 2;
        info.hasAlphaSample = false;
    } else if ((code & kIRFormatDepthMask) == kIRFormatDepth10u) {
        info.layout = Layout::kR10;
        info.sample = Sample::k10u;
        info.bytesPerPixel = 4;
        info.hasAlphaSample = false;
    } else {
        info.layout = (code & kIRFormatVUYABit)   ? Layout::kVUYA
                      : (code & kIRFormatARGBBit) ? Layout::kARGB
                                                  : Layout::kBGRA;
        info.sample = (code & kIRFormatFloatBit)   ? Sample::k32f
                      : (code & kIRFormatDepth15u) ? Sample::k15u
                                                   : Sample::k8u;
        info.bytesPerPixel = info.sample == Sample::k32f ? 16 : info.sample == Sample::k15u ? 8 : 4;
    }
    // Without an alpha sample the pixels are opaque whatever the alpha bits say.
    if (!info.hasAlphaSample) info.alpha = kIRFormatAlphaIgnore;
    return true;
}

std::int64_t RowSize(const FormatInfo& info, int width) {
    if (width <= 0) return 0;
    if (info.layout == Layout::kUYVY) return (std::int64_t(width) + 1) / 2 * 4;
    return std::int64_t(width) * info.bytesPerPixel;
}

}  // namespace ir_detail

int IR_ZELPixelFormatToIRPixelFormat(const zel::PixelFormat& format) {
    for (const ir_detail::Entry& e : ir_detail::kEntries)
        if (e.format == format) return e.code;
    return 0;
}

zel::PixelFormat IR_IRPixelFormatToZELPixelFormat(int irFormat) {
    if (irFormat == kIRFormat_BGRX_8u) return zel::kPixelFormat_BGRX_4444_8u;
    const int canonical = ir_detail::CanonicalCode(irFormat);
    for (const ir_detail::Entry& e : ir_detail::kEntries)
        if (e.code == canonical && canonical != 0) return e.format;
    return zel::PixelFormat{};
}

zel::ColorSpace IR_PixelFormatToColorSpace(int irFormat) {
    ir_detail::FormatInfo info;
    if (!ir_detail::DescribeFormat(irFormat, info)) return zel::ColorSpace{};
    if (info.yuv) return zel::ZELColorSpaceFromSDKPredefinedColorSpace(info.matrix709 ? "BT.709" : "BT.601 525");
    if (info.sample == ir_detail::Sample::k32f) return zel::WorkingSpace::OR709();
    return zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
}

bool IR_IsOriginBottomLeft(int) {
    // Every frame of ours stores the bottom picture row at memory line 0.
    return true;
}
