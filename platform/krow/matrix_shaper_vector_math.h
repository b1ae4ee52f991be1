// SPDX-License-Identifier: BSD-3-Clause
// Vector mathematics of the matrix-shaper rows, written once for both vector widths: packs of N
// registers computed side by side (one operation applied to all before the next, so the
// instruction stream interleaves N independent chains and the long polynomials keep the
// floating-point units busy), and two power functions:
//   PowExact, on doubles: within a few units of a double's last place (the result then rounds to
//     the float LittleCMS's own double power rounds to, except on rare halfway cases);
//   PowFast, on floats: within about 2e-7 relative, or a coarser and cheaper 2e-6 for the output
//     curves, whose errors nothing multiplies.
// The registers are those of AVX2 (__m256, __m256d, comparisons giving vector masks) and, in a
// file built for AVX-512, those of AVX-512 too (__m512, __m512d, comparisons giving mask
// registers); each operation is an overload for its register type. Include only from the files
// built for those instruction sets (-mavx2 -mfma, or AVX-512), whose rows run after
// zel::UsableInstructionSet has allowed them; everything here has internal linkage, so the two
// files never share a function built for the other's set.
#pragma once

#include <immintrin.h>

#include <initializer_list>

// Every helper is inlined into the pass that uses it: packs passed through memory between calls
// would cost more than the arithmetic.
#define KROW_SIMD_INLINE inline __attribute__((always_inline))

