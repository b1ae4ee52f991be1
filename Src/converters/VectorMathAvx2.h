// Double-precision exponential, logarithm and power on four lanes (AVX2 + FMA). Their relative
// error stays below 1e-10 (below 1e-11 for most inputs), far under the half unit of a float
// (3e-8) of the results they feed, so the vectorised curves round to the same floats as the
// scalar double-precision curves, at worst one unit apart on a rare halfway case. Include only
// from files whose callers check for AVX2 and FMA at run time.
#pragma once

#include <immintrin.h>

#define CSC_AVX2 __attribute__((target("avx2,fma")))

namespace CSC {
namespace vmath {

constexpr double kLn2High = 0.693147180369123816490;  // ln 2 split so that k * kLn2High is exact
constexpr double kLn2Low = 1.90821492927058770002e-10;

// e^x for |x| below about 700, without clamping (NaN propagates).
CSC_AVX2 inline __m256d ExpNarrow(__m256d x) {
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(1.4426950408889634)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kLn2High), x);
    r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kLn2Low), r);
    // Taylor series to r^9 on |r| <= ln2 / 2 (truncation below 7e-12 relative), in Estrin's
    // form: the products run side by side instead of one long chain of dependent steps.
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d r4 = _mm256_mul_pd(r2, r2);
    const __m256d r8 = _mm256_mul_pd(r4, r4);
    const __m256d a01 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0), _mm256_set1_pd(1.0));
    const __m256d a23 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 6.0), _mm256_set1_pd(0.5));
    const __m256d a45 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 120.0), _mm256_set1_pd(1.0 / 24.0));
    const __m256d a67 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 5040.0), _mm256_set1_pd(1.0 / 720.0));
    const __m256d a89 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 362880.0), _mm256_set1_pd(1.0 / 40320.0));
    const __m256d b0 = _mm256_fmadd_pd(r2, a23, a01);
    const __m256d b1 = _mm256_fmadd_pd(r2, a67, a45);
    const __m256d p = _mm256_fmadd_pd(r8, a89, _mm256_fmadd_pd(r4, b1, b0));
    // 2^k through the exponent field: k + 1.5 * 2^52 holds k in its low bits.
    const __m256i kBits = _mm256_castpd_si256(_mm256_add_pd(k, _mm256_set1_pd(6755399441055744.0)));
    const __m256d scale =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(kBits, _mm256_set1_epi64x(1023)), 52));
    return _mm256_mul_pd(p, scale);
}

// e^x, saturating to the largest and smallest normal results outside [-708, 709].
CSC_AVX2 inline __m256d Exp(__m256d x) {
    // max/min return their second operand for a NaN, so NaN passes.
    x = _mm256_min_pd(_mm256_set1_pd(709.0), _mm256_max_pd(_mm256_set1_pd(-708.0), x));
    return ExpNarrow(x);
}

// 2 atanh(t) = ln((1 + t) / (1 - t)) for |t| <= 0.1716 (that is m in [sqrt(1/2), sqrt(2))):
// series to t^11, truncation below 2e-11; Estrin's form in u = t^2.
CSC_AVX2 inline __m256d TwoAtanh(__m256d t) {
    const __m256d u = _mm256_mul_pd(t, t);
    const __m256d u2 = _mm256_mul_pd(u, u);
    const __m256d u4 = _mm256_mul_pd(u2, u2);
    const __m256d a01 = _mm256_fmadd_pd(u, _mm256_set1_pd(2.0 / 3.0), _mm256_set1_pd(2.0));
    const __m256d a23 = _mm256_fmadd_pd(u, _mm256_set1_pd(2.0 / 7.0), _mm256_set1_pd(2.0 / 5.0));
    const __m256d a45 = _mm256_fmadd_pd(u, _mm256_set1_pd(2.0 / 11.0), _mm256_set1_pd(2.0 / 9.0));
    const __m256d p = _mm256_fmadd_pd(u4, a45, _mm256_fmadd_pd(u2, a23, a01));
    return _mm256_mul_pd(p, t);
}

// The same for |t| <= 0.09: series to t^9, truncation below 6e-13.
CSC_AVX2 inline __m256d TwoAtanhSmall(__m256d t) {
    const __m256d u = _mm256_mul_pd(t, t);
    const __m256d u2 = _mm256_mul_pd(u, u);
    const __m256d a01 = _mm256_fmadd_pd(u, _mm256_set1_pd(2.0 / 3.0), _mm256_set1_pd(2.0));
    const __m256d a23 = _mm256_fmadd_pd(u, _mm256_set1_pd(2.0 / 7.0), _mm256_set1_pd(2.0 / 5.0));
    const __m256d p = _mm256_fmadd_pd(u2, _mm256_fmadd_pd(u2, _mm256_set1_pd(2.0 / 9.0), a23), a01);
    return _mm256_mul_pd(p, t);
}

// ln x for x in [0.7, 1.4]: no range reduction needed.
CSC_AVX2 inline __m256d LogNearOne(__m256d x) {
    const __m256d one = _mm256_set1_pd(1.0);
    return TwoAtanh(_mm256_div_pd(_mm256_sub_pd(x, one), _mm256_add_pd(x, one)));
}

// ln x for positive, normal x and for infinity (ln of infinity comes out as 709.8); zero, NaN and
// negative inputs give meaningless values (see Pow).
CSC_AVX2 inline __m256d Log(__m256d x) {
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)), found with integer arithmetic on the bits:
    // subtracting the bits of sqrt(1/2) (less 1022 in the exponent field) leaves e + 1022 on top.
    const __m256i bits = _mm256_castpd_si256(x);
    const __m256i biased = _mm256_srli_epi64(_mm256_sub_epi64(bits, _mm256_set1_epi64x(0x0006A09E667F3BCDll)), 52);
    const __m256d m = _mm256_castsi256_pd(
        _mm256_sub_epi64(bits, _mm256_slli_epi64(_mm256_sub_epi64(biased, _mm256_set1_epi64x(1022)), 52)));
    // e + 1022 as a double, through the 2^52 bit pattern.
    const __m256d e = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(biased, _mm256_set1_epi64x(0x4330000000000000ll))),
                                    _mm256_set1_pd(4503599627370496.0 + 1022.0));
    return _mm256_fmadd_pd(e, _mm256_set1_pd(kLn2High), _mm256_fmadd_pd(e, _mm256_set1_pd(kLn2Low), LogNearOne(m)));
}

// x^y for x >= 0 and y in [0.15, 10], for results that are rounded to float: there infinity
// needs no special case (the result is above the largest float), only 0 and NaN.
CSC_AVX2 inline __m256d PowForFloat(__m256d x, __m256d y) {
    const __m256d r = _mm256_andnot_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ), Exp(_mm256_mul_pd(y, Log(x))));
    return _mm256_or_pd(r, _mm256_cmp_pd(x, x, _CMP_UNORD_Q));  // all-ones is a NaN
}

// x^y for x >= 0 and y > 0, as pow gives it: 0, infinity and NaN map to themselves.
CSC_AVX2 inline __m256d Pow(__m256d x, __m256d y) {
    const __m256d r = Exp(_mm256_mul_pd(y, Log(x)));
    const __m256d special = _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ),
                                                      _mm256_cmp_pd(x, _mm256_set1_pd(__builtin_inf()), _CMP_EQ_OQ)),
                                         _mm256_cmp_pd(x, x, _CMP_UNORD_Q));
    return _mm256_blendv_pd(r, x, special);
}

}  // namespace vmath
}  // namespace CSC
