// SPDX-License-Identifier: BSD-3-Clause
// The portable rows of matrix-shaper plans, and the choice between them and the vector rows.
#include "matrix_shaper_curves.h"
#include "matrix_shaper_row_table.h"
#include "zelcore.h"

namespace KROW {
namespace detail {
namespace {

// Runs matrix-shaper plans in place over rows of four-float pixels. Each colour channel goes
// through its input curve, the optional matrix and its output curve; RunMatrixShaperPlan picks a
// vector row where one is usable, and the portable row otherwise.
template <CurveKind Kind>
float Evaluate(const ChannelCurve& curve, float v) {
    if constexpr (Kind == CurveKind::kIdentity) {
        return EvaluateIdentity(v);
    } else if constexpr (Kind == CurveKind::kParametric) {
        return EvaluateParametric(curve.parametric, v);
    } else {
        return EvaluateTabulated(curve.table->data(), v);
    }
}

template <CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
struct PortableRow {
    static void Run(const MatrixShaperPlan& plan, float* pixels, int width) {
        // Offsets within a pixel: red is float 1 when alpha leads and float 2 in the reverse
        // order, where alpha is float 3. Alpha is neither read nor written.
        constexpr int kR = kARGB ? 1 : 2, kG = kARGB ? 2 : 1, kB = kARGB ? 3 : 0;
        for (int x = 0; x < width; ++x) {
            float* p = pixels + 4 * x;
            const float r = Evaluate<In>(plan.input[0], p[kR]);
            const float g = Evaluate<In>(plan.input[1], p[kG]);
            const float b = Evaluate<In>(plan.input[2], p[kB]);
            float mixed[3] = {r, g, b};
            if constexpr (kMatrix) {
                // Each row reads r, g and b, not mixed, so results already stored do not feed the
                // next row.
                for (int i = 0; i < 3; ++i) mixed[i] = MatrixRow(plan.matrix[i], r, g, b);
            }
            p[kR] = Evaluate<Out>(plan.output[0], mixed[0]);
            p[kG] = Evaluate<Out>(plan.output[1], mixed[1]);
            p[kB] = Evaluate<Out>(plan.output[2], mixed[2]);
        }
    }
};

}  // namespace

MatrixShaperRow PortableMatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb) {
    return RowFor<PortableRow>(input, output, matrix, argb);
}

// The usable set is asked on each run, so a plan that holds vector rows still falls back when that
// set is lower. A null vector row falls through to the next choice, but the portable row is called
// untested and must be present.
void RunMatrixShaperPlan(const MatrixShaperPlan& plan, float* pixels, int width, bool argb) {
    const zel::InstructionSet set = zel::UsableInstructionSet();
    const MatrixShaperRow avx512 = set >= zel::InstructionSet::kAVX512 ? plan.avx512Rows[argb] : nullptr;
    const MatrixShaperRow avx2 = set >= zel::InstructionSet::kAVX2 ? plan.avx2Rows[argb] : nullptr;
    (avx512 ? avx512 : avx2 ? avx2 : plan.portableRows[argb])(plan, pixels, width);
}

}  // namespace detail
}  // namespace KROW
