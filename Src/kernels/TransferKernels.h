// SPDX-License-Identifier: BSD-3-Clause
// Transfer curves over many working pixels at once, for the converters' row steps: the kernel is
// chosen once, when a runner is made, and the common curves run vectorised. Results equal those
// of calling the curve on each pixel, within one unit in the last place.
#pragma once

#include "curves/TransferCurve.h"
#include "renderer.h"
#include "zelcore.h"

namespace CSC {

namespace kernels {
using FusedKernel = void (*)(float* pixels, int count, float decodeGamma, const CurveDomain& decodeDomain,
                             const float* matrix, float encodeGamma, const CurveDomain& encodeDomain);

// HLG R'G'B' codes to PQ codes of their display light over working pixels: the HLG display decode
// (codes first taken into hlgCodes), then the PQ inverse EOTF (light taken into pqLight), in one
// pass. The floats of the two curves' runners one after the other, but for the decode's own
// rounding, within one unit in the last place of the light.
using HlgToPqKernel = void (*)(float* pixels, int count, const CurveDomain& hlgCodes, const CurveDomain& pqLight);
// The kernel of the set whose kernels a curve runner would run; null where there is none.
HlgToPqKernel HlgToPqKernelFor(zel::InstructionSet set);
}  // namespace kernels

// One curve with its gamma and domain, ready to run over count working pixels (four floats each, 16
// bytes apart; channels 0 to 2 change, alpha never). Running an empty curve throws
// boost::bad_function_call, as calling it would. The kernel is the vector kernel of the widest
// instruction set usable when the runner is made (zel::UsableInstructionSet), else the curve's
// portable loop: converters choose their kernels when they are built.
class CurveRunner {
public:
    CurveRunner() = default;
    CurveRunner(const TransferCurve& curve, float gamma);

    void operator()(float* pixels, int count) const;
    // The vector form this runner runs, kNone when it runs the scalar function.
    VectorCurve vector() const { return vector_; }
    float gamma() const { return gamma_; }
    const CurveDomain& domain() const { return domain_; }

private:
    PixelsKernel kernel_ = nullptr;
    // A curve of the caller's own, outside the catalogue: called pixel by pixel.
    TransferCurveFunction own_ = nullptr;
    float gamma_ = 1.0f;
    CurveDomain domain_ = kEveryFloat;
    VectorCurve vector_ = VectorCurve::kNone;
    // The instruction set of the vector kernel.
    zel::InstructionSet set_ = zel::InstructionSet::kScalar;

    friend class FusedCurveMatrixCurve;
};

// Decode curve, 3x3 matrix (the CSMatrix convention), encode curve in one pass over the pixels,
// each step rounding to float as the separate steps do: the floats of running the decode runner,
// the matrix on each pixel and the encode runner. Only for two vector runners.
class FusedCurveMatrixCurve {
public:
    static bool Possible(const CurveRunner& decode, const CurveRunner& encode);
    FusedCurveMatrixCurve(const CurveRunner& decode, const IR::CSMatrix& matrix, const CurveRunner& encode);

    void operator()(float* pixels, int count) const;

private:
    kernels::FusedKernel kernel_;
    float decodeGamma_;
    CurveDomain decodeDomain_;
    IR::CSMatrix matrix_;
    float encodeGamma_;
    CurveDomain encodeDomain_;
};

// The curve over count working pixels, its kernel chosen for this call.
void ApplyTransferCurveToPixels(const TransferCurve& curve, float* pixels, int count, float gamma);

}  // namespace CSC
