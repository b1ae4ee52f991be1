// SPDX-License-Identifier: BSD-3-Clause
// One row function per kind of plan (input curves, output curves, matrix or not, pixel order),
// picked once when a plan is made.
#pragma once

#include "matrix_shaper_plan.h"

namespace KROW {
namespace detail {

// Turns the run-time description of a plan into template arguments, one per step: RowFor fixes the
// input kind, then RowByOutput, RowByMatrix and RowByOrder fix the rest, so a row need not test
// them per pixel. Each Row template passed in is instantiated for all 3 * 3 * 2 * 2 = 36
// combinations, so it must compile for every one.
template <template <CurveKind, CurveKind, bool, bool> class Row, CurveKind In, CurveKind Out, bool kMatrix>
MatrixShaperRow RowByOrder(bool argb) {
    // Run has to be a static member, since MatrixShaperRow is a plain function pointer.
    return argb ? &Row<In, Out, kMatrix, true>::Run : &Row<In, Out, kMatrix, false>::Run;
}

template <template <CurveKind, CurveKind, bool, bool> class Row, CurveKind In, CurveKind Out>
MatrixShaperRow RowByMatrix(bool matrix, bool argb) {
    return matrix ? RowByOrder<Row, In, Out, true>(argb) : RowByOrder<Row, In, Out, false>(argb);
}

template <template <CurveKind, CurveKind, bool, bool> class Row, CurveKind In>
MatrixShaperRow RowByOutput(CurveKind output, bool matrix, bool argb) {
    switch (output) {
        case CurveKind::kIdentity:
            return RowByMatrix<Row, In, CurveKind::kIdentity>(matrix, argb);
        case CurveKind::kParametric:
            return RowByMatrix<Row, In, CurveKind::kParametric>(matrix, argb);
        case CurveKind::kTabulated:
            return RowByMatrix<Row, In, CurveKind::kTabulated>(matrix, argb);
    }
    return nullptr;
}

// Parametric input, tabulated output, a matrix and argb false give Row<kParametric, kTabulated,
// true, false>::Run.
template <template <CurveKind, CurveKind, bool, bool> class Row>
MatrixShaperRow RowFor(CurveKind input, CurveKind output, bool matrix, bool argb) {
    switch (input) {
        case CurveKind::kIdentity:
            return RowByOutput<Row, CurveKind::kIdentity>(output, matrix, argb);
        case CurveKind::kParametric:
            return RowByOutput<Row, CurveKind::kParametric>(output, matrix, argb);
        case CurveKind::kTabulated:
            return RowByOutput<Row, CurveKind::kTabulated>(output, matrix, argb);
    }
    // Reached only by a value outside the three kinds; a new CurveKind needs a case here and in
    // RowByOutput, or its plans get null rows.
    return nullptr;
}

}  // namespace detail
}  // namespace KROW
