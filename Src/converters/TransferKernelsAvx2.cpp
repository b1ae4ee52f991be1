// AVX2 kernels of the common curves, on contiguous arrays of channel values. Every curve runs in
// double lanes: the double-precision curves as they are defined, the single-precision ones with
// each float operation rounded back to float, so both give the floats the scalar curves give
// (within single-precision rounding).
#include "converters/TransferCurves.h"
#include "converters/TransferKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include "converters/VectorMathAvx2.h"

namespace CSC {
namespace kernels {
namespace {

using namespace vmath;

CSC_AVX2 inline __m256d Set(double v) { return _mm256_set1_pd(v); }
CSC_AVX2 inline __m256d Abs(__m256d x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
// The float nearest x, widened again: one single-precision rounding.
CSC_AVX2 inline __m256d RoundToFloat(__m256d x) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(x)); }

// Power law on |x|; the exponent is the float the scalar curve uses (g, or the float 1/g).
struct PowerOp {
    double exponent;
    CSC_AVX2 __m256d operator()(__m256d a) const { return PowForFloat(a, Set(exponent)); }
};

struct SrgbDecodeOp {
    double gamma;
    CSC_AVX2 __m256d operator()(__m256d a) const {
        const __m256d base =
            RoundToFloat(_mm256_div_pd(RoundToFloat(_mm256_add_pd(a, Set(double(curves::kSrgbOffset)))),
                                       Set(double(curves::kSrgbScale))));
        const __m256d power = PowForFloat(base, Set(gamma));
        const __m256d linear = _mm256_div_pd(a, Set(double(curves::kSrgbLinearSlope)));
        return _mm256_blendv_pd(linear, power, _mm256_cmp_pd(a, Set(double(curves::kSrgbDecodeBreak)), _CMP_GE_OQ));
    }
};

struct SrgbEncodeOp {
    double inverse;
    CSC_AVX2 __m256d operator()(__m256d a) const {
        const __m256d p = RoundToFloat(PowForFloat(a, Set(inverse)));
        const __m256d power = _mm256_sub_pd(_mm256_mul_pd(Set(1.055), p), Set(double(curves::kSrgbOffset)));
        const __m256d linear = _mm256_mul_pd(Set(double(curves::kSrgbLinearSlope)), a);
        return _mm256_blendv_pd(power, linear, _mm256_cmp_pd(a, Set(double(curves::kSrgbEncodeBreak)), _CMP_LE_OQ));
    }
};

struct PqEotfOp {
    CSC_AVX2 __m256d operator()(__m256d a) const {
        const __m256d p = Pow(a, Set(curves::kPqInverseM2));
        const __m256d r = _mm256_div_pd(_mm256_sub_pd(p, Set(curves::kPqC1)),
                                        _mm256_sub_pd(Set(curves::kPqC2), _mm256_mul_pd(Set(curves::kPqC3), p)));
        // max(0, r), keeping a NaN r as the scalar curve does.
        const __m256d clipped = _mm256_max_pd(_mm256_setzero_pd(), r);
        return _mm256_mul_pd(Set(curves::kPqPeak), Pow(clipped, Set(curves::kPqInverseM1)));
    }
};

struct PqInverseEotfOp {
    CSC_AVX2 __m256d operator()(__m256d a) const {
        // p = (a / 10000)^m1, 0 for a = 0; infinity and NaN are settled at the end.
        const __m256d p = _mm256_andnot_pd(
            _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ),
            ExpNarrow(_mm256_mul_pd(Set(curves::kPqM1), Log(_mm256_mul_pd(a, Set(1.0 / curves::kPqPeak))))));
        // q = (c2 p + c1) / (c3 p + 1) lies between c1 and c2 / c3 (0.836 to 1.009), so ln q needs no
        // range reduction: ln q = 2 atanh((q - 1) / (q + 1)), with one division for both quotients.
        const __m256d t = _mm256_div_pd(
            _mm256_fmadd_pd(Set(curves::kPqC2 - curves::kPqC3), p, Set(curves::kPqC1 - 1.0)),
            _mm256_fmadd_pd(Set(curves::kPqC2 + curves::kPqC3), p, Set(curves::kPqC1 + 1.0)));
        const __m256d y = ExpNarrow(_mm256_mul_pd(Set(curves::kPqM2), TwoAtanhSmall(t)));
        // Infinity and NaN give NaN, as (c2 p + c1) / (c3 p + 1) does for them: all-ones is a NaN.
        return _mm256_or_pd(y, _mm256_cmp_pd(a, Set(__builtin_inf()), _CMP_NLT_UQ));
    }
};

// Four floats through an odd curve: widened, |x| computed, the sign put back, rounded to float.
template <class Op>
CSC_AVX2 inline __m128 Odd(const Op& op, __m128 x) {
    const __m128 sign = _mm_and_ps(x, _mm_set1_ps(-0.0f));
    const __m128 y = _mm256_cvtpd_ps(op(Abs(_mm256_cvtps_pd(x))));
    return _mm_or_ps(y, sign);
}

// Eight values per pass: two independent chains, few enough to stay in registers.
template <class Op>
CSC_AVX2 void Run(const Op& op, float* values, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128 x0 = _mm_loadu_ps(values + i), x1 = _mm_loadu_ps(values + i + 4);
        _mm_storeu_ps(values + i, Odd(op, x0));
        _mm_storeu_ps(values + i + 4, Odd(op, x1));
    }
    for (; i < count; i += 4) {
        // The tail goes through the same vector code, so every value sees the same arithmetic.
        float tail[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const int n = count - i < 4 ? count - i : 4;
        for (int k = 0; k < n; ++k) tail[k] = values[i + k];
        _mm_storeu_ps(tail, Odd(op, _mm_loadu_ps(tail)));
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
    const double g = gamma, inverse = 1.0f / gamma;  // the float 1/g, as the scalar curves use
    // The float-result power needs an exponent in [0.15, 10]; every gamma of the tables is.
    const bool powerKernels = g >= 1.0 / 6.0 && g <= 6.0;
    switch (id) {
        case CurveId::kPowerDecode:
            if (!powerKernels) return false;
            Run(PowerOp{g}, values, count); return true;
        case CurveId::kPowerEncode:
            if (!powerKernels) return false;
            Run(PowerOp{inverse}, values, count); return true;
        case CurveId::kSrgbDecode:
            if (!powerKernels) return false;
            Run(SrgbDecodeOp{g}, values, count); return true;
        case CurveId::kSrgbEncode:
            if (!powerKernels) return false;
            Run(SrgbEncodeOp{inverse}, values, count); return true;
        case CurveId::kPqEotf: Run(PqEotfOp{}, values, count); return true;
        case CurveId::kPqInverseEotf: Run(PqInverseEotfOp{}, values, count); return true;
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
