// SPDX-License-Identifier: BSD-3-Clause
// AVX2 kernels of the tone map (built with -mavx2 -mfma -ffp-contract=off; called only after the
// run-time check in ToneMapKernels): two pixels a vector, the same operations in the same order as
// the scalar kernels, so the same floats.
#include "kernels/ToneMapKernels.h"

#if defined(CSC_HAVE_AVX2_KERNELS)
#include <immintrin.h>

namespace CSC {
namespace kernels {
namespace {

// Lanes 3 and 7: the two pixels' alpha.
inline __m256 KeepAlpha(__m256 original, __m256 changed) { return _mm256_blend_ps(changed, original, 0x88); }

void EetfAvx2(float* pixels, int count, const Bt2390Spline& spline) {
    const __m256 peak = _mm256_set1_ps(spline.peakCode), threshold = _mm256_set1_ps(spline.threshold);
    const __m256 scale = _mm256_set1_ps(spline.scale), top = _mm256_set1_ps(spline.topCode);
    const __m256 d2 = _mm256_set1_ps(spline.d2), d3 = _mm256_set1_ps(spline.d3);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        float* p = pixels + 4 * i;
        const __m256 code = _mm256_loadu_ps(p);
        // min(code, peak) as the scalar (code < peak ? code : peak): NaN gives peak.
        const __m256 s = _mm256_mul_ps(_mm256_sub_ps(peak, _mm256_min_ps(code, peak)), scale);
        const __m256 rolled =
            _mm256_add_ps(top, _mm256_mul_ps(_mm256_mul_ps(s, s), _mm256_add_ps(d2, _mm256_mul_ps(d3, s))));
        const __m256 above = _mm256_cmp_ps(code, threshold, _CMP_GE_OQ);  // NaN: false, the code stays
        _mm256_storeu_ps(p, KeepAlpha(code, _mm256_blendv_ps(code, rolled, above)));
    }
    if (i < count) EetfScalar(pixels + 4 * i, count - i, spline);
}

void ClipAvx2(float* pixels, int count, float low, float high) {
    const __m256 lo = _mm256_set1_ps(low), hi = _mm256_set1_ps(high);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        float* p = pixels + 4 * i;
        const __m256 v = _mm256_loadu_ps(p);
        // max(lo, v) and min(hi, v) answer v when it is NaN, as the scalar comparisons pass it.
        _mm256_storeu_ps(p, KeepAlpha(v, _mm256_min_ps(hi, _mm256_max_ps(lo, v))));
    }
    if (i < count) ClipScalar(pixels + 4 * i, count - i, low, high);
}

}  // namespace

EetfKernel EetfKernelAvx2() { return EetfAvx2; }
ClipKernel ClipKernelAvx2() { return ClipAvx2; }

}  // namespace kernels
}  // namespace CSC

#else

namespace CSC {
namespace kernels {
EetfKernel EetfKernelAvx2() { return nullptr; }
ClipKernel ClipKernelAvx2() { return nullptr; }
}  // namespace kernels
}  // namespace CSC

#endif
