// SPDX-License-Identifier: BSD-3-Clause
// Row kernels between the memory layouts and working pixels (four normalised floats), and the
// model/alpha transform between them. Integer codings: code = value * divisor + offset.
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "renderer_internal.h"

namespace ir_detail {
namespace {

// 8-bit video range: Y 16-235, C 16-240 around 128 (ITU-R BT.601-7 Table 3, BT.709-6 Table 4 item 6.4).
// 15u video range: the 8-bit codes times 128 (Y 2048-30080, C 2048-30720 around 16384), so that
// 8-bit and 15u video levels are the same fractions of white at 32768.
constexpr ChannelCoding kFloatCoding = {{0, 0, 0, 0}, {1, 1, 1, 1}, 0};
// Arrays are indexed in working order: slots 0, 1, 2 hold B, G, R or V, U, Y, and slot 3 holds
// alpha. The last member is the ceiling that encoding clamps to.
constexpr ChannelCoding kRGB8 = {{0, 0, 0, 0}, {255, 255, 255, 255}, 255};
// White is 32768, not 65535, so a stored code above 32768 decodes to more than 1.0 and is clamped
// to 32768 when it is packed again.
constexpr ChannelCoding kRGB15 = {{0, 0, 0, 0}, {32768, 32768, 32768, 32768}, 32768};
constexpr ChannelCoding kRGB10 = {{0, 0, 0, 0}, {1023, 1023, 1023, 1023}, 1023};
constexpr ChannelCoding kYUV8 = {{128, 128, 16, 0}, {224, 224, 219, 255}, 255};
// Colour offsets and divisors are those of kYUV8 times 128. Alpha has no video range and runs over
// the full 0-32768.
constexpr ChannelCoding kYUV15 = {{16384, 16384, 2048, 0}, {28672, 28672, 28032, 32768}, 32768};

// Scales, clamps, then rounds half up: 0.5 with divisor 255 and offset 0 gives 127.5, then 128.
// The clamps must come before the cast, because converting a float that does not fit in an int is
// undefined.
inline float Encode(float value, float divisor, float offset, float maximum) {
    float v = value * divisor + offset;
    v = v > 0.0f ? v : 0.0f;  // NaN goes to 0
    // This must follow the lower clamp: a NaN arriving here would fail the comparison and become
    // the maximum instead of 0.
    v = v < maximum ? v : maximum;
    return float(int(v + 0.5f));
}

// The copy through memcpy lets p have any alignment. The word is read in the byte order of the
// host.
inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// ---- four 8-bit samples --------------------------------------------------------------------
void Unpack8(const std::uint8_t* src, int count, bool reverse, const ChannelCoding& c, bool opaque, float* out) {
    // The vector loop and the scalar loop share i. With SSE2 a row of 10 pixels takes 8 in the
    // first loop and 2 in the second; without SSE2 the scalar loop does them all.
    int i = 0;
#if defined(__SSE2__)
    const __m128 offset = _mm_loadu_ps(c.offset);
    const __m128 divisor = _mm_loadu_ps(c.divisor);
    const __m128i zero = _mm_setzero_si128();
    // _mm_set_epi32 takes the highest lane first, so the set bits fall in lane 3, the alpha slot
    // of a working pixel.
    const __m128 alphaMask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    const __m128 one = _mm_set1_ps(1.0f);
    // The bound keeps each 16-byte load inside the count pixels of the row.
    for (; i + 4 <= count; i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        // Interleaving with zero widens the unsigned bytes without sign extension, first to 16 and
        // then to 32 bits, and keeps the pixels in order: p[0] is pixel i and p[3] is pixel i + 3.
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
        const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
        __m128i p[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero), _mm_unpacklo_epi16(hi, zero),
                        _mm_unpackhi_epi16(hi, zero)};
        for (int k = 0; k < 4; ++k) {
            // Reversing the lanes turns A, R, G, B into B, G, R, A. It has to happen before the
            // offset and divisor are applied, since those are in working order.
            if (reverse) p[k] = _mm_shuffle_epi32(p[k], _MM_SHUFFLE(0, 1, 2, 3));
            __m128 v = _mm_div_ps(_mm_sub_ps(_mm_cvtepi32_ps(p[k]), offset), divisor);
            // Clears lane 3 and puts 1.0 there, so the stored padding sample has no influence on
            // the result.
            if (opaque) v = _mm_or_ps(_mm_andnot_ps(alphaMask, v), _mm_and_ps(alphaMask, one));
            _mm_storeu_ps(out + 4 * (i + k), v);
        }
    }
#endif
    for (; i < count; ++i) {
        for (int k = 0; k < 4; ++k) {
            // Only the source index is mirrored; the output slot and its coding stay at k, which
            // matches the vector path.
            const int m = reverse ? 3 - k : k;
            out[4 * i + k] = (float(src[4 * i + m]) - c.offset[k]) / c.divisor[k];
        }
        if (opaque) out[4 * i + 3] = 1.0f;
    }
}

// The inverse of Unpack8. Both loops must give the same bytes for the same pixel, or the last few
// pixels of a row would differ from the rest, so any change to clamping or rounding belongs in
// both.
void Pack8(const float* in, int count, bool reverse, const ChannelCoding& c, bool opaque, std::uint8_t* dst) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 offset = _mm_loadu_ps(c.offset);
    const __m128 divisor = _mm_loadu_ps(c.divisor);
    const __m128 maximum = _mm_set1_ps(c.maximum);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 alphaMask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    for (; i + 4 <= count; i += 4) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) {
            __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(in + 4 * (i + k)), divisor), offset);
            // The order of the operands matters: maxps returns its second operand when either one
            // is NaN, so zero has to stand second.
            v = _mm_min_ps(_mm_max_ps(v, zero), maximum);  // maxps answers 0 for NaN
            // Alpha is replaced after the clamp and before the half is added: 255 + 0.5 truncates
            // back to 255.
            if (opaque) v = _mm_or_ps(_mm_andnot_ps(alphaMask, v), _mm_and_ps(alphaMask, maximum));
            // The conversion truncates whatever the current rounding mode is, so adding a half
            // first rounds half up just as Encode does.
            q[k] = _mm_cvttps_epi32(_mm_add_ps(v, half));
            if (reverse) q[k] = _mm_shuffle_epi32(q[k], _MM_SHUFFLE(0, 1, 2, 3));
        }
        // Both packs saturate, but the values already lie between 0 and the ceiling of an 8-bit
        // coding, so they only narrow here and keep the pixel order.
        const __m128i words = _mm_packs_epi32(q[0], q[1]);
        const __m128i words2 = _mm_packs_epi32(q[2], q[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_packus_epi16(words, words2));
    }