namespace KROW {
namespace detail {
namespace {
namespace vector {

// Integer registers and comparison results of each floating-point register type.
template <class R>
struct RegisterTraits;
template <>
struct RegisterTraits<__m256> {
    using Int = __m256i;
    using Mask = __m256;
};
template <>
struct RegisterTraits<__m256d> {
    using Int = __m256i;
    using Mask = __m256d;
};
#if defined(__AVX512F__)
template <>
struct RegisterTraits<__m512> {
    using Int = __m512i;
    using Mask = __mmask16;
};
template <>
struct RegisterTraits<__m512d> {
    using Int = __m512i;
    using Mask = __mmask8;
};
#endif
template <class R>
using IntOf = typename RegisterTraits<R>::Int;
template <class R>
using MaskOf = typename RegisterTraits<R>::Mask;

template <class R, int N>
struct Pack {
    static constexpr int kVectors = N;
    using Register = R;
    R v[N];
};
template <int N>
using Doubles = Pack<__m256d, N>;
template <int N>
using Floats = Pack<__m256, N>;

// Lane-wise operations of every register type.
#define KROW_OVERLOADS_256(name, ps, pd)                                  \
    KROW_SIMD_INLINE __m256 name(__m256 a, __m256 b) { return ps(a, b); } \
    KROW_SIMD_INLINE __m256d name(__m256d a, __m256d b) { return pd(a, b); }
KROW_OVERLOADS_256(Add, _mm256_add_ps, _mm256_add_pd)
KROW_OVERLOADS_256(Sub, _mm256_sub_ps, _mm256_sub_pd)
KROW_OVERLOADS_256(Mul, _mm256_mul_ps, _mm256_mul_pd)
KROW_OVERLOADS_256(Div, _mm256_div_ps, _mm256_div_pd)
// max and min give their second operand where either is NaN.
KROW_OVERLOADS_256(Max, _mm256_max_ps, _mm256_max_pd)
KROW_OVERLOADS_256(Min, _mm256_min_ps, _mm256_min_pd)
#undef KROW_OVERLOADS_256
KROW_SIMD_INLINE __m256 FusedMulAdd(__m256 a, __m256 b, __m256 c) { return _mm256_fmadd_ps(a, b, c); }
KROW_SIMD_INLINE __m256d FusedMulAdd(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }
KROW_SIMD_INLINE __m256 FusedMulSub(__m256 a, __m256 b, __m256 c) { return _mm256_fmsub_ps(a, b, c); }
KROW_SIMD_INLINE __m256d FusedNegMulAdd(__m256d a, __m256d b, __m256d c) { return _mm256_fnmadd_pd(a, b, c); }
KROW_SIMD_INLINE __m256 RoundToInteger(__m256 a) {
    return _mm256_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
KROW_SIMD_INLINE __m256d RoundToInteger(__m256d a) {
    return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
KROW_SIMD_INLINE __m256d Magnitude(__m256d a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
// Comparisons give a mask of each lane's answer; where either operand is NaN, false.
#define KROW_COMPARE_256(name, predicate)                                                       \
    KROW_SIMD_INLINE __m256 name(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, predicate); } \
    KROW_SIMD_INLINE __m256d name(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, predicate); }
KROW_COMPARE_256(Greater, _CMP_GT_OQ)
KROW_COMPARE_256(GreaterEqual, _CMP_GE_OQ)
KROW_COMPARE_256(LessEqual, _CMP_LE_OQ)
KROW_COMPARE_256(Less, _CMP_LT_OQ)
KROW_COMPARE_256(Equal, _CMP_EQ_OQ)
#undef KROW_COMPARE_256
KROW_SIMD_INLINE __m256 And(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
KROW_SIMD_INLINE __m256d And(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
KROW_SIMD_INLINE __m256 Or(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
KROW_SIMD_INLINE __m256d Or(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
KROW_SIMD_INLINE __m256 Select(__m256 mask, __m256 whenSet, __m256 whenClear) {
    return _mm256_blendv_ps(whenClear, whenSet, mask);
}
KROW_SIMD_INLINE __m256d Select(__m256d mask, __m256d whenSet, __m256d whenClear) {
    return _mm256_blendv_pd(whenClear, whenSet, mask);
}
// The lane type is told by the destination's address.
KROW_SIMD_INLINE __m256d Broadcast(const __m256d*, double v) { return _mm256_set1_pd(v); }
KROW_SIMD_INLINE __m256 Broadcast(const __m256*, double v) { return _mm256_set1_ps(static_cast<float>(v)); }

// Bits and integers (32-bit lanes beside floats, 64-bit beside doubles).
KROW_SIMD_INLINE __m256i BitsOf(__m256 a) { return _mm256_castps_si256(a); }
KROW_SIMD_INLINE __m256i BitsOf(__m256d a) { return _mm256_castpd_si256(a); }
KROW_SIMD_INLINE __m256 FloatsOf(__m256i a) { return _mm256_castsi256_ps(a); }
KROW_SIMD_INLINE __m256d DoublesOf(__m256i a) { return _mm256_castsi256_pd(a); }
KROW_SIMD_INLINE __m256i Words32(const __m256*, int v) { return _mm256_set1_epi32(v); }
KROW_SIMD_INLINE __m256i Words64(const __m256d*, long long v) { return _mm256_set1_epi64x(v); }
KROW_SIMD_INLINE __m256i Add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
KROW_SIMD_INLINE __m256i Sub32(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
KROW_SIMD_INLINE __m256i Add64(__m256i a, __m256i b) { return _mm256_add_epi64(a, b); }
KROW_SIMD_INLINE __m256i Sub64(__m256i a, __m256i b) { return _mm256_sub_epi64(a, b); }
KROW_SIMD_INLINE __m256i OrBits(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
template <int kBits>
KROW_SIMD_INLINE __m256i ShiftLeft32(__m256i a) {
    return _mm256_slli_epi32(a, kBits);
}
template <int kBits>
KROW_SIMD_INLINE __m256i ShiftRight32(__m256i a) {
    return _mm256_srli_epi32(a, kBits);
}
template <int kBits>
KROW_SIMD_INLINE __m256i ShiftLeft64(__m256i a) {
    return _mm256_slli_epi64(a, kBits);
}
template <int kBits>
KROW_SIMD_INLINE __m256i ShiftRight64(__m256i a) {
    return _mm256_srli_epi64(a, kBits);
}
KROW_SIMD_INLINE __m256 IntsToFloats(__m256i a) { return _mm256_cvtepi32_ps(a); }
KROW_SIMD_INLINE __m256i FloatsToNearestInts(__m256 a) { return _mm256_cvtps_epi32(a); }

#if defined(__AVX512F__)
#define KROW_OVERLOADS_512(name, ps, pd)                                  \
    KROW_SIMD_INLINE __m512 name(__m512 a, __m512 b) { return ps(a, b); } \
    KROW_SIMD_INLINE __m512d name(__m512d a, __m512d b) { return pd(a, b); }
KROW_OVERLOADS_512(Add, _mm512_add_ps, _mm512_add_pd)
KROW_OVERLOADS_512(Sub, _mm512_sub_ps, _mm512_sub_pd)
KROW_OVERLOADS_512(Mul, _mm512_mul_ps, _mm512_mul_pd)
KROW_OVERLOADS_512(Div, _mm512_div_ps, _mm512_div_pd)
KROW_OVERLOADS_512(Max, _mm512_max_ps, _mm512_max_pd)
KROW_OVERLOADS_512(Min, _mm512_min_ps, _mm512_min_pd)
#undef KROW_OVERLOADS_512
KROW_SIMD_INLINE __m512 FusedMulAdd(__m512 a, __m512 b, __m512 c) { return _mm512_fmadd_ps(a, b, c); }
KROW_SIMD_INLINE __m512d FusedMulAdd(__m512d a, __m512d b, __m512d c) { return _mm512_fmadd_pd(a, b, c); }
KROW_SIMD_INLINE __m512 FusedMulSub(__m512 a, __m512 b, __m512 c) { return _mm512_fmsub_ps(a, b, c); }
KROW_SIMD_INLINE __m512d FusedNegMulAdd(__m512d a, __m512d b, __m512d c) { return _mm512_fnmadd_pd(a, b, c); }
KROW_SIMD_INLINE __m512 RoundToInteger(__m512 a) {
    return _mm512_roundscale_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
KROW_SIMD_INLINE __m512d RoundToInteger(__m512d a) {
    return _mm512_roundscale_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
KROW_SIMD_INLINE __m512d Magnitude(__m512d a) { return _mm512_abs_pd(a); }
#define KROW_COMPARE_512(name, predicate)                                                               \
    KROW_SIMD_INLINE __mmask16 name(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, predicate); } \
    KROW_SIMD_INLINE __mmask8 name(__m512d a, __m512d b) { return _mm512_cmp_pd_mask(a, b, predicate); }
KROW_COMPARE_512(Greater, _CMP_GT_OQ)
KROW_COMPARE_512(GreaterEqual, _CMP_GE_OQ)
KROW_COMPARE_512(LessEqual, _CMP_LE_OQ)
KROW_COMPARE_512(Less, _CMP_LT_OQ)
KROW_COMPARE_512(Equal, _CMP_EQ_OQ)
#undef KROW_COMPARE_512
KROW_SIMD_INLINE __mmask16 And(__mmask16 a, __mmask16 b) { return _kand_mask16(a, b); }
KROW_SIMD_INLINE __mmask8 And(__mmask8 a, __mmask8 b) { return _kand_mask8(a, b); }
KROW_SIMD_INLINE __mmask16 Or(__mmask16 a, __mmask16 b) { return _kor_mask16(a, b); }
KROW_SIMD_INLINE __mmask8 Or(__mmask8 a, __mmask8 b) { return _kor_mask8(a, b); }
KROW_SIMD_INLINE __m512 Select(__mmask16 mask, __m512 whenSet, __m512 whenClear) {
    return _mm512_mask_blend_ps(mask, whenClear, whenSet);
}
KROW_SIMD_INLINE __m512d Select(__mmask8 mask, __m512d whenSet, __m512d whenClear) {
    return _mm512_mask_blend_pd(mask, whenClear, whenSet);
}
KROW_SIMD_INLINE __m512d Broadcast(const __m512d*, double v) { return _mm512_set1_pd(v); }
KROW_SIMD_INLINE __m512 Broadcast(const __m512*, double v) { return _mm512_set1_ps(static_cast<float>(v)); }

KROW_SIMD_INLINE __m512i BitsOf(__m512 a) { return _mm512_castps_si512(a); }
KROW_SIMD_INLINE __m512i BitsOf(__m512d a) { return _mm512_castpd_si512(a); }
KROW_SIMD_INLINE __m512 FloatsOf(__m512i a) { return _mm512_castsi512_ps(a); }
KROW_SIMD_INLINE __m512d DoublesOf(__m512i a) { return _mm512_castsi512_pd(a); }
KROW_SIMD_INLINE __m512i Words32(const __m512*, int v) { return _mm512_set1_epi32(v); }
KROW_SIMD_INLINE __m512i Words64(const __m512d*, long long v) { return _mm512_set1_epi64(v); }
KROW_SIMD_INLINE __m512i Add32(__m512i a, __m512i b) { return _mm512_add_epi32(a, b); }
KROW_SIMD_INLINE __m512i Sub32(__m512i a, __m512i b) { return _mm512_sub_epi32(a, b); }
KROW_SIMD_INLINE __m512i Add64(__m512i a, __m512i b) { return _mm512_add_epi64(a, b); }
KROW_SIMD_INLINE __m512i Sub64(__m512i a, __m512i b) { return _mm512_sub_epi64(a, b); }
KROW_SIMD_INLINE __m512i OrBits(__m512i a, __m512i b) { return _mm512_or_si512(a, b); }
template <int kBits>
KROW_SIMD_INLINE __m512i ShiftLeft32(__m512i a) {
    return _mm512_slli_epi32(a, kBits);
}
template <int kBits>
KROW_SIMD_INLINE __m512i ShiftRight32(__m512i a) {
    return _mm512_srli_epi32(a, kBits);
}
template <int kBits>
KROW_SIMD_INLINE __m512i ShiftLeft64(__m512i a) {
    return _mm512_slli_epi64(a, kBits);
}
template <int kBits>
KROW_SIMD_INLINE __m512i ShiftRight64(__m512i a) {
    return _mm512_srli_epi64(a, kBits);
}
KROW_SIMD_INLINE __m512 IntsToFloats(__m512i a) { return _mm512_cvtepi32_ps(a); }
KROW_SIMD_INLINE __m512i FloatsToNearestInts(__m512 a) { return _mm512_cvtps_epi32(a); }
#endif

// The same on packs, vector by vector.
#define KROW_PACK_BINARY(name)                                                   \
    template <class R, int N>                                                    \
    KROW_SIMD_INLINE Pack<R, N> name(const Pack<R, N>& a, const Pack<R, N>& b) { \
        Pack<R, N> r;                                                            \
        for (int k = 0; k < N; ++k) r.v[k] = name(a.v[k], b.v[k]);               \
        return r;                                                                \
    }
KROW_PACK_BINARY(Add)
KROW_PACK_BINARY(Sub)
KROW_PACK_BINARY(Mul)
KROW_PACK_BINARY(Div)
KROW_PACK_BINARY(Max)
KROW_PACK_BINARY(Min)
// Masks: vector masks (AVX2) or mask registers (AVX-512).
KROW_PACK_BINARY(And)
KROW_PACK_BINARY(Or)
#undef KROW_PACK_BINARY
#define KROW_PACK_COMPARE(name)                                                          \
    template <class R, int N>                                                            \
    KROW_SIMD_INLINE Pack<MaskOf<R>, N> name(const Pack<R, N>& a, const Pack<R, N>& b) { \
        Pack<MaskOf<R>, N> r;                                                            \
        for (int k = 0; k < N; ++k) r.v[k] = name(a.v[k], b.v[k]);                       \
        return r;                                                                        \
    }
KROW_PACK_COMPARE(Greater)
KROW_PACK_COMPARE(GreaterEqual)
KROW_PACK_COMPARE(LessEqual)
KROW_PACK_COMPARE(Less)
KROW_PACK_COMPARE(Equal)
#undef KROW_PACK_COMPARE

template <class R, int N>
KROW_SIMD_INLINE Pack<R, N> FusedMulAdd(const Pack<R, N>& a, const Pack<R, N>& b, const Pack<R, N>& c) {
    Pack<R, N> r;
    for (int k = 0; k < N; ++k) r.v[k] = FusedMulAdd(a.v[k], b.v[k], c.v[k]);
    return r;
}
// Where the mask is set, whenSet; elsewhere whenClear.
template <class M, class R, int N>
KROW_SIMD_INLINE Pack<R, N> Select(const Pack<M, N>& mask, const Pack<R, N>& whenSet, const Pack<R, N>& whenClear) {
    Pack<R, N> r;
    for (int k = 0; k < N; ++k) r.v[k] = Select(mask.v[k], whenSet.v[k], whenClear.v[k]);
    return r;
}
template <class P>
KROW_SIMD_INLINE P Splat(double value) {
    P r;
    for (int k = 0; k < P::kVectors; ++k) r.v[k] = Broadcast(&r.v[k], value);
    return r;
}
template <class P>
KROW_SIMD_INLINE P Polynomial(const P& x, std::initializer_list<double> highestFirst) {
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
template <class R, int N>
KROW_SIMD_INLINE Pack<R, N> Log(const Pack<R, N>& x) {
    using P = Pack<R, N>;
    P m, k;
    for (int i = 0; i < N; ++i) {
        const R* lane = &x.v[i];
        const IntOf<R> bits = BitsOf(x.v[i]);
        // Less the bits of sqrt(1/2) with 1022 taken from its exponent: k + 1022 is left on top.
        const IntOf<R> biased = ShiftRight64<52>(Sub64(bits, Words64(lane, 0x0006A09E667F3BCDll)));
        m.v[i] = DoublesOf(Sub64(bits, ShiftLeft64<52>(Sub64(biased, Words64(lane, 1022)))));
        k.v[i] = Sub(DoublesOf(OrBits(biased, Words64(lane, 0x4330000000000000ll))),
                     Broadcast(lane, 4503599627370496.0 + 1022.0));
    }
    const P one = Splat<P>(1.0);
    const P t = Div(Sub(m, one), Add(m, one));
    const P p = Polynomial(Mul(t, t), {1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0,
                                       1.0 / 5.0, 1.0 / 3.0, 1.0});
    const P lnm = Mul(Add(t, t), p);
    return FusedMulAdd(k, Splat<P>(kLn2High), FusedMulAdd(k, Splat<P>(kLn2Low), lnm));
}

// e^z: infinity above the double range, 0 below -708 (whose powers are far below any float).
// z = k ln 2 + r with |r| <= ln 2 / 2; e^r as its Taylor series to r^13 (truncation below 4e-18).
template <class R, int N>
KROW_SIMD_INLINE Pack<R, N> Exp(const Pack<R, N>& z) {
    using P = Pack<R, N>;
    constexpr double kOverflow = 709.782712893384;
    constexpr double kUnderflow = -708.0;
    const P clamped = Min(Max(z, Splat<P>(kUnderflow)), Splat<P>(kOverflow));
    P k, r;
    for (int i = 0; i < N; ++i) {
        const R* lane = &z.v[i];
        k.v[i] = RoundToInteger(Mul(clamped.v[i], Broadcast(lane, 1.4426950408889634)));
        r.v[i] = FusedNegMulAdd(k.v[i], Broadcast(lane, kLn2High), clamped.v[i]);
        r.v[i] = FusedNegMulAdd(k.v[i], Broadcast(lane, kLn2Low), r.v[i]);
    }
    const P p =
        Polynomial(r, {1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                       1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0});
    // 2^(k - 1) through the exponent field (k - 1 + 1.5 * 2^52 holds k - 1 in its low bits), then
    // times 2, so that k = 1024 still scales correctly.
    P result;
    for (int i = 0; i < N; ++i) {
        const R* lane = &z.v[i];
        const IntOf<R> kBits = BitsOf(Add(k.v[i], Broadcast(lane, 6755399441055744.0)));
        const R scale = DoublesOf(ShiftLeft64<52>(Add64(kBits, Words64(lane, 1022))));
        result.v[i] = Mul(Mul(p.v[i], scale), Broadcast(lane, 2.0));
    }
    result = Select(Greater(z, Splat<P>(kOverflow)), Splat<P>(__builtin_inf()), result);
    return Select(Less(z, Splat<P>(kUnderflow)), Splat<P>(0.0), result);
}

// x^y for positive normal x; infinity where the power is beyond the doubles.
template <class R, int N>
KROW_SIMD_INLINE Pack<R, N> PowExact(const Pack<R, N>& x, const Pack<R, N>& y) {
    return Exp(Mul(y, Log(x)));
}

// --------------------------------------------------------------------------------------------
// Floats.

// log2 x for positive x as k + l: x = m 2^k with m in [sqrt(1/2), sqrt(2)), l = log2 m =
// (2 / ln 2) atanh(t), t = (m - 1) / (m + 1), as its series to t^9 (truncation below 1e-9).
// Subnormal x is taken as the smallest normal float (the powers PowFast is made for are then below
// 1e-9).
template <class R, int N>
KROW_SIMD_INLINE void LogTwo(const Pack<R, N>& x, Pack<R, N>& k, Pack<R, N>& l) {
    using P = Pack<R, N>;
    P m;
    for (int i = 0; i < N; ++i) {
        const R* lane = &x.v[i];
        const IntOf<R> bits = BitsOf(Max(x.v[i], Broadcast(lane, 1.17549435e-38f)));
        // Less the bits of sqrt(1/2) with 126 taken from its exponent: k + 126 is left on top.
        const IntOf<R> biased = Sub32(ShiftRight32<23>(Sub32(bits, Words32(lane, 0x003504F3))), Words32(lane, 126));
        m.v[i] = FloatsOf(Sub32(bits, ShiftLeft32<23>(biased)));
        k.v[i] = IntsToFloats(biased);
    }
    const P one = Splat<P>(1.0);
    const P t = Div(Sub(m, one), Add(m, one));
    constexpr double s = 2.0 / 0.69314718055994530942;
    l = Mul(t, Polynomial(Mul(t, t), {s / 9.0, s / 7.0, s / 5.0, s / 3.0, s}));
}

// 2^f for f in [-1/2, 1/2] (a little beyond is harmless): Taylor series of e^(f ln 2) to f^7
// (truncation below 6e-9) or, coarse, to f^6 (below 1.2e-7).
template <bool kCoarse, class P>
KROW_SIMD_INLINE P ExpTwoNear(const P& f) {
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
template <class R, int N>
KROW_SIMD_INLINE void PowerExponent(const Pack<R, N>& k, const Pack<R, N>& l, const Pack<R, N>& yHigh,
                                    const Pack<R, N>& yLow, Pack<R, N>& n, Pack<R, N>& f) {
    for (int i = 0; i < N; ++i) {
        const R p1 = Mul(yHigh.v[i], k.v[i]);
        const R e1 = FusedMulSub(yHigh.v[i], k.v[i], p1);  // exact error of p1
        const R p2 = Mul(yHigh.v[i], l.v[i]);
        const R e2 = FusedMulSub(yHigh.v[i], l.v[i], p2);
        n.v[i] = RoundToInteger(Add(p1, p2));
        const R low = FusedMulAdd(yLow.v[i], Add(k.v[i], l.v[i]), Add(e1, e2));
        f.v[i] = Add(Add(Sub(p1, n.v[i]), p2), low);
    }
}

// value * 2^n for value in [0.7, 1.42] and integer-valued n, as value * 2^(n - 1) * 2: results
// up to overflow come out right; those below 2^-125 become 0 (n is clamped to [-126, 129]).
template <class R, int N>
KROW_SIMD_INLINE void ScaleByPowerOfTwo(Pack<R, N>& value, const Pack<R, N>& n) {
    for (int i = 0; i < N; ++i) {
        const R* lane = &value.v[i];
        const IntOf<R> whole = FloatsToNearestInts(Min(Max(n.v[i], Broadcast(lane, -126.0f)), Broadcast(lane, 129.0f)));
        const R scale = FloatsOf(ShiftLeft32<23>(Add32(whole, Words32(lane, 126))));
        value.v[i] = Mul(Mul(value.v[i], scale), Broadcast(lane, 2.0f));
    }
}

// The same in plain float products: within half a unit of |y log2 x| (4.8e-7 below 8, 1.7e-6 at
// 40 and beyond), which is enough where no matrix and no steep curve follows.
template <class R, int N>
KROW_SIMD_INLINE void CoarsePowerExponent(const Pack<R, N>& k, const Pack<R, N>& l, const Pack<R, N>& yHigh,
                                          const Pack<R, N>& yLow, Pack<R, N>& n, Pack<R, N>& f) {
    for (int i = 0; i < N; ++i) {
        const R z = FusedMulAdd(yHigh.v[i], k.v[i], FusedMulAdd(yHigh.v[i], l.v[i], Mul(yLow.v[i], k.v[i])));
        n.v[i] = RoundToInteger(z);
        f.v[i] = Sub(z, n.v[i]);
    }
}

// x^y for positive x and y in [1/4, 64], within about 2e-7 (coarse: 5e-7 for |y log2 x| below 8,
// 2e-6 beyond); the second result marks lanes whose power would be beyond even the doubles
// (exponent above 1024), which LittleCMS's curves treat apart.
template <bool kCoarse, class R, int N>
KROW_SIMD_INLINE Pack<R, N> PowFast(const Pack<R, N>& x, const Pack<R, N>& yHigh, const Pack<R, N>& yLow,
                                    Pack<MaskOf<R>, N>& beyondDoubles) {
    using P = Pack<R, N>;
    P k, l, n, f;
    LogTwo(x, k, l);
    if constexpr (kCoarse) {
        CoarsePowerExponent(k, l, yHigh, yLow, n, f);
    } else {
        PowerExponent(k, l, yHigh, yLow, n, f);
    }
    P result = ExpTwoNear<kCoarse>(f);
    ScaleByPowerOfTwo(result, n);
    beyondDoubles = Greater(n, Splat<P>(1024.0));
    return result;
}

}  // namespace vector
}  // namespace
}  // namespace detail
}  // namespace KROW
