// SPDX-License-Identifier: BSD-3-Clause
#include "rows/DecodeMatrixEncode.h"

#include "rows/RowSteps.h"

namespace CSC {

RowPlan DecodeMatrixEncodePlan(const LinearConverter* decode, const IR::CSMatrix& matrix, const LinearConverter* encode,
                               bool* fused) {
    RowPlan plan;
    const CurveRunner none(TransferCurveForId(CurveId::kIdentity), 1.0f);
    const CurveRunner* decodeCurve = decode ? decode->OnlyCurve() : &none;
    const CurveRunner* encodeCurve = encode ? encode->OnlyCurve() : &none;
    const bool fuse = decodeCurve && encodeCurve && FusedCurveMatrixCurve::Possible(*decodeCurve, *encodeCurve);
    if (fused) *fused = fuse;
    if (fuse) {
        plan.Add<FusedStep>(FusedCurveMatrixCurve(*decodeCurve, matrix, *encodeCurve));
        return plan;
    }
    // Without a decoding side the samples reach the matrix as they came: the identity's domain
    // keeps the matrix from overflowing on them, as in the fused pass.
    if (decode)
        plan.Append(decode->Steps());
    else
        plan.Add<CurveStep>(none);
    plan.Add<MatrixStep>(matrix);
    if (encode) plan.Append(encode->Steps());
    return plan;
}

}  // namespace CSC