#endif
    for (; i < count; ++i) {
        for (int k = 0; k < 4; ++k) {
            const float v =
                (opaque && k == 3) ? c.maximum : Encode(in[4 * i + k], c.divisor[k], c.offset[k], c.maximum);
            dst[4 * i + (reverse ? 3 - k : k)] = std::uint8_t(v);
        }
    }
}

// ---- four 16-bit samples (15u) ---------------------------------------------------------------
void Unpack16(const std::uint8_t* src, int count, bool reverse, const ChannelCoding& c, bool opaque, float* out) {
    for (int i = 0; i < count; ++i) {
        std::uint16_t s[4];
        // Copying the pixel into a local array permits a row that is not aligned to 2 bytes.
        std::memcpy(s, src + 8 * i, 8);
        for (int k = 0; k < 4; ++k) out[4 * i + k] = (float(s[reverse ? 3 - k : k]) - c.offset[k]) / c.divisor[k];
        if (opaque) out[4 * i + 3] = 1.0f;
    }
}

void Pack16(const float* in, int count, bool reverse, const ChannelCoding& c, bool opaque, std::uint8_t* dst) {
    for (int i = 0; i < count; ++i) {
        std::uint16_t s[4];
        for (int k = 0; k < 4; ++k) {
            const float v =
                (opaque && k == 3) ? c.maximum : Encode(in[4 * i + k], c.divisor[k], c.offset[k], c.maximum);
            // The ceiling of the 15u codings, 32768, fits an unsigned 16-bit sample but not a
            // signed one.
            s[reverse ? 3 - k : k] = std::uint16_t(v);
        }
        std::memcpy(dst + 8 * i, s, 8);
    }
}

// ---- four floats -----------------------------------------------------------------------------
void UnpackFloat(const std::uint8_t* src, int count, bool reverse, bool opaque, float* out) {
    // With neither reordering nor forced alpha the memory layout equals the working layout, so the
    // bits pass unchanged, including negative values, values above 1 and NaN.
    if (!reverse && !opaque) {
        std::memmove(out, src, std::size_t(count) * 16);
        return;
    }
    for (int i = 0; i < count; ++i) {
        float s[4];
        std::memcpy(s, src + 16 * i, 16);
        if (reverse) {
            out[4 * i] = s[3];
            out[4 * i + 1] = s[2];
            out[4 * i + 2] = s[1];
            out[4 * i + 3] = s[0];
        } else {
            std::memcpy(out + 4 * i, s, 16);
        }
        // Comes after the reordering, when alpha is in slot 3 for both layouts.
        if (opaque) out[4 * i + 3] = 1.0f;
    }
}

