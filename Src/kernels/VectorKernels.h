// SPDX-License-Identifier: BSD-3-Clause
// The vector kernels of each instruction set, for TransferKernels to choose from once per runner.
// Each set lives in its own source file, built for that set; its kernels are called only after
// TransferKernels has found the set on the processor.
#pragma once

#include "curves/TransferCurve.h"
#include "kernels/TransferKernels.h"

namespace CSC {
namespace kernels {

// For each set: the kernel of a vector form over working pixels, and decode, matrix, encode fused
// for two vector forms (kSkip, the identity, only applies its domain); null where the build has
// none; and HLG codes to PQ codes of their display light.
namespace avx2 {
PixelsKernel CurveKernel(VectorCurve curve);
FusedKernel FusedKernelFor(VectorCurve decode, VectorCurve encode);
HlgToPqKernel HlgDisplayToPqKernel();
}  // namespace avx2

namespace avx512 {
PixelsKernel CurveKernel(VectorCurve curve);
FusedKernel FusedKernelFor(VectorCurve decode, VectorCurve encode);
HlgToPqKernel HlgDisplayToPqKernel();
}  // namespace avx512

}  // namespace kernels
}  // namespace CSC
