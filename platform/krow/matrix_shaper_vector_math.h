// SPDX-License-Identifier: BSD-3-Clause
// Vector mathematics of the AVX2 matrix-shaper rows: packs of N vectors computed side by side (one
// operation applied to all before the next, so the instruction stream interleaves N independent
// chains and the long polynomials keep the floating-point units busy), and two power functions:
//   PowExact, on doubles: within a few units of a double's last place (the result then rounds to
//     the float LittleCMS's own double power rounds to, except on rare halfway cases);
//   PowFast, on floats: within about 2e-7 relative, or a coarser and cheaper 2e-6 for the output
//     curves, whose errors nothing multiplies.
// Include only from files compiled for, and called on, processors with AVX2 and FMA.
#pragma once

#include <immintrin.h>

#include <initializer_list>

#define KROW_AVX2 __attribute__((target("avx2,fma")))
// Every helper is inlined into the pass that uses it: packs passed through memory between calls
// would cost more than the arithmetic.
#define KROW_AVX2_INLINE inline __attribute__((target("avx2,fma"), always_inline))

namespace KROW {
namespace detail {
namespace vector {

template <int N>
struct Doubles {
    static constexpr int kVectors = N;
    __m256d v[N];
};
template <int N>
struct Floats {
    static constexpr int kVectors = N;
    __m256 v[N];
};

// Lane-wise operations of both widths.
KROW_AVX2_INLINE __m256d Add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
KROW_AVX2_INLINE __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
KROW_AVX2_INLINE __m256d Sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
KROW_AVX2_INLINE __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
KROW_AVX2_INLINE __m256d Mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
KROW_AVX2_INLINE __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
KROW_AVX2_INLINE __m256d Div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
KROW_AVX2_INLINE __m256 Div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
KROW_AVX2_INLINE __m256d And(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
KROW_AVX2_INLINE __m256 And(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
KROW_AVX2_INLINE __m256d Or(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
KROW_AVX2_INLINE __m256 Or(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
// max and min give their second operand where either is NaN.
KROW_AVX2_INLINE __m256d Max(__m256d a, __m256d b) { return _mm256_max_pd(a, b); }
KROW_AVX2_INLINE __m256 Max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
KROW_AVX2_INLINE __m256d Min(__m256d a, __m256d b) { return _mm256_min_pd(a, b); }
KROW_AVX2_INLINE __m256 Min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
KROW_AVX2_INLINE __m256d Greater(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
KROW_AVX2_INLINE __m256 Greater(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
KROW_AVX2_INLINE __m256d GreaterEqual(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
KROW_AVX2_INLINE __m256 GreaterEqual(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
KROW_AVX2_INLINE __m256d LessEqual(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
KROW_AVX2_INLINE __m256 LessEqual(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
KROW_AVX2_INLINE __m256d Less(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
KROW_AVX2_INLINE __m256 Less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
KROW_AVX2_INLINE __m256d Equal(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
KROW_AVX2_INLINE __m256 Equal(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
KROW_AVX2_INLINE __m256d FusedMulAdd(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }
KROW_AVX2_INLINE __m256 FusedMulAdd(__m256 a, __m256 b, __m256 c) { return _mm256_fmadd_ps(a, b, c); }
KROW_AVX2_INLINE __m256d Select(__m256d mask, __m256d whenSet, __m256d whenClear) {
    return _mm256_blendv_pd(whenClear, whenSet, mask);
}
KROW_AVX2_INLINE __m256 Select(__m256 mask, __m256 whenSet, __m256 whenClear) {
    return _mm256_blendv_ps(whenClear, whenSet, mask);
}
// The lane type is told by the destination's address.
KROW_AVX2_INLINE __m256d Broadcast(const __m256d*, double v) { return _mm256_set1_pd(v); }
KROW_AVX2_INLINE __m256 Broadcast(const __m256*, double v) { return _mm256_set1_ps(static_cast<float>(v)); }

#define KROW_PACK_BINARY(name)                                               \
    template <class P>                                                       \
    KROW_AVX2_INLINE P name(const P& a, const P& b) {                        \
        P r;                                                                 \
        for (int k = 0; k < P::kVectors; ++k) r.v[k] = name(a.v[k], b.v[k]); \
        return r;                                                            \
    }
KROW_PACK_BINARY(Add)
KROW_PACK_BINARY(Sub)
KROW_PACK_BINARY(Mul)
KROW_PACK_BINARY(Div)
KROW_PACK_BINARY(And)
KROW_PACK_BINARY(Or)
KROW_PACK_BINARY(Max)
KROW_PACK_BINARY(Min)
KROW_PACK_BINARY(Greater)
KROW_PACK_BINARY(GreaterEqual)
KROW_PACK_BINARY(LessEqual)
KROW_PACK_BINARY(Less)
KROW_PACK_BINARY(Equal)
#undef KROW_PACK_BINARY

template <class P>
KROW_AVX2_INLINE P FusedMulAdd(const P& a, const P& b, const P& c) {
    P r;
    for (int k = 0; k < P::kVectors; ++k) r.v[k] = FusedMulAdd(a.v[k], b.v[k], c.v[k]);
    return r;
}
// Where the mask is set, whenSet; elsewhere whenClear.
template <class P>
KROW_AVX2_INLINE P Select(const P& mask, const P& whenSet, const P& whenClear) {
    P r;
    for (int k = 0; k < P::kVectors; ++k) r.v[k] = Select(mask.v[k], whenSet.v[k], whenClear.v[k]);
    return r;
}
template <class P>
KROW_AVX2_INLINE P Splat(double value) {
    P r;
    for (int k = 0; k < P::kVectors; ++k) r.v[k] = Broadcast(&r.v[k], value);
    return r;
}
template <class P>
KROW_AVX2_INLINE P Polynomial(const P& x, std::initializer_list<double> highestFirst) {
    auto c = highestFirst.begin();
    P p = Splat<P>(*c);
    for (++c; c != highestFirst.end(); ++c) p = FusedMulAdd(p, x, Splat<P>(*c));
    return p;
}

// --------------------------------------------------------------------------------------------
// Doubles.

constexpr double kLn2High = 6.93147180369123816490e-01;  // ln 2 in two parts (fdlibm)
constexpr double kLn2Low = 1.90821492927058770002e-10;

// ln x for positive normal x. x = m 2^k with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(t) with
// t = (m - 1) / (m + 1), |t| <= 0.1716, as its series to t^19 (truncation below 2e-17).
template <int N>
KROW_AVX2_INLINE Doubles<N> Log(const Doubles<N>& x) {
    Doubles<N> m, k;
    for (int i = 0; i < N; ++i) {
        const __m256i bits = _mm256_castpd_si256(x.v[i]);
        // Less the bits of sqrt(1/2) with 1022 taken from its exponent: k + 1022 is left on top.
        const __m256i biased = _mm256_srli_epi64(_mm256_sub_epi64(bits, _mm256_set1_epi64x(0x0006A09E667F3BCDll)), 52);
        m.v[i] = _mm256_castsi256_pd(
            _mm256_sub_epi64(bits, _mm256_slli_epi64(_mm256_sub_epi64(biased, _mm256_set1_epi64x(1022)), 52)));
        k.v[i] = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(biased, _mm256_set1_epi64x(0x4330000000000000ll))),
                               _mm256_set1_pd(4503599627370496.0 + 1022.0));
    }
    const Doubles<N> one = Splat<Doubles<N>>(1.0);
    const Doubles<N> t = Div(Sub(m, one), Add(m, one));
    const Doubles<N> p = Polynomial(Mul(t, t), {1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0,
                                                1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0});
    const Doubles<N> lnm = Mul(Add(t, t), p);
    return FusedMulAdd(k, Splat<Doubles<N>>(kLn2High), FusedMulAdd(k, Splat<Doubles<N>>(kLn2Low), lnm));
}

// e^z: infinity above the double range, 0 below -708 (whose powers are far below any float).
// z = k ln 2 + r with |r| <= ln 2 / 2; e^r as its Taylor series to r^13 (truncation below 4e-18).
template <int N>
KROW_AVX2_INLINE Doubles<N> Exp(const Doubles<N>& z) {
    constexpr double kOverflow = 709.782712893384;
    constexpr double kUnderflow = -708.0;
    const Doubles<N> clamped = Min(Max(z, Splat<Doubles<N>>(kUnderflow)), Splat<Doubles<N>>(kOverflow));
    Doubles<N> k, r;
    for (int i = 0; i < N; ++i) {
        k.v[i] = _mm256_round_pd(_mm256_mul_pd(clamped.v[i], _mm256_set1_pd(1.4426950408889634)),
                                 _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        r.v[i] = _mm256_fnmadd_pd(k.v[i], _mm256_set1_pd(kLn2High), clamped.v[i]);
        r.v[i] = _mm256_fnmadd_pd(k.v[i], _mm256_set1_pd(kLn2Low), r.v[i]);
    }
    const Doubles<N> p =
        Polynomial(r, {1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                       1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0});
    // 2^(k - 1) through the exponent field (k - 1 + 1.5 * 2^52 holds k - 1 in its low bits), then
    // times 2, so that k = 1024 still scales correctly.
    Doubles<N> result;
    for (int i = 0; i < N; ++i) {
        const __m256i kBits = _mm256_castpd_si256(_mm256_add_pd(k.v[i], _mm256_set1_pd(6755399441055744.0)));
        const __m256d scale =
            _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(kBits, _mm256_set1_epi64x(1022)), 52));
        result.v[i] = _mm256_mul_pd(_mm256_mul_pd(p.v[i], scale), _mm256_set1_pd(2.0));
    }
    result = Select(Greater(z, Splat<Doubles<N>>(kOverflow)), Splat<Doubles<N>>(__builtin_inf()), result);
    return Select(Less(z, Splat<Doubles<N>>(kUnderflow)), Splat<Doubles<N>>(0.0), result);
}

// x^y for positive normal x; infinity where the power is beyond the doubles.
template <int N>
KROW_AVX2_INLINE Doubles<N> PowExact(const Doubles<N>& x, const Doubles<N>& y) {
    return Exp(Mul(y, Log(x)));
}

// --------------------------------------------------------------------------------------------
// Floats.

// log2 x for positive x as k + l: x = m 2^k with m in [sqrt(1/2), sqrt(2)), l = log2 m =
// (2 / ln 2) atanh(t), t = (m - 1) / (m + 1), as its series to t^9 (truncation below 1e-9).
// Subnormal x is taken as the smallest normal float (the powers PowFast is made for are then below
// 1e-9).
template <int N>
KROW_AVX2_INLINE void LogTwo(const Floats<N>& x, Floats<N>& k, Floats<N>& l) {
    Floats<N> m;
    for (int i = 0; i < N; ++i) {
        const __m256i bits = _mm256_castps_si256(_mm256_max_ps(x.v[i], _mm256_set1_ps(1.17549435e-38f)));
        // Less the bits of sqrt(1/2) with 126 taken from its exponent: k + 126 is left on top.
        const __m256i biased = _mm256_sub_epi32(
            _mm256_srli_epi32(_mm256_sub_epi32(bits, _mm256_set1_epi32(0x003504F3)), 23), _mm256_set1_epi32(126));
        m.v[i] = _mm256_castsi256_ps(_mm256_sub_epi32(bits, _mm256_slli_epi32(biased, 23)));
        k.v[i] = _mm256_cvtepi32_ps(biased);
    }
    const Floats<N> one = Splat<Floats<N>>(1.0);
    const Floats<N> t = Div(Sub(m, one), Add(m, one));
    constexpr double s = 2.0 / 0.69314718055994530942;
    l = Mul(t, Polynomial(Mul(t, t), {s / 9.0, s / 7.0, s / 5.0, s / 3.0, s}));
}

// 2^f for f in [-1/2, 1/2] (a little beyond is harmless): Taylor series of e^(f ln 2) to f^7
// (truncation below 6e-9) or, coarse, to f^6 (below 1.2e-7).
template <bool kCoarse, int N>
KROW_AVX2_INLINE Floats<N> ExpTwoNear(const Floats<N>& f) {
    constexpr double a = 0.69314718055994530942;
    if constexpr (kCoarse) {
        return Polynomial(f, {a * a * a * a * a * a / 720.0, a * a * a * a * a / 120.0, a * a * a * a / 24.0,
                              a * a * a / 6.0, a * a / 2.0, a, 1.0});
    } else {
        return Polynomial(f, {a * a * a * a * a * a * a / 5040.0, a * a * a * a * a * a / 720.0,
                              a * a * a * a * a / 120.0, a * a * a * a / 24.0, a * a * a / 6.0, a * a / 2.0, a, 1.0});
    }
}

// The exponent of a float power, y (y = yHigh + yLow, two floats) times log2 x = k + l, split into
// an integer n and a fraction f with the rounding errors of the products carried: a float's 24
// bits would otherwise lose the fraction of large exponents.
template <int N>
KROW_AVX2_INLINE void PowerExponent(const Floats<N>& k, const Floats<N>& l, const Floats<N>& yHigh,
                                    const Floats<N>& yLow, Floats<N>& n, Floats<N>& f) {
    for (int i = 0; i < N; ++i) {
        const __m256 p1 = _mm256_mul_ps(yHigh.v[i], k.v[i]);
        const __m256 e1 = _mm256_fmsub_ps(yHigh.v[i], k.v[i], p1);  // exact error of p1
        const __m256 p2 = _mm256_mul_ps(yHigh.v[i], l.v[i]);
        const __m256 e2 = _mm256_fmsub_ps(yHigh.v[i], l.v[i], p2);
        n.v[i] = _mm256_round_ps(_mm256_add_ps(p1, p2), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m256 low = _mm256_fmadd_ps(yLow.v[i], _mm256_add_ps(k.v[i], l.v[i]), _mm256_add_ps(e1, e2));
        f.v[i] = _mm256_add_ps(_mm256_add_ps(_mm256_sub_ps(p1, n.v[i]), p2), low);
    }
}

// value * 2^n for value in [0.7, 1.42] and integer-valued n, as value * 2^(n - 1) * 2: results
// up to overflow come out right; those below 2^-125 become 0 (n is clamped to [-126, 129]).
template <int N>
KROW_AVX2_INLINE void ScaleByPowerOfTwo(Floats<N>& value, const Floats<N>& n) {
    for (int i = 0; i < N; ++i) {
        const __m256i whole =
            _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(n.v[i], _mm256_set1_ps(-126.0f)), _mm256_set1_ps(129.0f)));
        const __m256 scale =
            _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(whole, _mm256_set1_epi32(126)), 23));
        value.v[i] = _mm256_mul_ps(_mm256_mul_ps(value.v[i], scale), _mm256_set1_ps(2.0f));
    }
}

// The same in plain float products: within half a unit of |y log2 x| (4.8e-7 below 8, 1.7e-6 at
// 40 and beyond), which is enough where no matrix and no steep curve follows.
template <int N>
KROW_AVX2_INLINE void CoarsePowerExponent(const Floats<N>& k, const Floats<N>& l, const Floats<N>& yHigh,
                                          const Floats<N>& yLow, Floats<N>& n, Floats<N>& f) {
    for (int i = 0; i < N; ++i) {
        const __m256 z =
            _mm256_fmadd_ps(yHigh.v[i], k.v[i], _mm256_fmadd_ps(yHigh.v[i], l.v[i], _mm256_mul_ps(yLow.v[i], k.v[i])));
        n.v[i] = _mm256_round_ps(z, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        f.v[i] = _mm256_sub_ps(z, n.v[i]);
    }
}

// x^y for positive x and y in [1/4, 64], within about 2e-7 (coarse: 5e-7 for |y log2 x| below 8,
// 2e-6 beyond); the second result marks lanes whose power would be beyond even the doubles
// (exponent above 1024), which LittleCMS's curves treat apart.
template <bool kCoarse, int N>
KROW_AVX2_INLINE Floats<N> PowFast(const Floats<N>& x, const Floats<N>& yHigh, const Floats<N>& yLow,
                                   Floats<N>& beyondDoubles) {
    Floats<N> k, l, n, f;
    LogTwo(x, k, l);
    if constexpr (kCoarse) {
        CoarsePowerExponent(k, l, yHigh, yLow, n, f);
    } else {
        PowerExponent(k, l, yHigh, yLow, n, f);
    }
    Floats<N> result = ExpTwoNear<kCoarse>(f);
    ScaleByPowerOfTwo(result, n);
    beyondDoubles = Greater(n, Splat<Floats<N>>(1024.0));
    return result;
}

}  // namespace vector
}  // namespace detail
}  // namespace KROW