void PackFloat(const float* in, int count, bool reverse, bool opaque, std::uint8_t* dst) {
    if (!reverse && !opaque) {
        std::memmove(dst, in, std::size_t(count) * 16);
        return;
    }
    for (int i = 0; i < count; ++i) {
        float s[4];
        std::memcpy(s, in + 4 * i, 16);
        // Done before the reversal, while alpha is still in slot 3; for a reversed pixel the 1.0
        // then lands in the first float in memory.
        if (opaque) s[3] = 1.0f;
        if (reverse) {
            const float t[4] = {s[3], s[2], s[1], s[0]};
            std::memcpy(dst + 16 * i, t, 16);
        } else {
            std::memcpy(dst + 16 * i, s, 16);
        }
    }
}

// ---- 4:2:2 U Y0 V Y1 -----------------------------------------------------------------------------
void UnpackUYVY(const std::uint8_t* src, int count, float* out) {
    const ChannelCoding& c = kYUV8;
    // Each step takes one four-byte pair, two bytes per pixel. src must point at the start of a
    // pair, otherwise luma bytes would be read as chroma.
    for (int i = 0; i < count; i += 2) {
        const std::uint8_t* pair = src + 2 * i;
        const float u = (float(pair[0]) - c.offset[1]) / c.divisor[1];
        const float v = (float(pair[2]) - c.offset[0]) / c.divisor[0];
        float* p = out + 4 * i;
        p[0] = v;
        p[1] = u;
        p[2] = (float(pair[1]) - c.offset[2]) / c.divisor[2];
        p[3] = 1.0f;
        // Both pixels of a pair get the same chroma. With an odd count the second pixel of the
        // last pair is left out, so out receives exactly 4 * count floats.
        if (i + 1 < count) {
            p[4] = v;
            p[5] = u;
            p[6] = (float(pair[3]) - c.offset[2]) / c.divisor[2];
            p[7] = 1.0f;
        }
    }
}

void PackUYVY(const float* in, int count, std::uint8_t* dst) {
    const ChannelCoding& c = kYUV8;
    for (int i = 0; i < count; i += 2) {
        const float* p = in + 4 * i;
        const bool both = i + 1 < count;
        // Chroma of the pair: the mean of its two pixels.
        const float v = both ? 0.5f * (p[0] + p[4]) : p[0];
        // With an odd count the last pixel has no partner, and in + 4 * i + 4 would lie past the
        // input, so its own chroma is used.
        const float u = both ? 0.5f * (p[1] + p[5]) : p[1];
        std::uint8_t* pair = dst + 2 * i;
        pair[0] = std::uint8_t(Encode(u, c.divisor[1], c.offset[1], c.maximum));
        pair[1] = std::uint8_t(Encode(p[2], c.divisor[2], c.offset[2], c.maximum));
        pair[2] = std::uint8_t(Encode(v, c.divisor[0], c.offset[0], c.maximum));
        // A lone last pixel repeats its luma, so a whole pair is still written: a count of 5
        // writes 12 bytes, and the row must have room for them.
        pair[3] = both ? std::uint8_t(Encode(p[6], c.divisor[2], c.offset[2], c.maximum)) : pair[1];
    }
}

// ---- packed 10-bit RGB ----------------------------------------------------------------------------
void UnpackR10(const std::uint8_t* src, int count, float* out) {
    // Slot 0 comes from the low ten bits, slot 1 from bits 10-19 and slot 2 from bits 20-29. The
    // top two bits are ignored and alpha is 1.
    for (int i = 0; i < count; ++i) {
        const std::uint32_t w = Load32(src + 4 * i);
        out[4 * i] = float(w & 0x3FF) / 1023.0f;
        out[4 * i + 1] = float((w >> 10) & 0x3FF) / 1023.0f;
        out[4 * i + 2] = float((w >> 20) & 0x3FF) / 1023.0f;
        out[4 * i + 3] = 1.0f;
    }
}

