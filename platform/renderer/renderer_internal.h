// SPDX-License-Identifier: BSD-3-Clause
// Shared internals of the renderer library: format descriptions and double-precision matrices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer.h"
#include "zelcore.h"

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
    int code = 0;       // as given, alpha variant included
    int canonical = 0;  // the code with the format's own alpha handling
    Layout layout = Layout::kBGRA;
    Sample sample = Sample::k8u;
    bool yuv = false;
    bool matrix709 = false;
    int alpha = 4;  // 4 straight, 8 premultiplied, 12 ignored (or no alpha sample)
    bool hasAlphaSample = true;
    int bytesPerPixel = 4;  // 2 for 4:2:2 (whole pairs per row)
};

// Fills info and answers true for a supported renderer format code.
bool DescribeFormat(int code, FormatInfo& info);
// Bytes of width pixels; 4:2:2 rows rounded up to whole pairs.
std::int64_t RowSize(const FormatInfo& info, int width);

}  // namespace ir_detail

namespace ir_detail {

// Sample coding of a format in working order (channel 0 B or V, 1 G or U, 2 R or Y, 3 A):
// normalised value = (code - offset) / divisor; code = clamp(round(value * divisor + offset), 0, max).
struct ChannelCoding {
    float offset[4];
    float divisor[4];
    float maximum;
};
ChannelCoding CodingOf(const FormatInfo& info);

// Whether memory order equals working order (B G R A or V U Y A).
inline bool WorkingOrder(const FormatInfo& info) {
    return info.layout == Layout::kBGRA || info.layout == Layout::kVUYA;
}
// Whether the format's pixels are four floats in working order (readable as working pixels).
inline bool IsWorkingFloat(const FormatInfo& info) { return info.sample == Sample::k32f && WorkingOrder(info); }

// Unpacks count pixels, starting at pixel first of a row, into working pixels (4 floats each,
// normalised, in the format's own model: RGB or YUV). Alpha becomes 1 for formats whose alpha is
// ignored or absent. For 4:2:2, first is even.
void UnpackRow(const FormatInfo& info, const std::uint8_t* row, int first, int count, float* out);
// Packs count working pixels into the row from pixel first on; integers rounded and clamped, floats
// not clamped; alpha written as the maximum when the format ignores it. For 4:2:2, first is even;
// an odd count is allowed only at the end of a row.
void PackRow(const FormatInfo& info, const float* in, int first, int count, std::uint8_t* row);

// Model and alpha change between two formats, decided once per call.
struct ModelTransform {
    bool identity = true;
    bool matrix = false;
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // on (ch2, ch1, ch0)
    bool unpremultiply = false;
    bool premultiply = false;
};
ModelTransform MakeModelTransform(const FormatInfo& source, const FormatInfo& destination);
void ApplyModelTransform(const ModelTransform& t, float* pixels, int count);

// Luma weights of a format's YUV matrix.
void LumaWeights(bool matrix709, double& kr, double& kb);

// Validation shared by the entry points: 0, or a negative code.
int CheckBuffer(const void* pixels, int rowBytes, const FormatInfo& info, int width, int height);

// Pixels processed per scratch chunk (even, so 4:2:2 pairs never straddle chunks).
constexpr int kChunkPixels = 256;

// Where rows are written: through the caches, or past them with streaming stores.
enum class RowStores { kCached, kStreaming };

// The half-way blends of the cross-dissolve over bytes bytes of 8-bit, 16-bit or float samples:
// d := the blend of a and b; and d := the blend of (the blend of a and b) and c, bit for bit the
// two blends, in one pass. Operands are the same memory or apart. Streaming stores are used where
// asked for and d is 16-byte aligned; after the last row, FinishStreamingStores orders them
// before the stores that follow.
void HalfWayRow(Sample sample, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, std::int64_t bytes,
                RowStores stores);
void HalfWayRowWithCentre(Sample sample, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                          std::uint8_t* d, std::int64_t bytes, RowStores stores);
void FinishStreamingStores();

// Streaming stores for destinations whose height lines of rowSize bytes, rowBytes apart, span at
// least the streaming span: there the destination would not stay in the caches for its next
// reader anyway, and skipping the read of each line before it is overwritten saves a third of the
// memory traffic. Tests lower the span to reach the streaming rows with small buffers, and restore
// it with kDefaultStreamingSpan.
RowStores StoresForLines(int rowBytes, int height, std::int64_t rowSize);
// About a 1920x1080 float frame: more than a last-level cache keeps for one thread while the
// sources pass through it too, and well above the smaller frames (8-bit 1080p 8 MB, 16-bit 1080p
// 16 MB), which the next reader can still find in the cache.
constexpr std::int64_t kDefaultStreamingSpan = std::int64_t(24) << 20;
void UseStreamingStoresFrom(std::int64_t spanBytes);

}  // namespace ir_detail

namespace ir_detail {

// A row kernel of the colour-space classes: width B G R A float pixels from source to
// destination (the same row, or rows apart) as the prepared plan says. Kernels assume the
// caller's floating-point mode counts subnormals as zero.
using RowKernel = void (*)(const float* source, float* destination, int width, const IR::RowConversion::Plan& plan);
// The kernel of a prepared operation for an instruction set.
RowKernel RowKernelFor(int operation, zel::InstructionSet set);

// V U Y A rows to B G R A rows and back with the BT.2020 luma weights, in place or not.
void Bt2020YuvToRgbRow(const float* source, float* destination, int width);
void Bt2020RgbToYuvRow(const float* source, float* destination, int width);

}  // namespace ir_detail
