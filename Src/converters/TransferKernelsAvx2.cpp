// AVX2 kernels of the common curves. Every curve runs in double lanes: the double-precision
// curves as they are defined, the single-precision ones with each float operation rounded back to
// float, so both give the floats the scalar curves give (within single-precision rounding).
#include "converters/TransferFormulas.h"
#include "converters/VectorKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include "converters/VectorMathAvx2.h"

namespace CSC {
namespace kernels {
namespace {

using namespace vmath;

// Power law on |x|; the exponent is the float the scalar curve uses (g, or the float 1/g).
struct PowerOp {
    double exponent;
    template <int N>
    CSC_AVX2 Pack<N> operator()(const Pack<N>& a) const {
        return PowForFloat(a, exponent);
    }
};

struct SrgbDecodeOp {
    double gamma;
    template <int N>
    CSC_AVX2 Pack<N> operator()(const Pack<N>& a) const {
        const Pack<N> base = RoundToFloat(Div(RoundToFloat(Add(a, Splat<N>(double(curves::kSrgbOffset)))),
                                              Splat<N>(double(curves::kSrgbScale))));
        const Pack<N> linear = Div(a, Splat<N>(double(curves::kSrgbLinearSlope)));
        return Blend(linear, PowForFloat(base, gamma), CmpGreaterEqual(a, Splat<N>(double(curves::kSrgbDecodeBreak))));
    }
};

struct SrgbEncodeOp {
    double inverse;
    template <int N>
    CSC_AVX2 Pack<N> operator()(const Pack<N>& a) const {
        // 1.055 p - 0.055 in double, with the exact decimal 1.055 and the widened float 0.055.
        const Pack<N> p = RoundToFloat(PowForFloat(a, inverse));
        const Pack<N> power = Sub(Mul(Splat<N>(1.055), p), Splat<N>(double(curves::kSrgbOffset)));
        const Pack<N> linear = Mul(Splat<N>(double(curves::kSrgbLinearSlope)), a);
        return Blend(power, linear, CmpLessEqual(a, Splat<N>(double(curves::kSrgbEncodeBreak))));
    }
};

struct PqEotfOp {
    template <int N>
    CSC_AVX2 Pack<N> operator()(const Pack<N>& a) const {
        const Pack<N> p = Pow(a, curves::kPqInverseM2);
        const Pack<N> r = Div(Sub(p, Splat<N>(curves::kPqC1)), Sub(Splat<N>(curves::kPqC2), Mul(Splat<N>(curves::kPqC3), p)));
        // max(0, r) keeps a NaN r, as the scalar curve does.
        return Mul(Splat<N>(curves::kPqPeak), Pow(Max(Splat<N>(0.0), r), curves::kPqInverseM1));
    }
};

struct PqInverseEotfOp {
    template <int N>
    CSC_AVX2 Pack<N> operator()(const Pack<N>& a) const {
        // p = (a / 10000)^m1. For a = 0 the smallest normal double stands in: p is then about
        // 1e-49, which leaves q at c1 as p = 0 does. Infinity and NaN are settled at the end.
        const Pack<N> scaled = Max(Splat<N>(kSmallestNormal), Mul(a, Splat<N>(1.0 / curves::kPqPeak)));
        const Pack<N> p = ExpNarrow(Mul(Splat<N>(curves::kPqM1), Log(scaled)));
        // q = (c2 p + c1) / (c3 p + 1) lies between c1 and c2 / c3 (0.836 to 1.009), so ln q needs no
        // range reduction: ln q = 2 atanh((q - 1) / (q + 1)), one division for both quotients.
        const Pack<N> t = Div(MulAdd(p, curves::kPqC2 - curves::kPqC3, curves::kPqC1 - 1.0),
                              MulAdd(p, curves::kPqC2 + curves::kPqC3, curves::kPqC1 + 1.0));
        const Pack<N> y = ExpNarrow(Mul(Splat<N>(curves::kPqM2), TwoAtanh(t)));
        // Infinity and NaN give NaN, as (c2 p + c1) / (c3 p + 1) does for them: all-ones is a NaN.
        return Or(y, CmpNotLess(a, Splat<N>(__builtin_inf())));
    }
};

// No curve: the values pass as they are.
struct SkipOp {};

// N groups of four floats through an odd curve: widened, |x| computed, the sign put back,
// rounded to float.
template <int N, class Op>
CSC_AVX2 inline void Odd(const Op& op, __m128* x) {
    const __m128 signMask = _mm_set1_ps(-0.0f);
    Pack<N> a;
    for (int k = 0; k < N; ++k) a.v[k] = _mm256_cvtps_pd(_mm_andnot_ps(signMask, x[k]));
    const Pack<N> y = op(a);
    for (int k = 0; k < N; ++k) x[k] = _mm_or_ps(_mm256_cvtpd_ps(y.v[k]), _mm_and_ps(signMask, x[k]));
}
template <int N>
CSC_AVX2 inline void Odd(const SkipOp&, __m128*) {}

// Sixteen pixels as twelve groups of four floats: the B of every group, then G, then R, so that
// the three channels go through a curve in lockstep (enough independent chains to keep the units
// busy through a curve's long dependency chain). Alpha stays in q.
constexpr int kBlockPixels = 16;
constexpr int kGroups = kBlockPixels / 4;

struct Block {
    __m128 q[4 * kGroups];
    __m128 c[3 * kGroups];
};

CSC_AVX2 inline void LoadBlock(const float* p, Block& b) {
    for (int k = 0; k < 4 * kGroups; ++k) b.q[k] = _mm_loadu_ps(p + 4 * k);
    for (int k = 0; k < kGroups; ++k) _MM_TRANSPOSE4_PS(b.q[4 * k], b.q[4 * k + 1], b.q[4 * k + 2], b.q[4 * k + 3]);
    for (int k = 0; k < kGroups; ++k) {
        b.c[k] = b.q[4 * k];
        b.c[kGroups + k] = b.q[4 * k + 1];
        b.c[2 * kGroups + k] = b.q[4 * k + 2];
    }
}

CSC_AVX2 inline void StoreBlock(Block& b, float* p) {
    for (int k = 0; k < kGroups; ++k) {
        b.q[4 * k] = b.c[k];
        b.q[4 * k + 1] = b.c[kGroups + k];
        b.q[4 * k + 2] = b.c[2 * kGroups + k];
    }
    for (int k = 0; k < kGroups; ++k) _MM_TRANSPOSE4_PS(b.q[4 * k], b.q[4 * k + 1], b.q[4 * k + 2], b.q[4 * k + 3]);
    for (int k = 0; k < 4 * kGroups; ++k) _mm_storeu_ps(p + 4 * k, b.q[k]);
}

// The matrix in float exactly as CSMatrix::ApplyToPixel computes it (no fused multiply-add).
CSC_AVX2 inline void MatrixOnBlock(const __m128* m, Block& b) {
    __m128 d[3 * kGroups];
    for (int k = 0; k < kGroups; ++k) {
        const __m128 blue = b.c[k], green = b.c[kGroups + k], red = b.c[2 * kGroups + k];
        d[2 * kGroups + k] =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[0], red), _mm_mul_ps(m[1], green)), _mm_mul_ps(m[2], blue));
        d[kGroups + k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[3], red), _mm_mul_ps(m[4], green)), _mm_mul_ps(m[5], blue));
        d[k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[6], red), _mm_mul_ps(m[7], green)), _mm_mul_ps(m[8], blue));
    }
    for (int k = 0; k < 3 * kGroups; ++k) b.c[k] = d[k];
}

