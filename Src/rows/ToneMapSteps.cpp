// SPDX-License-Identifier: BSD-3-Clause
#include "rows/ToneMapSteps.h"

namespace CSC {

// Prepares tone-mapping row steps by looking up kernels for the usable instruction set.
// HlgToPqStep stores whatever the lookup returns, so Possible must be asked first, while EetfStep
// can also work sample by sample.
bool HlgToPqStep::Possible() { return kernels::HlgToPqKernelFor(zel::UsableInstructionSet()) != nullptr; }

HlgToPqStep::HlgToPqStep()
    : kernel_(kernels::HlgToPqKernelFor(zel::UsableInstructionSet())),
      hlgCodes_(CurveEntryOf(CurveId::kHlgDisplayDecode).domain),
      pqLight_(CurveEntryOf(CurveId::kPqInverseEotf).domain) {}

EetfStep::EetfStep(const Bt2390Eetf& eetf) : eetf_(eetf) {
    if (!eetf_.LiftsBlack()) kernel_ = kernels::EetfKernelFor(zel::UsableInstructionSet());
}

void EetfStep::Run(float* pixels, int count) const {
    if (kernel_) {
        kernel_(pixels, count, eetf_.spline());
        return;
    }
    // Alpha is left alone: pixel 2 changes floats 8 to 10 and skips 11.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) pixels[4 * i + c] = eetf_(pixels[4 * i + c]);
}

GamutClipStep::GamutClipStep(float low, float high)
    : low_(low), high_(high), kernel_(kernels::ClipKernelFor(zel::UsableInstructionSet())) {}

}  // namespace CSC
