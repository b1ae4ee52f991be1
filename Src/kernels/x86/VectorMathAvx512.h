// SPDX-License-Identifier: BSD-3-Clause
// Double-precision exponential, logarithm and power on packs of eight-lane vectors (AVX-512 F and
// DQ), with the names and meaning of VectorMathAvx2.h so that the curve operations run on either.
//
// Both functions reduce their argument with a table of sixteen values held in two registers (a
// permute, no memory gather, no division): the logarithm takes exponent and mantissa apart,
// divides the mantissa by the nearest of sixteen centres and needs a short near-minimax
// polynomial for the rest; the exponential splits off k/16 and takes 2^(k/16) from the table.
// The polynomials are as short as the curves allow (error budgets beside each): the kernels are
// bound by the multiply-add units and by how many independent chains the processor can overlap,
// so every term saved counts. The floats the curves give round as the scalar curves' do but for
// near-halfway cases, one unit apart.
//
// Include only from the source file built for AVX-512, whose kernels run after a run-time check.
#pragma once

#include <immintrin.h>

namespace CSC {
namespace vmath512 {

template <int N>
struct Pack {
    __m512d v[N];
};

// Every loop over a pack's vectors is unrolled: the vectors are independent chains that the
// processor can only overlap when their instructions come interleaved.
#define CSC_EACH_VECTOR _Pragma("GCC unroll 16") for
// One bit per lane, from the comparisons.
template <int N>
struct Mask {
    __mmask8 k[N];
};

#define CSC_PACK_UNARY(name, expr)                            \
    template <int N>                                          \
    inline Pack<N> name(const Pack<N>& a) {                   \
        Pack<N> r;                                            \
        CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = expr; \
        return r;                                             \
    }
#define CSC_PACK_BINARY(name, expr)                           \
    template <int N>                                          \
    inline Pack<N> name(const Pack<N>& a, const Pack<N>& b) { \
        Pack<N> r;                                            \
        CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = expr; \
        return r;                                             \
    }
#define CSC_PACK_COMPARE(name, predicate)                                                              \
    template <int N>                                                                                   \
    inline Mask<N> name(const Pack<N>& a, const Pack<N>& b) {                                          \
        Mask<N> r;                                                                                     \
        CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.k[i] = _mm512_cmp_pd_mask(a.v[i], b.v[i], predicate); \
        return r;                                                                                      \
    }

template <int N>
inline Pack<N> Splat(double value) {
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = _mm512_set1_pd(value);
    return r;
}
// The same, sized like a: what the shared curve operations call.
template <int N>
inline Pack<N> Splat(const Pack<N>&, double value) {
    return Splat<N>(value);
}

CSC_PACK_BINARY(Add, _mm512_add_pd(a.v[i], b.v[i]))
CSC_PACK_BINARY(Sub, _mm512_sub_pd(a.v[i], b.v[i]))
CSC_PACK_BINARY(Mul, _mm512_mul_pd(a.v[i], b.v[i]))
CSC_PACK_BINARY(Div, _mm512_div_pd(a.v[i], b.v[i]))
// max and min return their second operand for a NaN, so max(0, x) and min(c, x) keep a NaN x.
CSC_PACK_BINARY(Max, _mm512_max_pd(a.v[i], b.v[i]))
CSC_PACK_BINARY(Min, _mm512_min_pd(a.v[i], b.v[i]))
CSC_PACK_COMPARE(CmpEqual, _CMP_EQ_OQ)
CSC_PACK_COMPARE(CmpGreaterEqual, _CMP_GE_OQ)
CSC_PACK_COMPARE(CmpLessEqual, _CMP_LE_OQ)
CSC_PACK_COMPARE(CmpNotLess, _CMP_NLT_UQ)
// The float nearest each value, widened again: one single-precision rounding.
CSC_PACK_UNARY(RoundToFloat, _mm512_cvtps_pd(_mm512_cvtpd_ps(a.v[i])))

template <int N>
inline Pack<N> FusedMulAdd(const Pack<N>& a, const Pack<N>& b, const Pack<N>& c) {
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = _mm512_fmadd_pd(a.v[i], b.v[i], c.v[i]);
    return r;
}
// a * b + c with constant b and c.
template <int N>
inline Pack<N> MulAdd(const Pack<N>& a, double b, double c) {
    return FusedMulAdd(a, Splat<N>(b), Splat<N>(c));
}
template <int N>
inline Pack<N> Blend(const Pack<N>& whenClear, const Pack<N>& whenSet, const Mask<N>& mask) {
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = _mm512_mask_blend_pd(mask.k[i], whenClear.v[i], whenSet.v[i]);
    return r;
}

#undef CSC_PACK_UNARY
#undef CSC_PACK_BINARY
#undef CSC_PACK_COMPARE

namespace detail {

// ln 2 split so that a product with an exponent or a table index is exact in the high part.
constexpr double kLn2High = 0.693147180369123816490;
constexpr double kLn2Low = 1.90821492927058770002e-10;

// 1 / c and -ln(1 / c) for the centres c = 1 + (j + 1/2) / 16 of the mantissa's sixteenths.
alignas(64) constexpr double kLogReciprocal[16] = {
    0x1.f07c1f07c1f08p-1, 0x1.d41d41d41d41dp-1, 0x1.bacf914c1bad0p-1, 0x1.a41a41a41a41ap-1,
    0x1.8f9c18f9c18fap-1, 0x1.7d05f417d05f4p-1, 0x1.6c16c16c16c17p-1, 0x1.5c9882b931057p-1,
    0x1.4e5e0a72f0539p-1, 0x1.4141414141414p-1, 0x1.3521cfb2b78c1p-1, 0x1.29e4129e4129ep-1,
    0x1.1f7047dc11f70p-1, 0x1.15b1e5f75270dp-1, 0x1.0c9714fbcda3bp-1, 0x1.0410410410410p-1,
};
alignas(64) constexpr double kLogCentre[16] = {
    0x1.f829b0e7832f8p-6, 0x1.6f0d28ae56b4ep-4, 0x1.29552f81ff521p-3, 0x1.9525a9cf456b6p-3,
    0x1.fb9186d5e3e29p-3, 0x1.2e8e2bae11d31p-2, 0x1.5d1bdbf5809cap-2, 0x1.89a3386c1425bp-2,
    0x1.b44f77bcc8f64p-2, 0x1.dd46a04c1c4a1p-2, 0x1.02552a5a5d0ffp-1, 0x1.154c3d2f4d5eap-1,
    0x1.2795e1289b11bp-1, 0x1.393e0d3562a1ap-1, 0x1.4a4f85db03ebbp-1, 0x1.5ad404c359f2dp-1,
};
// 2^(j / 16).
alignas(64) constexpr double kExpSixteenths[16] = {
    0x1.0000000000000p+0, 0x1.0b5586cf9890fp+0, 0x1.172b83c7d517bp+0, 0x1.2387a6e756238p+0,
    0x1.306fe0a31b715p+0, 0x1.3dea64c123422p+0, 0x1.4bfdad5362a27p+0, 0x1.5ab07dd485429p+0,
    0x1.6a09e667f3bcdp+0, 0x1.7a11473eb0187p+0, 0x1.8ace5422aa0dbp+0, 0x1.9c49182a3f090p+0,
    0x1.ae89f995ad3adp+0, 0x1.c199bdd85529cp+0, 0x1.d5818dcfba487p+0, 0x1.ea4afa2a490dap+0,
};

// The table entry of each lane's low four index bits.
inline __m512d Lookup16(const double* table, __m512i index) {
    return _mm512_permutex2var_pd(_mm512_load_pd(table), index, _mm512_load_pd(table + 8));
}

// e^x for one vector. e^t on the reduced argument is 1 + t + t^2 h(t), with h a near-minimax
// cubic (relative error below 2e-14) or, short, a quadratic (below 1e-11). Clamped, x below -1100
// gives 0 and above 1100 infinity, as for every argument beyond the double range; unclamped, |x|
// must stay below about 700. NaN propagates.
template <bool kShort, bool kClamped>
inline __m512d ExpOf(__m512d x) {
    const __m512d shifter = _mm512_set1_pd(6755399441055744.0);  // 1.5 * 2^52: rounds to an integer
    const __m512d clamped =
        kClamped ? _mm512_max_pd(_mm512_set1_pd(-1100.0), _mm512_min_pd(_mm512_set1_pd(1100.0), x)) : x;
    // k = round(16 x / ln 2); x = k ln2 / 16 + t with |t| <= ln 2 / 32.
    const __m512d shifted = _mm512_fmadd_pd(clamped, _mm512_set1_pd(16.0 / 0.6931471805599453), shifter);
    const __m512d k = _mm512_sub_pd(shifted, shifter);
    __m512d t = _mm512_fnmadd_pd(k, _mm512_set1_pd(kLn2High / 16.0), clamped);
    t = _mm512_fnmadd_pd(k, _mm512_set1_pd(kLn2Low / 16.0), t);
    __m512d h;
    if (kShort) {
        h = _mm512_fmadd_pd(_mm512_set1_pd(0.04166715541181744), t, _mm512_set1_pd(0.16666959914371368));
    } else {
        h = _mm512_fmadd_pd(_mm512_set1_pd(0.0083334264275936), t, _mm512_set1_pd(0.04166731832755018));
        h = _mm512_fmadd_pd(h, t, _mm512_set1_pd(0.16666666666120677));
    }
    h = _mm512_fmadd_pd(h, t, _mm512_set1_pd(kShort ? 0.5 : 0.4999999999617807));
    const __m512d p = _mm512_add_pd(_mm512_fmadd_pd(_mm512_mul_pd(t, t), h, t), _mm512_set1_pd(1.0));
    // k mod 16 sits in the low bits of shifted; 2^floor(k / 16) by scaling.
    const __m512d sixteenth = Lookup16(kExpSixteenths, _mm512_castpd_si512(shifted));
    return _mm512_scalef_pd(_mm512_mul_pd(sixteenth, p), _mm512_mul_pd(k, _mm512_set1_pd(1.0 / 16.0)));
}

}  // namespace detail

// e^x, to about 2e-14 relative, saturating as the double range does.
template <int N>
inline Pack<N> Exp(const Pack<N>& x) {
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = detail::ExpOf<false, true>(x.v[i]);
    return r;
}
// e^x for |x| below about 700, to about 1e-11 relative: for values the curves round to float
// without a further step that could magnify the error.
template <int N>
inline Pack<N> ExpNarrow(const Pack<N>& x) {
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) r.v[i] = detail::ExpOf<true, false>(x.v[i]);
    return r;
}

// 2 atanh(t) = ln((1 + t) / (1 - t)) for |t| <= 0.0894 (q in [0.836, 1.009] in the PQ curve):
// t (2 + u g(u)) with u = t^2 and g a near-minimax quadratic, error below 6.5e-13.
template <int N>
inline Pack<N> TwoAtanh(const Pack<N>& t) {
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) {
        const __m512d u = _mm512_mul_pd(t.v[i], t.v[i]);
        __m512d p = _mm512_fmadd_pd(_mm512_set1_pd(0x1.283d174ccefa9p-2), u, _mm512_set1_pd(0x1.9994e6c3feecdp-2));
        p = _mm512_fmadd_pd(p, u, _mm512_set1_pd(0x1.5555564b7fd00p-1));
        p = _mm512_fmadd_pd(p, u, _mm512_set1_pd(0x1.fffffffff822ap+0));
        r.v[i] = _mm512_mul_pd(p, t.v[i]);
    }
    return r;
}

