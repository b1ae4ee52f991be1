// AVX2 kernels of the common curves, on contiguous arrays of channel values. Single-precision
// curves use SLEEF's 1-ulp float power; the PQ curves compute in double as exp(y * ln x) with
// SLEEF's 1-ulp double exponential and logarithm, then round to float like the scalar curves.
#include "converters/TransferKernels.h"
#include "converters/TransferCurves.h"

#if defined(CSC_HAVE_SLEEF) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// SLEEF's AVX2 entry points, declared here because sleef.h hides them unless the whole file is
// compiled for AVX2; only the functions below (themselves AVX2-targeted) call them.
extern "C" {
__m256 Sleef_powf8_u10avx2(__m256, __m256);
__m256d Sleef_logd4_u10avx2(__m256d);
__m256d Sleef_expd4_u10avx2(__m256d);
}

#define CSC_AVX2 __attribute__((target("avx2,fma")))

namespace CSC {
namespace kernels {
namespace {

using curves::kPqC1;
using curves::kPqC2;
using curves::kPqC3;

CSC_AVX2 inline __m256 SignOf(__m256 x) { return _mm256_and_ps(x, _mm256_set1_ps(-0.0f)); }
CSC_AVX2 inline __m256 Abs(__m256 x) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x); }
CSC_AVX2 inline __m256d Abs(__m256d x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }

// x^y for x >= 0 (0, infinity and NaN behave as pow does for a positive y).
CSC_AVX2 inline __m256d PowPositive(__m256d x, __m256d y) {
    return Sleef_expd4_u10avx2(_mm256_mul_pd(y, Sleef_logd4_u10avx2(x)));
}

struct PowerDecodeOp {
    float gamma;
    CSC_AVX2 __m256 operator()(__m256 a) const { return Sleef_powf8_u10avx2(a, _mm256_set1_ps(gamma)); }
};
struct PowerEncodeOp {
    float inverse;
    CSC_AVX2 __m256 operator()(__m256 a) const { return Sleef_powf8_u10avx2(a, _mm256_set1_ps(inverse)); }
};
struct SrgbDecodeOp {
    float gamma;
    CSC_AVX2 __m256 operator()(__m256 a) const {
        const __m256 base = _mm256_div_ps(_mm256_add_ps(a, _mm256_set1_ps(curves::kSrgbOffset)),
                                          _mm256_set1_ps(curves::kSrgbScale));
        const __m256 power = Sleef_powf8_u10avx2(base, _mm256_set1_ps(gamma));
        const __m256 linear = _mm256_div_ps(a, _mm256_set1_ps(curves::kSrgbLinearSlope));
        const __m256 usePower = _mm256_cmp_ps(a, _mm256_set1_ps(curves::kSrgbDecodeBreak), _CMP_GE_OQ);
        return _mm256_blendv_ps(linear, power, usePower);
    }
};
struct SrgbEncodeOp {
    float inverse;
    CSC_AVX2 __m256 operator()(__m256 a) const {
        const __m256 p = Sleef_powf8_u10avx2(a, _mm256_set1_ps(inverse));
        const __m256d scale = _mm256_set1_pd(1.055), offset = _mm256_set1_pd(double(curves::kSrgbOffset));
        const __m128 lo = _mm256_cvtpd_ps(
            _mm256_sub_pd(_mm256_mul_pd(scale, _mm256_cvtps_pd(_mm256_castps256_ps128(p))), offset));
        const __m128 hi = _mm256_cvtpd_ps(
            _mm256_sub_pd(_mm256_mul_pd(scale, _mm256_cvtps_pd(_mm256_extractf128_ps(p, 1))), offset));
        const __m256 power = _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
        const __m256 linear = _mm256_mul_ps(_mm256_set1_ps(curves::kSrgbLinearSlope), a);
        const __m256 useLinear = _mm256_cmp_ps(a, _mm256_set1_ps(curves::kSrgbEncodeBreak), _CMP_LE_OQ);
        return _mm256_blendv_ps(power, linear, useLinear);
    }
};

struct PqEotfD {
    CSC_AVX2 __m256d operator()(__m256d a) const {
        const __m256d p = PowPositive(a, _mm256_set1_pd(curves::kPqInverseM2));
        const __m256d r = _mm256_div_pd(_mm256_sub_pd(p, _mm256_set1_pd(kPqC1)),
                                        _mm256_sub_pd(_mm256_set1_pd(kPqC2), _mm256_mul_pd(_mm256_set1_pd(kPqC3), p)));
        // max(0, r) keeps a NaN r, as the scalar curve does.
        const __m256d clipped = _mm256_max_pd(_mm256_setzero_pd(), r);
        return _mm256_mul_pd(_mm256_set1_pd(curves::kPqPeak), PowPositive(clipped, _mm256_set1_pd(curves::kPqInverseM1)));
    }
};
struct PqInverseEotfD {
    CSC_AVX2 __m256d operator()(__m256d a) const {
        const __m256d p = PowPositive(_mm256_div_pd(a, _mm256_set1_pd(curves::kPqPeak)), _mm256_set1_pd(curves::kPqM1));
        const __m256d q = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kPqC2), p), _mm256_set1_pd(kPqC1)),
                                        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kPqC3), p), _mm256_set1_pd(1.0)));
        return PowPositive(q, _mm256_set1_pd(curves::kPqM2));
    }
};

