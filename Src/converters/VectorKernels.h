// The vector kernels of each instruction set, for TransferKernels to choose from once per runner.
// Each set lives in its own source file, built for that set and called only after Available().
#pragma once

#include "converters/TransferCurve.h"

namespace CSC {
namespace kernels {

using FusedKernel = void (*)(float* pixels, int count, float decodeGamma, const float* matrix, float encodeGamma);

namespace avx2 {
// AVX2 and FMA, on this processor and in this build.
bool Available();
// The kernel of a vector form over working pixels, or null when there is none.
PixelsKernel CurveKernel(VectorCurve curve);
// Decode, matrix, encode fused, for two vector forms (kSkip leaves a curve out), or null.
FusedKernel FusedKernelFor(VectorCurve decode, VectorCurve encode);
}  // namespace avx2

}  // namespace kernels
}  // namespace CSC
