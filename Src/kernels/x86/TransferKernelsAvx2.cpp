// SPDX-License-Identifier: BSD-3-Clause
// AVX2 kernels of the vectorised curves (built with -mavx2 -mfma; called only after the run-time
// check in TransferKernels). Every curve runs in double lanes through the shared operations.
#include "kernels/TransferKernelOps.h"
#include "kernels/VectorKernels.h"

#if defined(CSC_HAVE_AVX2_KERNELS)
#include "kernels/x86/VectorMathAvx2.h"

namespace CSC {
namespace kernels {
namespace {

using vmath::Pack;

// Sixteen pixels as twelve groups of four floats: the B of every group, then G, then R, so that
// the three channels go through a curve in lockstep (enough independent chains to keep the units
// busy through a curve's long dependency chain). Alpha stays in q.
struct Avx2 {
    static constexpr int kBlockPixels = 16;
    static constexpr int kGroups = kBlockPixels / 4;
    static constexpr int kPlanes = 3 * kGroups;

    struct Block {
        __m128 q[4 * kGroups];
        __m128 c[kPlanes];
    };

    static void Load(const float* p, Block& b) {
        for (int k = 0; k < 4 * kGroups; ++k) b.q[k] = _mm_loadu_ps(p + 4 * k);
        for (int k = 0; k < kGroups; ++k) _MM_TRANSPOSE4_PS(b.q[4 * k], b.q[4 * k + 1], b.q[4 * k + 2], b.q[4 * k + 3]);
        for (int k = 0; k < kGroups; ++k) {
            b.c[k] = b.q[4 * k];
            b.c[kGroups + k] = b.q[4 * k + 1];
            b.c[2 * kGroups + k] = b.q[4 * k + 2];
        }
    }

    static void Store(Block& b, float* p) {
        for (int k = 0; k < kGroups; ++k) {
            b.q[4 * k] = b.c[k];
            b.q[4 * k + 1] = b.c[kGroups + k];
            b.q[4 * k + 2] = b.c[2 * kGroups + k];
        }
        for (int k = 0; k < kGroups; ++k) _MM_TRANSPOSE4_PS(b.q[4 * k], b.q[4 * k + 1], b.q[4 * k + 2], b.q[4 * k + 3]);
        for (int k = 0; k < 4 * kGroups; ++k) _mm_storeu_ps(p + 4 * k, b.q[k]);
    }

    // The planes through an odd curve: widened, |x| computed and taken to the edge of the curve's
    // domain (which is symmetric), the sign put back, rounded to float. min returns its second
    // operand for a NaN, which keeps it.
    static __m128 EdgeOf(const CurveDomain& domain) { return _mm_set1_ps(domain.high); }
    template <class Op>
    static void Odd(const Op& op, __m128 edge, Block& b) {
        const __m128 signMask = _mm_set1_ps(-0.0f);
        Pack<kPlanes> a;
        for (int k = 0; k < kPlanes; ++k) a.v[k] = _mm256_cvtps_pd(_mm_min_ps(edge, _mm_andnot_ps(signMask, b.c[k])));
        PutSignsBack(op(a), b);
    }
    template <int N>
    using PackOf = Pack<N>;
    // The planes within [-edge, edge], widened; NaN passes.
    static Pack<kPlanes> Signed(__m128 edge, const Block& b) {
        const __m128 lowEdge = _mm_sub_ps(_mm_setzero_ps(), edge);
        Pack<kPlanes> a;
        for (int k = 0; k < kPlanes; ++k) a.v[k] = _mm256_cvtps_pd(_mm_min_ps(edge, _mm_max_ps(lowEdge, b.c[k])));
        return a;
    }
    static void PutSignsBack(const Pack<kPlanes>& magnitudes, Block& b) {
        const __m128 signMask = _mm_set1_ps(-0.0f);
        for (int k = 0; k < kPlanes; ++k)
            b.c[k] = _mm_or_ps(_mm256_cvtpd_ps(magnitudes.v[k]), _mm_and_ps(signMask, b.c[k]));
    }
    static void Odd(const SkipOp&, __m128 edge, Block& b) {
        const __m128 lowEdge = _mm_sub_ps(_mm_setzero_ps(), edge);
        for (int k = 0; k < kPlanes; ++k) b.c[k] = _mm_min_ps(edge, _mm_max_ps(lowEdge, b.c[k]));
    }

    // The matrix in float exactly as CSMatrix::ApplyToPixel computes it (no fused multiply-add).
    struct Matrix {
        __m128 m[9];
    };
    static Matrix MatrixOf(const float* rows) {
        Matrix matrix;
        for (int k = 0; k < 9; ++k) matrix.m[k] = _mm_set1_ps(rows[k]);
        return matrix;
    }
    static void ApplyMatrix(const Matrix& matrix, Block& b) {
        const __m128* m = matrix.m;
        __m128 d[kPlanes];
        for (int k = 0; k < kGroups; ++k) {
            const __m128 blue = b.c[k], green = b.c[kGroups + k], red = b.c[2 * kGroups + k];
            d[2 * kGroups + k] =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[0], red), _mm_mul_ps(m[1], green)), _mm_mul_ps(m[2], blue));
            d[kGroups + k] =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[3], red), _mm_mul_ps(m[4], green)), _mm_mul_ps(m[5], blue));
            d[k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[6], red), _mm_mul_ps(m[7], green)), _mm_mul_ps(m[8], blue));
        }
        for (int k = 0; k < kPlanes; ++k) b.c[k] = d[k];
    }
};

}  // namespace

namespace avx2 {
PixelsKernel CurveKernel(VectorCurve curve) { return KernelTable<Avx2>::Curve(curve); }
FusedKernel FusedKernelFor(VectorCurve decode, VectorCurve encode) { return KernelTable<Avx2>::Fused(decode, encode); }
HlgToPqKernel HlgDisplayToPqKernel() { return BlockPasses<Avx2>::HlgDisplayToPq; }
}  // namespace avx2

}  // namespace kernels
}  // namespace CSC

#else

namespace CSC {
namespace kernels {
namespace avx2 {
PixelsKernel CurveKernel(VectorCurve) { return nullptr; }
FusedKernel FusedKernelFor(VectorCurve, VectorCurve) { return nullptr; }
HlgToPqKernel HlgDisplayToPqKernel() { return nullptr; }
}  // namespace avx2
}  // namespace kernels
}  // namespace CSC

#endif
