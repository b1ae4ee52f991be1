// SPDX-License-Identifier: BSD-3-Clause
// The row steps the converters share: a 3x3 matrix, a transfer curve, the clamp before YUV
// encoding, and a decode-matrix-encode pass fused in one kernel.
#pragma once

#include "rows/RowPlan.h"
#include "curves/TransferCurve.h"
#include "kernels/TransferKernels.h"
#include "renderer.h"
#include "zelmediatypes.h"

namespace CSC {

// The matrix on channels 0 to 2 of each pixel (CSMatrix convention; alpha untouched).
class MatrixStep : public RowStep {
public:
    explicit MatrixStep(const IR::CSMatrix& matrix) : matrix_(matrix) {}
    void Run(float* pixels, int count) const override {
        for (int i = 0; i < count; ++i) matrix_.ApplyToPixel(pixels + 4 * i);
    }

private:
    const IR::CSMatrix matrix_;
};

class CurveStep : public RowStep {
public:
    explicit CurveStep(const CurveRunner& curve) : curve_(curve) {}
    void Run(float* pixels, int count) const override { curve_(pixels, count); }

private:
    const CurveRunner curve_;
};

class FusedStep : public RowStep {
public:
    explicit FusedStep(const FusedCurveMatrixCurve& fused) : fused_(fused) {}
    void Run(float* pixels, int count) const override { fused_(pixels, count); }

private:
    const FusedCurveMatrixCurve fused_;
};

// Channels 0 to 2 into [low, high], alpha into [0, 1]; a NaN sample passes unchanged.
class ClampStep : public RowStep {
public:
    ClampStep(float low, float high) : bounds_{low, high} {}
    void Run(float* pixels, int count) const override;

private:
    const CurveDomain bounds_;
};

// Samples of a float format may hold any value, and a YUV matrix can meet them before any curve:
// there the identity's domain goes first, so that the matrix cannot overflow. The codes of the
// other depths are bounded, and nothing is added for them.
void LimitFloatSamples(RowPlan& plan, zel::PixelFormat format);

}  // namespace CSC
