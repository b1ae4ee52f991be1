// AVX2 kernels of the common curves. Every curve runs in double lanes: the double-precision
// curves as they are defined, the single-precision ones with each float operation rounded back to
// float, so both give the floats the scalar curves give (within single-precision rounding).
#include "converters/TransferCurves.h"
#include "converters/TransferKernels.h"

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

// Chains run in lockstep per pass: enough to cover a curve's dependency chain, few enough to
// stay in registers. The two-stage PQ curves gain from more, the power curves do not.
template <class Op>
constexpr int kChains = 4;
template <>
constexpr int kChains<PqEotfOp> = 12;
template <>
constexpr int kChains<PqInverseEotfOp> = 12;

template <class Op>
CSC_AVX2 void Run(const Op& op, float* values, int count) {
    constexpr int kValues = 4 * kChains<Op>;
    int i = 0;
    __m128 x[kChains<Op>];
    for (; i + kValues <= count; i += kValues) {
        for (int k = 0; k < kChains<Op>; ++k) x[k] = _mm_loadu_ps(values + i + 4 * k);
        Odd<kChains<Op>>(op, x);
        for (int k = 0; k < kChains<Op>; ++k) _mm_storeu_ps(values + i + 4 * k, x[k]);
    }
    if (i < count) {
        // The tail goes through the same vector code, so every value sees the same arithmetic.
        float tail[kValues] = {};
        const int n = count - i;
        for (int k = 0; k < n; ++k) tail[k] = values[i + k];
        for (int k = 0; k < kChains<Op>; ++k) x[k] = _mm_loadu_ps(tail + 4 * k);
        Odd<kChains<Op>>(op, x);
        for (int k = 0; k < kChains<Op>; ++k) _mm_storeu_ps(tail + 4 * k, x[k]);
        for (int k = 0; k < n; ++k) values[i + k] = tail[k];
    }
}

// Sixteen pixels: transposed into B, G, R, A vectors, decoded, the matrix in float exactly as
// CSMatrix::ApplyToPixel computes it, encoded, transposed back. Twelve chains in lockstep keep
// the units busy through each curve's long dependency chain.
constexpr int kFusedPixels = 16;

template <class Decode, class Encode>
CSC_AVX2 inline void FusedBlock(const Decode& decode, const __m128* m, const Encode& encode, float* p) {
    constexpr int kGroups = kFusedPixels / 4;
    __m128 q[4 * kGroups];
    for (int k = 0; k < 4 * kGroups; ++k) q[k] = _mm_loadu_ps(p + 4 * k);
    for (int k = 0; k < kGroups; ++k) _MM_TRANSPOSE4_PS(q[4 * k], q[4 * k + 1], q[4 * k + 2], q[4 * k + 3]);
    // Channel planes: B of every group, then G, then R.
    __m128 c[3 * kGroups];
    for (int k = 0; k < kGroups; ++k) {
        c[k] = q[4 * k];
        c[kGroups + k] = q[4 * k + 1];
        c[2 * kGroups + k] = q[4 * k + 2];
    }
    Odd<3 * kGroups>(decode, c);
    __m128 d[3 * kGroups];
    for (int k = 0; k < kGroups; ++k) {
        const __m128 b = c[k], g = c[kGroups + k], r = c[2 * kGroups + k];
        d[2 * kGroups + k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[0], r), _mm_mul_ps(m[1], g)), _mm_mul_ps(m[2], b));
        d[kGroups + k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[3], r), _mm_mul_ps(m[4], g)), _mm_mul_ps(m[5], b));
        d[k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[6], r), _mm_mul_ps(m[7], g)), _mm_mul_ps(m[8], b));
    }
    Odd<3 * kGroups>(encode, d);
    for (int k = 0; k < kGroups; ++k) {
        q[4 * k] = d[k];
        q[4 * k + 1] = d[kGroups + k];
        q[4 * k + 2] = d[2 * kGroups + k];
    }
    for (int k = 0; k < kGroups; ++k) _MM_TRANSPOSE4_PS(q[4 * k], q[4 * k + 1], q[4 * k + 2], q[4 * k + 3]);
    for (int k = 0; k < 4 * kGroups; ++k) _mm_storeu_ps(p + 4 * k, q[k]);
}

template <class Decode, class Encode>
CSC_AVX2 void Fused(const Decode& decode, const float* matrix, const Encode& encode, float* pixels, int count) {
    __m128 m[9];
    for (int k = 0; k < 9; ++k) m[k] = _mm_set1_ps(matrix[k]);
    int i = 0;
    for (; i + kFusedPixels <= count; i += kFusedPixels) FusedBlock(decode, m, encode, pixels + 4 * i);
    if (i < count) {
        // The tail goes through the same vector code, so every pixel sees the same arithmetic.
        float tail[4 * kFusedPixels] = {};
        const int n = count - i;
        for (int k = 0; k < 4 * n; ++k) tail[k] = pixels[4 * i + k];
        FusedBlock(decode, m, encode, tail);
        for (int k = 0; k < 4 * n; ++k) pixels[4 * i + k] = tail[k];
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// Calls f with the operation object of a curve; false when there is no vector kernel for it.
template <class F>
bool WithOp(CurveId id, float gamma, F&& f) {
    if (!HasAvx2()) return false;
    const double g = gamma, inverse = 1.0f / gamma;  // the float 1/g, as the scalar curves use
    // The float-result power needs an exponent in [0.15, 10]; every gamma of the tables is.
    const bool powerKernels = g >= 1.0 / 6.0 && g <= 6.0;
    switch (id) {
        case CurveId::kNone:
        case CurveId::kIdentity: return f(SkipOp{});
        case CurveId::kPowerDecode: return powerKernels && f(PowerOp{g});
        case CurveId::kPowerEncode: return powerKernels && f(PowerOp{inverse});
        case CurveId::kSrgbDecode: return powerKernels && f(SrgbDecodeOp{g});
        case CurveId::kSrgbEncode: return powerKernels && f(SrgbEncodeOp{inverse});
        case CurveId::kPqEotf: return f(PqEotfOp{});
        case CurveId::kPqInverseEotf: return f(PqInverseEotfOp{});
        default: return false;
    }
}

template <class Op>
void RunOp(const Op& op, float* values, int count) {
    Run(op, values, count);
}
void RunOp(const SkipOp&, float*, int) {}

}  // namespace

bool ApplyToValues(CurveId id, float* values, int count, float gamma) {
    return WithOp(id, gamma, [&](const auto& op) {
        RunOp(op, values, count);
        return true;
    });
}

bool HasVectorKernel(CurveId id, float gamma) {
    return WithOp(id, gamma, [](const auto&) { return true; });
}

bool DecodeMatrixEncode(CurveId decode, float decodeGamma, const float* matrix, CurveId encode, float encodeGamma,
                        float* pixels, int count) {
    if (!HasVectorKernel(decode, decodeGamma) || !HasVectorKernel(encode, encodeGamma)) return false;
    return WithOp(decode, decodeGamma, [&](const auto& decodeOp) {
        return WithOp(encode, encodeGamma, [&](const auto& encodeOp) {
            Fused(decodeOp, matrix, encodeOp, pixels, count);
            return true;
        });
    });
}

}  // namespace kernels
}  // namespace CSC

#else

namespace CSC {
namespace kernels {
bool ApplyToValues(CurveId, float*, int, float) { return false; }
bool HasVectorKernel(CurveId, float) { return false; }
bool DecodeMatrixEncode(CurveId, float, const float*, CurveId, float, float*, int) { return false; }
}  // namespace kernels
}  // namespace CSC

#endif