// Whole blocks in place; the tail goes through the same code in a padded copy, so every pixel
// sees the same arithmetic.
template <class BlockFn>
CSC_AVX2 inline void EachBlock(float* pixels, int count, const BlockFn& run) {
    int i = 0;
    for (; i + kBlockPixels <= count; i += kBlockPixels) run(pixels + 4 * i);
    if (i < count) {
        float tail[4 * kBlockPixels] = {};
        const int n = count - i;
        for (int k = 0; k < 4 * n; ++k) tail[k] = pixels[4 * i + k];
        run(tail);
        for (int k = 0; k < 4 * n; ++k) pixels[4 * i + k] = tail[k];
    }
}

template <class Op>
CSC_AVX2 void CurveOnPixels(const Op& op, float* pixels, int count) {
    EachBlock(pixels, count, [&op](float* p) CSC_AVX2 {
        Block b;
        LoadBlock(p, b);
        Odd<3 * kGroups>(op, b.c);
        StoreBlock(b, p);
    });
}

template <class Decode, class Encode>
CSC_AVX2 void FusedOnPixels(const Decode& decode, const float* matrix, const Encode& encode, float* pixels, int count) {
    __m128 m[9];
    for (int k = 0; k < 9; ++k) m[k] = _mm_set1_ps(matrix[k]);
    EachBlock(pixels, count, [&](float* p) CSC_AVX2 {
        Block b;
        LoadBlock(p, b);
        Odd<3 * kGroups>(decode, b.c);
        MatrixOnBlock(m, b);
        Odd<3 * kGroups>(encode, b.c);
        StoreBlock(b, p);
    });
}

