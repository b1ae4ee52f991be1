// SPDX-License-Identifier: BSD-3-Clause
// The model rows: one side's decoding, a 3x3 matrix, the other side's encoding, as row steps;
// fused into one pass where both sides are plain curves with vector kernels.
#pragma once

#include "rows/LinearConverter.h"
#include "rows/RowPlan.h"
#include "renderer.h"

namespace CSC {

// decode or encode may be null (that side needs nothing but the identity: a missing decoding side
// still takes the samples into the identity's domain); both must be ready. fused, when given,
// says whether the steps run fused.
RowPlan DecodeMatrixEncodePlan(const LinearConverter* decode, const IR::CSMatrix& matrix, const LinearConverter* encode,
                               bool* fused = nullptr);

}  // namespace CSC