// ln x for x >= 0: -infinity for 0, infinity for infinity, NaN for NaN; meaningless below 0.
template <int N>
inline Pack<N> Log(const Pack<N>& x) {
    using namespace detail;
    Pack<N> r;
    CSC_EACH_VECTOR(int i = 0; i < N; ++i) {
        // x = m 2^e with m in [1, 2); m = c (1 + s) for the centre c of m's sixteenth, |s| < 1/33.
        const __m512d m = _mm512_getmant_pd(x.v[i], _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
        const __m512d e = _mm512_getexp_pd(x.v[i]);
        const __m512i sixteenth = _mm512_srli_epi64(_mm512_castpd_si512(m), 48);
        const __m512d s = _mm512_fmsub_pd(m, Lookup16(kLogReciprocal, sixteenth), _mm512_set1_pd(1.0));
        // ln(1 + s) = s + s^2 g(s), g a near-minimax quartic: error below 2.2e-13.
        __m512d p = _mm512_fmadd_pd(_mm512_set1_pd(-0.16681025240276537), s, _mm512_set1_pd(0.20016409463404422));
        p = _mm512_fmadd_pd(p, s, _mm512_set1_pd(-0.24999996703119556));
        p = _mm512_fmadd_pd(p, s, _mm512_set1_pd(0.3333332956556611));
        p = _mm512_fmadd_pd(p, s, _mm512_set1_pd(-0.5));
        const __m512d log1p = _mm512_fmadd_pd(_mm512_mul_pd(s, s), p, s);
        const __m512d lnm = _mm512_add_pd(Lookup16(kLogCentre, sixteenth), log1p);
        const __m512d low = _mm512_fmadd_pd(e, _mm512_set1_pd(kLn2Low), lnm);
        // Zero and infinity have the mantissa 1 and the exponents -infinity and infinity.
        r.v[i] = _mm512_fmadd_pd(e, _mm512_set1_pd(kLn2High), low);
    }
    return r;
}

// x^y for x >= 0 and y > 0, as pow gives it: 0, infinity and NaN map to themselves.
template <int N>
inline Pack<N> Pow(const Pack<N>& x, double y) {
    return Exp(Mul(Splat<N>(y), Log(x)));
}
// The same for results that end as floats directly (the AVX2 form's name), to about 1e-11.
template <int N>
inline Pack<N> PowForFloat(const Pack<N>& x, double y) {
    Pack<N> r;
    const Pack<N> ln = Log(x);
    CSC_EACH_VECTOR(int i = 0; i < N; ++i)
    r.v[i] = detail::ExpOf<true, true>(_mm512_mul_pd(_mm512_set1_pd(y), ln.v[i]));
    return r;
}

}  // namespace vmath512
}  // namespace CSC