// The operation object of a vector form for a gamma; the exponent is the float the scalar curve
// uses (g, or the float 1/g).
template <class F>
CSC_AVX2 void WithOp(VectorCurve curve, float gamma, const F& f) {
    const double g = gamma, inverse = 1.0f / gamma;
    switch (curve) {
        case VectorCurve::kPowerDecode:
            return f(PowerOp{g});
        case VectorCurve::kPowerEncode:
            return f(PowerOp{inverse});
        case VectorCurve::kSrgbDecode:
            return f(SrgbDecodeOp{g});
        case VectorCurve::kSrgbEncode:
            return f(SrgbEncodeOp{inverse});
        case VectorCurve::kPqEotf:
            return f(PqEotfOp{});
        case VectorCurve::kPqInverseEotf:
            return f(PqInverseEotfOp{});
        case VectorCurve::kSkip:
        case VectorCurve::kNone:
            return f(SkipOp{});
    }
}

template <VectorCurve curve>
CSC_AVX2 void CurveKernelOf(float* pixels, int count, float gamma) {
    WithOp(curve, gamma, [&](const auto& op) CSC_AVX2 { CurveOnPixels(op, pixels, count); });
}
void SkipPixels(float*, int, float) {}

template <VectorCurve decode, VectorCurve encode>
CSC_AVX2 void FusedKernelOf(float* pixels, int count, float decodeGamma, const float* matrix, float encodeGamma) {
    WithOp(decode, decodeGamma, [&](const auto& decodeOp) CSC_AVX2 {
        WithOp(encode, encodeGamma,
               [&](const auto& encodeOp) CSC_AVX2 { FusedOnPixels(decodeOp, matrix, encodeOp, pixels, count); });
    });
}

// The kernels of the vector forms, in the order of VectorCurve.
template <VectorCurve decode>
constexpr FusedKernel kFusedRow[] = {
    nullptr,
    FusedKernelOf<decode, VectorCurve::kSkip>,
    FusedKernelOf<decode, VectorCurve::kPowerDecode>,
    FusedKernelOf<decode, VectorCurve::kPowerEncode>,
    FusedKernelOf<decode, VectorCurve::kSrgbDecode>,
    FusedKernelOf<decode, VectorCurve::kSrgbEncode>,
    FusedKernelOf<decode, VectorCurve::kPqEotf>,
    FusedKernelOf<decode, VectorCurve::kPqInverseEotf>,
};
constexpr const FusedKernel* kFused[] = {
    nullptr,
    kFusedRow<VectorCurve::kSkip>,
    kFusedRow<VectorCurve::kPowerDecode>,
    kFusedRow<VectorCurve::kPowerEncode>,
    kFusedRow<VectorCurve::kSrgbDecode>,
    kFusedRow<VectorCurve::kSrgbEncode>,
    kFusedRow<VectorCurve::kPqEotf>,
    kFusedRow<VectorCurve::kPqInverseEotf>,
};
constexpr PixelsKernel kCurves[] = {
    nullptr,
    SkipPixels,
    CurveKernelOf<VectorCurve::kPowerDecode>,
    CurveKernelOf<VectorCurve::kPowerEncode>,
    CurveKernelOf<VectorCurve::kSrgbDecode>,
    CurveKernelOf<VectorCurve::kSrgbEncode>,
    CurveKernelOf<VectorCurve::kPqEotf>,
    CurveKernelOf<VectorCurve::kPqInverseEotf>,
};
constexpr std::size_t kForms = sizeof kCurves / sizeof kCurves[0];

}  // namespace

namespace avx2 {

bool Available() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

PixelsKernel CurveKernel(VectorCurve curve) {
    const auto i = static_cast<std::size_t>(curve);
    return i < kForms ? kCurves[i] : nullptr;
}

FusedKernel FusedKernelFor(VectorCurve decode, VectorCurve encode) {
    const auto d = static_cast<std::size_t>(decode), e = static_cast<std::size_t>(encode);
    return d > 0 && d < kForms && e > 0 && e < kForms ? kFused[d][e] : nullptr;
}

}  // namespace avx2
}  // namespace kernels
}  // namespace CSC

#else

namespace CSC {
namespace kernels {
namespace avx2 {
bool Available() { return false; }
PixelsKernel CurveKernel(VectorCurve) { return nullptr; }
FusedKernel FusedKernelFor(VectorCurve, VectorCurve) { return nullptr; }
}  // namespace avx2
}  // namespace kernels
}  // namespace CSC

#endif