void PackR10(const float* in, int count, std::uint8_t* dst) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t b = std::uint32_t(Encode(in[4 * i], 1023.0f, 0.0f, 1023.0f));
        const std::uint32_t g = std::uint32_t(Encode(in[4 * i + 1], 1023.0f, 0.0f, 1023.0f));
        const std::uint32_t r = std::uint32_t(Encode(in[4 * i + 2], 1023.0f, 0.0f, 1023.0f));
        // The fields cannot spill into each other because Encode limits each to 1023. The top two
        // bits are written as zero and the alpha of the working pixel is dropped.
        const std::uint32_t w = b | (g << 10) | (r << 20);
        std::memcpy(dst + 4 * i, &w, 4);
    }
}

}  // namespace

// The float coding has a ceiling of 0, so it must not be passed to Encode, which would turn every
// value into 0; the float kernels take no coding.
ChannelCoding CodingOf(const FormatInfo& info) {
    switch (info.sample) {
        case Sample::k32f:
            return kFloatCoding;
        case Sample::k10u:
            return kRGB10;
        case Sample::k15u:
            return info.yuv ? kYUV15 : kRGB15;
        case Sample::k8u:
            break;
    }
    return info.yuv ? kYUV8 : kRGB8;
}

// first is a pixel index into the row and out needs room for 4 * count floats. The packed layouts
// are handled before the switch on sample type because their pixels are not four equal samples.
// For the 4:2:2 layout first must be even.
void UnpackRow(const FormatInfo& info, const std::uint8_t* row, int first, int count, float* out) {
    if (count <= 0) return;
    const bool reverse = info.layout == Layout::kARGB;
    const bool opaque = info.alpha == kIRFormatAlphaIgnore;
    switch (info.layout) {
        case Layout::kUYVY:
            UnpackUYVY(row + 2 * std::ptrdiff_t(first), count, out);
            return;
        case Layout::kR10:
            UnpackR10(row + 4 * std::ptrdiff_t(first), count, out);
            return;
        default:
            break;
    }
    // Widening first before the multiplication keeps the byte offset from overflowing an int.
    const std::uint8_t* src = row + std::ptrdiff_t(first) * info.bytesPerPixel;
    switch (info.sample) {
        case Sample::k8u:
            Unpack8(src, count, reverse, CodingOf(info), opaque, out);
            return;
        case Sample::k15u:
            Unpack16(src, count, reverse, CodingOf(info), opaque, out);
            return;
        default:
            UnpackFloat(src, count, reverse, opaque, out);
            return;
    }
}

// Mirrors UnpackRow and must stay in step with it in layout, coding and the treatment of ignored
// alpha. A format that ignores alpha gets full alpha written, whatever the working pixel holds.
void PackRow(const FormatInfo& info, const float* in, int first, int count, std::uint8_t* row) {
    if (count <= 0) return;
    const bool reverse = info.layout == Layout::kARGB;
    const bool opaque = info.alpha == kIRFormatAlphaIgnore;
    switch (info.layout) {
        case Layout::kUYVY:
            PackUYVY(in, count, row + 2 * std::ptrdiff_t(first));
            return;
        case Layout::kR10:
            PackR10(in, count, row + 4 * std::ptrdiff_t(first));
            return;
        default:
            break;
    }
    std::uint8_t* dst = row + std::ptrdiff_t(first) * info.bytesPerPixel;
    switch (info.sample) {
        case Sample::k8u:
            Pack8(in, count, reverse, CodingOf(info), opaque, dst);
            return;
        case Sample::k15u:
            Pack16(in, count, reverse, CodingOf(info), opaque, dst);
            return;
        default:
            PackFloat(in, count, reverse, opaque, dst);
            return;
    }
}

void LumaWeights(bool matrix709, double& kr, double& kb) {
    if (matrix709) {
        kr = 0.2126;  // ITU-R BT.709-6 Table 3 item 3.2
        kb = 0.0722;
    } else {
        kr = 0.299;  // ITU-R BT.601-7 Table 3 item 3.2
        kb = 0.114;
    }
}

