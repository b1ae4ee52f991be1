// SPDX-License-Identifier: BSD-3-Clause
// The AVX2 rows of matrix-shaper plans (this file is built with -mavx2 -mfma; its rows run only
// where zel::UsableInstructionSet allows AVX2).
#include "matrix_shaper_plan.h"
#include "zelcore.h"

#if defined(__AVX2__) && defined(__FMA__)
#include "matrix_shaper_rows_simd.h"

namespace KROW {
namespace detail {

MatrixShaperRow Avx2MatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb, bool exact,
                                    bool exactMatrix) {
    if (zel::ProcessorInstructionSet() < zel::InstructionSet::kAVX2) return nullptr;
    return rows::RowsOf<rows::Avx2Width>::For(input, output, matrix, argb, exact, exactMatrix);
}

}  // namespace detail
}  // namespace KROW

#else

namespace KROW {
namespace detail {
MatrixShaperRow Avx2MatrixShaperRow(CurveKind, CurveKind, bool, bool, bool, bool) { return nullptr; }
}  // namespace detail
}  // namespace KROW

#endif
