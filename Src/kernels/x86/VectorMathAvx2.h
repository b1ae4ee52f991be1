// SPDX-License-Identifier: BSD-3-Clause
// Double-precision exponential, logarithm and power on packs of four-lane vectors (AVX2 + FMA).
//
// Each operation works on a Pack of N vectors in lockstep, so the instruction stream interleaves N
// independent chains: the chains are long (a division and two polynomials), and only interleaved
// code keeps the floating-point units busy. The relative error of the results they feed stays
// below about 5e-9 (a sixth of a float's half unit), so the vectorised curves round to the same
// floats as the scalar curves, at worst one unit apart on a near-halfway case.
//
// Include only from the source file built for AVX2 and FMA, whose kernels run after a run-time
// check.
#pragma once

#include <immintrin.h>

namespace CSC {
namespace vmath {

template <int N>
struct Pack {
    __m256d v[N];
};

#define CSC_PACK_UNARY(name, expr)                 \
    template <int N>                               \
    inline Pack<N> name(const Pack<N>& a) {        \
        Pack<N> r;                                 \
        for (int k = 0; k < N; ++k) r.v[k] = expr; \
        return r;                                  \
    }
#define CSC_PACK_BINARY(name, expr)                           \
    template <int N>                                          \
    inline Pack<N> name(const Pack<N>& a, const Pack<N>& b) { \
        Pack<N> r;                                            \
        for (int k = 0; k < N; ++k) r.v[k] = expr;            \
        return r;                                             \
    }

template <int N>
inline Pack<N> Splat(double value) {
    Pack<N> r;
    for (int k = 0; k < N; ++k) r.v[k] = _mm256_set1_pd(value);
    return r;
}
// The same, sized like a: what the shared curve operations call.
template <int N>
inline Pack<N> Splat(const Pack<N>&, double value) {
    return Splat<N>(value);
}

CSC_PACK_BINARY(Add, _mm256_add_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(Sub, _mm256_sub_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(Mul, _mm256_mul_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(Div, _mm256_div_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(Or, _mm256_or_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(AndNot, _mm256_andnot_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(CmpEqual, _mm256_cmp_pd(a.v[k], b.v[k], _CMP_EQ_OQ))
CSC_PACK_BINARY(CmpGreaterEqual, _mm256_cmp_pd(a.v[k], b.v[k], _CMP_GE_OQ))
CSC_PACK_BINARY(CmpLessEqual, _mm256_cmp_pd(a.v[k], b.v[k], _CMP_LE_OQ))
CSC_PACK_BINARY(CmpNotLess, _mm256_cmp_pd(a.v[k], b.v[k], _CMP_NLT_UQ))
// max and min return their second operand for a NaN, so max(0, x) and min(c, x) keep a NaN x.
CSC_PACK_BINARY(Max, _mm256_max_pd(a.v[k], b.v[k]))
CSC_PACK_BINARY(Min, _mm256_min_pd(a.v[k], b.v[k]))
CSC_PACK_UNARY(IsNan, _mm256_cmp_pd(a.v[k], a.v[k], _CMP_UNORD_Q))
CSC_PACK_UNARY(RoundNearest, _mm256_round_pd(a.v[k], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC))
// The float nearest each value, widened again: one single-precision rounding.
CSC_PACK_UNARY(RoundToFloat, _mm256_cvtps_pd(_mm256_cvtpd_ps(a.v[k])))

template <int N>
inline Pack<N> FusedMulAdd(const Pack<N>& a, const Pack<N>& b, const Pack<N>& c) {
    Pack<N> r;
    for (int k = 0; k < N; ++k) r.v[k] = _mm256_fmadd_pd(a.v[k], b.v[k], c.v[k]);
    return r;
}
// a * b + c with constant b and c.
template <int N>
inline Pack<N> MulAdd(const Pack<N>& a, double b, double c) {
    return FusedMulAdd(a, Splat<N>(b), Splat<N>(c));
}
template <int N>
inline Pack<N> Blend(const Pack<N>& whenClear, const Pack<N>& whenSet, const Pack<N>& mask) {
    Pack<N> r;
    for (int k = 0; k < N; ++k) r.v[k] = _mm256_blendv_pd(whenClear.v[k], whenSet.v[k], mask.v[k]);
    return r;
}

#undef CSC_PACK_UNARY
#undef CSC_PACK_BINARY

constexpr double kLn2High = 0.693147180369123816490;  // ln 2 split so that k * kLn2High is exact
constexpr double kLn2Low = 1.90821492927058770002e-10;

// e^x for |x| below about 700, without clamping (NaN propagates).
template <int N>
inline Pack<N> ExpNarrow(const Pack<N>& x) {
    const Pack<N> k = RoundNearest(Mul(x, Splat<N>(1.4426950408889634)));
    Pack<N> r;
    for (int i = 0; i < N; ++i) {
        r.v[i] = _mm256_fnmadd_pd(k.v[i], _mm256_set1_pd(kLn2High), x.v[i]);
        r.v[i] = _mm256_fnmadd_pd(k.v[i], _mm256_set1_pd(kLn2Low), r.v[i]);
    }
    // Taylor series to r^8 on |r| <= ln2 / 2 (truncation below 2e-10 relative), in Estrin's form.
    const Pack<N> r2 = Mul(r, r);
    const Pack<N> r4 = Mul(r2, r2);
    const Pack<N> a01 = MulAdd(r, 1.0, 1.0);
    const Pack<N> a23 = MulAdd(r, 1.0 / 6.0, 0.5);
    const Pack<N> a45 = MulAdd(r, 1.0 / 120.0, 1.0 / 24.0);
    const Pack<N> a67 = MulAdd(r, 1.0 / 5040.0, 1.0 / 720.0);
    const Pack<N> b0 = FusedMulAdd(r2, a23, a01);
    const Pack<N> b1 = FusedMulAdd(r2, FusedMulAdd(r2, Splat<N>(1.0 / 40320.0), a67), a45);
    const Pack<N> p = FusedMulAdd(r4, b1, b0);
    // 2^k through the exponent field: k + 1.5 * 2^52 holds k in its low bits.
    Pack<N> result;
    for (int i = 0; i < N; ++i) {
        const __m256i kBits = _mm256_castpd_si256(_mm256_add_pd(k.v[i], _mm256_set1_pd(6755399441055744.0)));
        const __m256d scale =
            _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(kBits, _mm256_set1_epi64x(1023)), 52));
        result.v[i] = _mm256_mul_pd(p.v[i], scale);
    }
    return result;
}

// e^x, saturating to the largest and smallest normal results outside [-708, 709].
template <int N>
inline Pack<N> Exp(const Pack<N>& x) {
    return ExpNarrow(Min(Splat<N>(709.0), Max(Splat<N>(-708.0), x)));
}

// 2 atanh(t) = ln((1 + t) / (1 - t)) for |t| <= 0.1716 (that is m in [sqrt(1/2), sqrt(2))):
// series to t^9, truncation below 7e-10 (below 6e-13 for |t| <= 0.09); Estrin's form in t^2.
template <int N>
inline Pack<N> TwoAtanh(const Pack<N>& t) {
    const Pack<N> u = Mul(t, t);
    const Pack<N> u2 = Mul(u, u);
    const Pack<N> a01 = MulAdd(u, 2.0 / 3.0, 2.0);
    const Pack<N> a23 = MulAdd(u, 2.0 / 7.0, 2.0 / 5.0);
    return Mul(FusedMulAdd(u2, FusedMulAdd(u2, Splat<N>(2.0 / 9.0), a23), a01), t);
}

// ln x for x in [0.7, 1.4]: no range reduction needed.
template <int N>
inline Pack<N> LogNearOne(const Pack<N>& x) {
    return TwoAtanh(Div(Sub(x, Splat<N>(1.0)), Add(x, Splat<N>(1.0))));
}

// ln x for positive, normal x and for infinity (which comes out as 709.8); zero, NaN and
// negative inputs give meaningless values (see PowForFloat).
template <int N>
inline Pack<N> Log(const Pack<N>& x) {
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)), found with integer arithmetic on the bits:
    // subtracting the bits of sqrt(1/2) (less 1022 in the exponent field) leaves e + 1022 on top.
    Pack<N> m, e;
    for (int k = 0; k < N; ++k) {
        const __m256i bits = _mm256_castpd_si256(x.v[k]);
        const __m256i biased = _mm256_srli_epi64(_mm256_sub_epi64(bits, _mm256_set1_epi64x(0x0006A09E667F3BCDll)), 52);
        m.v[k] = _mm256_castsi256_pd(
            _mm256_sub_epi64(bits, _mm256_slli_epi64(_mm256_sub_epi64(biased, _mm256_set1_epi64x(1022)), 52)));
        // e + 1022 as a double, through the 2^52 bit pattern.
        e.v[k] = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(biased, _mm256_set1_epi64x(0x4330000000000000ll))),
                               _mm256_set1_pd(4503599627370496.0 + 1022.0));
    }
    const Pack<N> lnm = LogNearOne(m);
    return FusedMulAdd(e, Splat<N>(kLn2High), FusedMulAdd(e, Splat<N>(kLn2Low), lnm));
}

constexpr double kSmallestNormal = 2.2250738585072014e-308;

// x^y for x >= 0 and y in [0.15, 10], for results that are rounded to float: 0 is taken as the
// smallest normal double, whose power is far below the smallest float, and infinity needs no
// special case (its power is above the largest float); only NaN does.
template <int N>
inline Pack<N> PowForFloat(const Pack<N>& x, double y) {
    const Pack<N> r = Exp(Mul(Splat<N>(y), Log(Max(Splat<N>(kSmallestNormal), x))));
    return Or(r, IsNan(x));  // all-ones is a NaN
}

// x^y for x >= 0 and y > 0, as pow gives it: 0, infinity and NaN map to themselves.
template <int N>
inline Pack<N> Pow(const Pack<N>& x, double y) {
    const Pack<N> r = Exp(Mul(Splat<N>(y), Log(x)));
    const Pack<N> special = Or(Or(CmpEqual(x, Splat<N>(0.0)), CmpEqual(x, Splat<N>(__builtin_inf()))), IsNan(x));
    return Blend(r, x, special);
}

}  // namespace vmath
}  // namespace CSC
