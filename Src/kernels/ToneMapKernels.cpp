// SPDX-License-Identifier: BSD-3-Clause
#include "kernels/ToneMapKernels.h"

namespace CSC {
namespace kernels {

// Runs the roll-off spline and the clip one channel at a time over four-float pixels, skipping the
// fourth float, and picks the AVX2 versions where both the set and the build have them, else these
// loops.
void EetfScalar(float* pixels, int count, const Bt2390Spline& spline) {
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) pixels[4 * i + c] = RollOff(pixels[4 * i + c], spline);
}

void ClipScalar(float* pixels, int count, float low, float high) {
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            float v = pixels[4 * i + c];
            // Both comparisons are false for NaN, so a NaN passes through unchanged.
            if (v < low) v = low;
            if (v > high) v = high;
            pixels[4 * i + c] = v;
        }
}

EetfKernel EetfKernelFor(zel::InstructionSet set) {
    if (set >= zel::InstructionSet::kAVX2)
        if (const EetfKernel avx2 = EetfKernelAvx2()) return avx2;
    return EetfScalar;
}

ClipKernel ClipKernelFor(zel::InstructionSet set) {
    if (set >= zel::InstructionSet::kAVX2)
        if (const ClipKernel avx2 = ClipKernelAvx2()) return avx2;
    return ClipScalar;
}

}  // namespace kernels
}  // namespace CSC
