// SPDX-License-Identifier: BSD-3-Clause
// The fast float path between two matrix-shaper profiles: LittleCMS's own pipeline for the pair
// (curves, matrices, curves), read once and run without its per-pixel stage calls.
//
// LittleCMS evaluates such a float transform stage by stage: each curve in double precision (a
// 16-bit table when the curve is tabulated: the input is rounded to a 16-bit word first), each
// matrix in double from float inputs, each result rounded to float. The portable rows and the
// exact AVX2 rows do the same arithmetic in the same order, so their results are LittleCMS's own
// (rarely a unit in the last place apart, where the power functions round differently); the fast
// AVX2 rows compute the curves in float and stay within 5e-6 (relative above 1), and are taken
// where that holds (see MatrixShaperPlan::exact). Adjacent matrices are joined and a product
// within 1e-5 of the identity is dropped, as LittleCMS does before it runs a pipeline. Before a
// plan is used it is checked against LittleCMS's transform on probe colours.
#pragma once

#include <lcms2.h>

#include <memory>
#include <vector>

namespace KROW {
namespace detail {

enum class CurveKind {
    kIdentity,    // gamma 1: values pass, except those outside LittleCMS's curve domain
    kParametric,  // one ICC parametric function (or its inverse), in the general form below
    kTabulated,   // a 16-bit table, looked up by the 16-bit word of the input
};

// A parametric curve segment as LittleCMS evaluates every ICC type and its inverse:
//   R >= threshold:  e = scale * R + offset;
//                    e > 0 (or e >= 0 when formulaAtZero): pow(e, exponent) * gain + bias
//                    otherwise                            : valueAtOrBelowZero
//   R <  threshold:  R * slope + intercept
// then at least floor. Zeros carry their sign where LittleCMS's would (an intercept of -0 adds
// nothing, not even to -0).
struct ParametricCurve {
    double threshold = 0, scale = 1, offset = 0, exponent = 1, gain = 1, bias = -0.0;
    bool formulaAtZero = false;
    double valueAtOrBelowZero = 0, slope = 1, intercept = -0.0;
    double floor = -__builtin_inf();
    // The value jumps where the argument crosses zero, or by more than 2e-5 at the threshold.
    bool jumps = false;
};

struct ChannelCurve {
    ParametricCurve parametric;
    // kTabulated: the float result of each 16-bit input word, shared between identical curves.
    std::shared_ptr<const std::vector<float>> table;
};

struct MatrixShaperPlan;
// Converts width pixels of four floats in place.
using MatrixShaperRow = void (*)(const MatrixShaperPlan& plan, float* pixels, int width);

struct MatrixShaperPlan {
    CurveKind inputKind = CurveKind::kIdentity;
    CurveKind outputKind = CurveKind::kIdentity;
    ChannelCurve input[3], output[3];  // red, green, blue
    bool hasMatrix = false;
    double matrix[3][3] = {};  // applied to (R, G, B) columns, row by row
    // Every value must be LittleCMS's own, not only within 5e-6 of it: the output curves are
    // tables (they look up a 16-bit word of their input) or a curve jumps.
    bool exact = false;
    // The matrix's results must be LittleCMS's own: an output curve is steep near zero, where the
    // matrix's cancelling terms leave values that differ by rounding (even in sign), so the input
    // curves and the matrix compute exactly and only the output curves in float.
    bool exactMatrix = false;
    // The rows that run this plan, chosen when it is made; index 1 for A R G B pixels.
    MatrixShaperRow portableRows[2] = {};
    MatrixShaperRow avx2Rows[2] = {};    // empty where the processor has no AVX2 and FMA
    MatrixShaperRow avx512Rows[2] = {};  // empty where the processor has no AVX-512
};

// The row of each kind of plan: pixels of four floats, B G R A (argb false) or A R G B. The
// portable rows always compute exactly as LittleCMS.
MatrixShaperRow PortableMatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb);
// Empty when the processor lacks AVX2 or FMA (AVX-512); exact and exactMatrix as the plan's fields.
MatrixShaperRow Avx2MatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb, bool exact,
                                    bool exactMatrix);
MatrixShaperRow Avx512MatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb, bool exact,
                                      bool exactMatrix);

// The plan of LittleCMS's float transform from source to destination with the intent (and
// LittleCMS's default black-point and adaptation choices); empty when its pipeline is not curves,
// matrices without offsets, curves, or a curve is of a kind the plan does not evaluate. The caller
// holds both profiles.
std::unique_ptr<MatrixShaperPlan> PlanMatrixShaperTransform(cmsHPROFILE source, cmsHPROFILE destination,
                                                            cmsUInt32Number intent);

// True when the plan's rows (portable and AVX2) give the reference transform's results (float
// B G R A, built for the same pair and intent) on a fixed set of probe colours, those outside
// [0, 1] and non-finite included, within 1e-5 (relative above 1).
bool PlanAgreesWithTransform(const MatrixShaperPlan& plan, cmsHTRANSFORM reference);

// Runs the plan in place on width pixels of four floats, B G R A (argb false) or A R G B (argb
// true); alpha is left as it is. The widest rows zel::UsableInstructionSet allows run.
void RunMatrixShaperPlan(const MatrixShaperPlan& plan, float* pixels, int width, bool argb);

}  // namespace detail
}  // namespace KROW
