// SPDX-License-Identifier: BSD-3-Clause
// The AVX-512 rows of matrix-shaper plans: the AVX2 rows' arithmetic on registers of twice the
// lanes (this file is built for AVX-512 F, DQ and VL; its rows run only where
// zel::UsableInstructionSet allows AVX-512).
#include "matrix_shaper_plan.h"
#include "zelcore.h"

#if defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__FMA__)
// GCC 12's AVX-512 intrinsics start from registers they leave undefined on purpose, and its
// uninitialised-use warning reports them where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "matrix_shaper_rows_simd.h"

namespace KROW {
namespace detail {

MatrixShaperRow Avx512MatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb, bool exact,
                                      bool exactMatrix) {
    if (zel::ProcessorInstructionSet() < zel::InstructionSet::kAVX512) return nullptr;
    return rows::RowsOf<rows::Avx512Width>::For(input, output, matrix, argb, exact, exactMatrix);
}

}  // namespace detail
}  // namespace KROW

#else

namespace KROW {
namespace detail {
MatrixShaperRow Avx512MatrixShaperRow(CurveKind, CurveKind, bool, bool, bool, bool) { return nullptr; }
}  // namespace detail
}  // namespace KROW

#endif