// An odd single-precision curve over eight values.
template <class Op>
CSC_AVX2 inline __m256 OddFloat(const Op& op, __m256 x) {
    return _mm256_or_ps(op(Abs(x)), SignOf(x));
}
// An odd double-precision curve over eight values: widened, computed, rounded back to float.
template <class Op>
CSC_AVX2 inline __m256 OddDouble(const Op& op, __m256 x) {
    const __m256 sign = SignOf(x);
    const __m128 lo = _mm256_cvtpd_ps(op(Abs(_mm256_cvtps_pd(_mm256_castps256_ps128(x)))));
    const __m128 hi = _mm256_cvtpd_ps(op(Abs(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)))));
    return _mm256_or_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1), sign);
}

template <bool kDouble, class Op>
CSC_AVX2 inline __m256 Odd(const Op& op, __m256 x) {
    if constexpr (kDouble)
        return OddDouble(op, x);
    else
        return OddFloat(op, x);
}

template <bool kDouble, class Op>
CSC_AVX2 void Run(const Op& op, float* values, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_loadu_ps(values + i);
        _mm256_storeu_ps(values + i, Odd<kDouble>(op, x));
    }
    if (i < count) {
        // The tail goes through the same vector code, so every value sees the same arithmetic.
        float tail[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        const int n = count - i;
        for (int k = 0; k < n; ++k) tail[k] = values[i + k];
        const __m256 x = _mm256_loadu_ps(tail);
        _mm256_storeu_ps(tail, Odd<kDouble>(op, x));
        for (int k = 0; k < n; ++k) values[i + k] = tail[k];
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

}  // namespace

bool ApplyToValues(CurveId id, float* values, int count, float gamma) {
    if (!HasAvx2()) return false;
    switch (id) {
        case CurveId::kPowerDecode: Run<false>(PowerDecodeOp{gamma}, values, count); return true;
        case CurveId::kPowerEncode: Run<false>(PowerEncodeOp{1.0f / gamma}, values, count); return true;
        case CurveId::kSrgbDecode: Run<false>(SrgbDecodeOp{gamma}, values, count); return true;
        case CurveId::kSrgbEncode: Run<false>(SrgbEncodeOp{1.0f / gamma}, values, count); return true;
        case CurveId::kPqEotf: Run<true>(PqEotfD{}, values, count); return true;
        case CurveId::kPqInverseEotf: Run<true>(PqInverseEotfD{}, values, count); return true;
        default: return false;
    }
}

}  // namespace kernels
}  // namespace CSC

#else

namespace CSC {
namespace kernels {
bool ApplyToValues(CurveId, float*, int, float) { return false; }
}  // namespace kernels
}  // namespace CSC

#endif
