// SPDX-License-Identifier: BSD-3-Clause
// The tone map's row kernels: the BT.2390 spline on R', G', B' and the clip into the target's
// gamut, over working pixels (four floats each, alpha untouched). Chosen once, when a step is
// made; every kernel gives the floats of the scalar one.
#pragma once

#include "curves/Bt2390Eetf.h"
#include "zelcore.h"

namespace CSC {
namespace kernels {

using EetfKernel = void (*)(float* pixels, int count, const Bt2390Spline& spline);
using ClipKernel = void (*)(float* pixels, int count, float low, float high);

// The widest kernels the set allows.
EetfKernel EetfKernelFor(zel::InstructionSet set);
ClipKernel ClipKernelFor(zel::InstructionSet set);

// The scalar kernels: the reference the others give the floats of.
void EetfScalar(float* pixels, int count, const Bt2390Spline& spline);
void ClipScalar(float* pixels, int count, float low, float high);

// kernels/x86/ToneMapKernelsAvx2.cpp; null where the build has no AVX2 kernels.
EetfKernel EetfKernelAvx2();
ClipKernel ClipKernelAvx2();

}  // namespace kernels
}  // namespace CSC
