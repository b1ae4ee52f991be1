// SPDX-License-Identifier: BSD-3-Clause
// AVX-512 kernels of the vectorised curves (built with -mavx512f -mavx512dq -mavx512vl; called only
// after the run-time check in TransferKernels): eight double lanes, and table-driven logarithms
// and exponentials without a division (VectorMathAvx512.h).
#include "kernels/TransferKernelOps.h"
#include "kernels/VectorKernels.h"

#if defined(CSC_HAVE_AVX512_KERNELS)
// GCC 12's AVX-512 intrinsics start from registers they leave undefined on purpose, and its
// uninitialised-use warning reports them where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "kernels/x86/VectorMathAvx512.h"

namespace CSC {
namespace kernels {
namespace {

using vmath512::Pack;

// Eight pixels are two registers of floats; their B, G and R each one register of eight floats
// (a plane), so each channel's curve runs on full vectors. Four groups of eight pixels at a time
// give twelve independent chains through a curve: fewer leave the units waiting on the chains,
// more spill.
struct Avx512 {
    static constexpr int kGroupPixels = 8;
    static constexpr int kGroups = 4;
    static constexpr int kBlockPixels = kGroups * kGroupPixels;
    static constexpr int kPlanes = 3 * kGroups;

    struct Block {
        __m512 q[2 * kGroups];
        __m256 c[kPlanes];  // the B of every group, then G, then R
    };

    static __m256 Channel(__m512 low, __m512 high, int channel) {
        const __m512i index = _mm512_add_epi32(_mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0),
                                               _mm512_set1_epi32(channel));
        return _mm512_castps512_ps256(_mm512_permutex2var_ps(low, index, high));
    }

    static void Load(const float* p, Block& b) {
        for (int g = 0; g < kGroups; ++g) {
            b.q[2 * g] = _mm512_loadu_ps(p + 32 * g);
            b.q[2 * g + 1] = _mm512_loadu_ps(p + 32 * g + 16);
            for (int channel = 0; channel < 3; ++channel)
                b.c[channel * kGroups + g] = Channel(b.q[2 * g], b.q[2 * g + 1], channel);
        }
    }

    static void Store(const Block& b, float* p) {
        // Lanes of the B | G register and the R register for pixels 0-3 and 4-7; alpha comes back
        // from the pixels as loaded.
        const __m512i low = _mm512_setr_epi32(0, 8, 16, 0, 1, 9, 17, 0, 2, 10, 18, 0, 3, 11, 19, 0);
        const __m512i high = _mm512_setr_epi32(4, 12, 20, 0, 5, 13, 21, 0, 6, 14, 22, 0, 7, 15, 23, 0);
        const __mmask16 alpha = 0x8888;
        for (int g = 0; g < kGroups; ++g) {
            const __m512 blueGreen = _mm512_insertf32x8(_mm512_castps256_ps512(b.c[g]), b.c[kGroups + g], 1);
            const __m512 red = _mm512_castps256_ps512(b.c[2 * kGroups + g]);
            _mm512_storeu_ps(p + 32 * g,
                             _mm512_mask_blend_ps(alpha, _mm512_permutex2var_ps(blueGreen, low, red), b.q[2 * g]));
            _mm512_storeu_ps(p + 32 * g + 16,
                             _mm512_mask_blend_ps(alpha, _mm512_permutex2var_ps(blueGreen, high, red), b.q[2 * g + 1]));
        }
    }

    // The planes through an odd curve: widened, |x| computed and taken to the edge of the curve's
    // domain (which is symmetric), the sign put back, rounded to float. min returns its second
    // operand for a NaN, which keeps it.
    static __m256 EdgeOf(const CurveDomain& domain) { return _mm256_set1_ps(domain.high); }
    template <class Op>
    static void Odd(const Op& op, __m256 edge, Block& b) {
        const __m256 signMask = _mm256_set1_ps(-0.0f);
        Pack<kPlanes> a;
        for (int k = 0; k < kPlanes; ++k)
            a.v[k] = _mm512_cvtps_pd(_mm256_min_ps(edge, _mm256_andnot_ps(signMask, b.c[k])));
        PutSignsBack(op(a), b);
    }
    template <int N>
    using PackOf = Pack<N>;
    // The planes within [-edge, edge], widened; NaN passes.
    static Pack<kPlanes> Signed(__m256 edge, const Block& b) {
        const __m256 lowEdge = _mm256_sub_ps(_mm256_setzero_ps(), edge);
        Pack<kPlanes> a;
        for (int k = 0; k < kPlanes; ++k) a.v[k] = _mm512_cvtps_pd(_mm256_min_ps(edge, _mm256_max_ps(lowEdge, b.c[k])));
        return a;
    }
    static void PutSignsBack(const Pack<kPlanes>& magnitudes, Block& b) {
        const __m256 signMask = _mm256_set1_ps(-0.0f);
        for (int k = 0; k < kPlanes; ++k)
            b.c[k] = _mm256_or_ps(_mm512_cvtpd_ps(magnitudes.v[k]), _mm256_and_ps(signMask, b.c[k]));
    }
    static void Odd(const SkipOp&, __m256 edge, Block& b) {
        const __m256 lowEdge = _mm256_sub_ps(_mm256_setzero_ps(), edge);
        for (int k = 0; k < kPlanes; ++k) b.c[k] = _mm256_min_ps(edge, _mm256_max_ps(lowEdge, b.c[k]));
    }

    // The matrix in float exactly as CSMatrix::ApplyToPixel computes it (no fused multiply-add).
    struct Matrix {
        __m256 m[9];
    };
    static Matrix MatrixOf(const float* rows) {
        Matrix matrix;
        for (int k = 0; k < 9; ++k) matrix.m[k] = _mm256_set1_ps(rows[k]);
        return matrix;
    }
    static void ApplyMatrix(const Matrix& matrix, Block& b) {
        const __m256* m = matrix.m;
        __m256 d[kPlanes];
        for (int g = 0; g < kGroups; ++g) {
            const __m256 blue = b.c[g], green = b.c[kGroups + g], red = b.c[2 * kGroups + g];
            d[2 * kGroups + g] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[0], red), _mm256_mul_ps(m[1], green)),
                                               _mm256_mul_ps(m[2], blue));
            d[kGroups + g] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[3], red), _mm256_mul_ps(m[4], green)),
                                           _mm256_mul_ps(m[5], blue));
            d[g] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[6], red), _mm256_mul_ps(m[7], green)),
                                 _mm256_mul_ps(m[8], blue));
        }
        for (int k = 0; k < kPlanes; ++k) b.c[k] = d[k];
    }
};

}  // namespace

namespace avx512 {
PixelsKernel CurveKernel(VectorCurve curve) { return KernelTable<Avx512>::Curve(curve); }
FusedKernel FusedKernelFor(VectorCurve decode, VectorCurve encode) {
    return KernelTable<Avx512>::Fused(decode, encode);
}
HlgToPqKernel HlgDisplayToPqKernel() { return BlockPasses<Avx512>::HlgDisplayToPq; }
}  // namespace avx512

}  // namespace kernels
}  // namespace CSC

#else

namespace CSC {
namespace kernels {
namespace avx512 {
PixelsKernel CurveKernel(VectorCurve) { return nullptr; }
FusedKernel FusedKernelFor(VectorCurve, VectorCurve) { return nullptr; }
HlgToPqKernel HlgDisplayToPqKernel() { return nullptr; }
}  // namespace avx512
}  // namespace kernels
}  // namespace CSC

#endif
