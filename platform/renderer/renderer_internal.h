// Shared internals of the renderer library: format descriptions and double-precision matrices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer.h"

namespace ir_detail {

struct Matrix3d {
    double m[9];
};

bool RGBToXYZFromPrimaries(const IR::ColorPrimaries& primaries, Matrix3d& out);
Matrix3d ConversionMatrixDouble(const IR::ColorPrimaries& source, bool sourceAdapted,
                                const IR::ColorPrimaries& destination, bool destinationAdapted);
const IR::ColorPrimaries& BT709Primaries();
const IR::ColorPrimaries& BT2020Primaries();

// Memory layouts of the renderer formats.
enum class Layout : std::uint8_t {
    kBGRA,  // four samples B G R A (or X)
    kARGB,  // four samples A R G B
    kVUYA,  // four samples V U Y A
    kUYVY,  // 4:2:2 pairs U Y0 V Y1, 8-bit
    kR10,   // one 32-bit word: R bits 20-29, G 10-19, B 0-9
};

enum class Sample : std::uint8_t { k8u, k15u, k32f, k10u };

struct FormatInfo {
    int code = 0;           // as given, alpha variant included
    int canonical = 0;      // the code with the format's own alpha handling
    Layout layout = Layout::kBGRA;
    Sample sample = Sample::k8u;
    bool yuv = false;
    bool matrix709 = false;
    int alpha = 4;          // 4 straight, 8 premultiplied, 12 ignored (or no alpha sample)
    bool hasAlphaSample = true;
    int bytesPerPixel = 4;  // 2 for 4:2:2 (whole pairs per row)
};

// Renderer format codes, all built on the pattern of the fixed ones (see pixel_formats.cpp).
constexpr int kIRFormat_BGRX_8u = 0x00C;
constexpr int kIRFormat_BGRA_15u = 0x044;
constexpr int kIRFormat_ARGB_15u = 0x1044;
constexpr int kIRFormat_ARGB_32f = 0x1104;
constexpr int kIRFormat_VUYA_8u = 0x805;
constexpr int kIRFormat_VUYA_8u_709 = 0xA05;
constexpr int kIRFormat_VUYA_15u = 0x845;
constexpr int kIRFormat_UYVY_8u = 0x40D;
constexpr int kIRFormat_RGB_10u = 0x08C;

// Fills info and answers true for a supported renderer format code.
bool DescribeFormat(int code, FormatInfo& info);
// Bytes of width pixels; 4:2:2 rows rounded up to whole pairs.
std::int64_t RowSize(const FormatInfo& info, int width);

}  // namespace ir_detail