namespace {
// (R, G, B) = M (Y, Cb, Cr) with Cb, Cr centred on 0 in [-0.5, 0.5].
Matrix3d YUVToRGB(bool matrix709) {
    // The chroma factors invert Cr = (R - Y) / (2 (1 - kr)) and the same for Cb and B: with the
    // BT.709 weights R = Y + 1.5748 Cr and B = Y + 1.8556 Cb. The green row follows from solving
    // the luma sum for G.
    double kr, kb;
    LumaWeights(matrix709, kr, kb);
    const double kg = 1.0 - kr - kb;
    return Matrix3d{{1.0, 0.0, 2.0 * (1.0 - kr), 1.0, -2.0 * kb * (1.0 - kb) / kg, -2.0 * kr * (1.0 - kr) / kg, 1.0,
                     2.0 * (1.0 - kb), 0.0}};
}
Matrix3d RGBToYUV(bool matrix709) {
    // The luma weights sum to 1 and each chroma row sums to 0, so a grey R = G = B = g gives Y = g
    // and no chroma.
    double kr, kb;
    LumaWeights(matrix709, kr, kb);
    const double kg = 1.0 - kr - kb;
    return Matrix3d{{kr, kg, kb, -kr / (2.0 * (1.0 - kb)), -kg / (2.0 * (1.0 - kb)), 0.5, 0.5, -kg / (2.0 * (1.0 - kr)),
                     -kb / (2.0 * (1.0 - kr))}};
}
Matrix3d Multiply(const Matrix3d& a, const Matrix3d& b) {
    // Must start at zero, since the loop accumulates into it. The product applies b first and then
    // a.
    Matrix3d r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i * 3 + j] += a.m[i * 3 + k] * b.m[k * 3 + j];
    return r;
}
}  // namespace

ModelTransform MakeModelTransform(const FormatInfo& source, const FormatInfo& destination) {
    ModelTransform t;
    Matrix3d m{};
    bool haveMatrix = false;
    if (source.yuv && !destination.yuv) {
        m = YUVToRGB(source.matrix709);
        haveMatrix = true;
    } else if (!source.yuv && destination.yuv) {
        m = RGBToYUV(destination.matrix709);
        haveMatrix = true;
    } else if (source.yuv && destination.yuv && source.matrix709 != destination.matrix709) {
        // Goes through RGB, but as one combined matrix: the right-hand factor decodes with the
        // source weights, the left-hand one encodes with those of the destination.
        m = Multiply(RGBToYUV(destination.matrix709), YUVToRGB(source.matrix709));
        haveMatrix = true;
    }
    if (haveMatrix) {
        t.matrix = true;
        // The matrices are built and multiplied in double and narrowed to float only here.
        for (int i = 0; i < 9; ++i) t.m[i] = float(m.m[i]);
    }
    // Only a change between straight and premultiplied needs work; if either side ignores alpha,
    // both flags stay false and the colours are taken as they are.
    t.unpremultiply = source.alpha == kIRFormatAlphaPremultiplied && destination.alpha == kIRFormatAlphaStraight;
    t.premultiply = source.alpha == kIRFormatAlphaStraight && destination.alpha == kIRFormatAlphaPremultiplied;
    t.identity = !t.matrix && !t.unpremultiply && !t.premultiply;
    return t;
}

// Works in place on working pixels. At most one of the two alpha steps is set by
// MakeModelTransform: dividing comes before the matrix and multiplying after it. Alpha itself is
// not changed.
void ApplyModelTransform(const ModelTransform& t, float* pixels, int count) {
    if (t.identity) return;
    for (int i = 0; i < count; ++i) {
        float* p = pixels + 4 * i;
        const float a = p[3];
        // Zero, negative and NaN alpha fail this test, so such a pixel keeps its colour and is not
        // divided.
        if (t.unpremultiply && a > 0.0f) {
            p[0] /= a;
            p[1] /= a;
            p[2] /= a;
        }
        if (t.matrix) {
            // The matrix takes its components as R, G, B or Y, Cb, Cr, the reverse of the slot
            // order, so slot 2 comes first. The copies are needed because the slots are
            // overwritten one by one.
            const float x2 = p[2], x1 = p[1], x0 = p[0];
            p[2] = t.m[0] * x2 + t.m[1] * x1 + t.m[2] * x0;
            p[1] = t.m[3] * x2 + t.m[4] * x1 + t.m[5] * x0;
            p[0] = t.m[6] * x2 + t.m[7] * x1 + t.m[8] * x0;
        }
        if (t.premultiply) {
            p[0] *= a;
            p[1] *= a;
            p[2] *= a;
        }
    }
}

int CheckBuffer(const void* pixels, int rowBytes, const FormatInfo& info, int width, int height) {
    if (pixels == nullptr) return kIRErrorBadArgument;
    // A negative rowBytes is allowed for images stored bottom up, so its size is what counts. It
    // is widened first because the magnitude of the smallest int does not fit an int. A single row
    // has no stride to check.
    if (height > 1 && std::llabs(static_cast<long long>(rowBytes)) < RowSize(info, width)) return kIRErrorBadArgument;
    return 0;
}

}  // namespace ir_detail
