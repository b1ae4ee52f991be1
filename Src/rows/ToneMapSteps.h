// SPDX-License-Identifier: BSD-3-Clause
// The row steps of tone mapping: HLG codes coded in PQ, the BT.2390 EETF on PQ codes, and the clip
// into the target's gamut that follows it. Each chooses its kernel when it is made.
#pragma once

#include "curves/Bt2390Eetf.h"
#include "kernels/ToneMapKernels.h"
#include "kernels/TransferKernels.h"
#include "rows/RowPlan.h"

namespace CSC {

// HLG R'G'B' codes to PQ codes of their display light (through the OOTF at the nominal peak), in
// one vector pass where the curve runners would run vector kernels (Possible); alpha untouched.
class HlgToPqStep : public RowStep {
public:
    static bool Possible();
    HlgToPqStep();
    void Run(float* pixels, int count) const override { kernel_(pixels, count, hlgCodes_, pqLight_); }

private:
    const kernels::HlgToPqKernel kernel_;
    const CurveDomain hlgCodes_;
    const CurveDomain pqLight_;
};

// The EETF on each of channels 0 to 2 (R', G', B' PQ codes); alpha untouched.
class EetfStep : public RowStep {
public:
    explicit EetfStep(const Bt2390Eetf& eetf);
    void Run(float* pixels, int count) const override;

private:
    const Bt2390Eetf eetf_;
    kernels::EetfKernel kernel_ = nullptr;  // null: the EETF with its black lift, sample by sample
};

// Channels 0 to 2 into [low, high]; alpha untouched, NaN passes.
class GamutClipStep : public RowStep {
public:
    GamutClipStep(float low, float high);
    void Run(float* pixels, int count) const override { kernel_(pixels, count, low_, high_); }

private:
    const float low_;
    const float high_;
    const kernels::ClipKernel kernel_;
};

}  // namespace CSC
