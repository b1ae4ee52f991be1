// SPDX-License-Identifier: BSD-3-Clause
// Matrix-shaper plans: read from the pipeline LittleCMS links for two profiles, checked against
// its transform before use.
#include "matrix_shaper_plan.h"

#include <lcms2_plugin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "engine.h"

namespace KROW {
namespace detail {
namespace {

// LittleCMS's MATRIX_DET_TOLERANCE: parameters closer to zero (or a gamma closer to one) than this
// select the degenerate branches of its parametric curves.
constexpr double kParameterTolerance = 0.0001;
// Exponents the power function of the rows is made for; curves outside stay with LittleCMS. The
// fast rows take those from 1/4 (below, the powers of subnormal arguments would matter).
constexpr double kMinExponent = 1.0 / 64, kMaxExponent = 64.0;
constexpr double kMinFastExponent = 0.25;
// LittleCMS drops a product of matrices whose every element is this close to the identity's.
constexpr double kIdentityTolerance = double(0.00001f);

bool NearZero(double v) { return std::fabs(v) < kParameterTolerance; }

// The two segments of the curve disagree at the threshold by more than 2e-5 (relative above 1).
// Parameters stored as s15.16 numbers leave smaller jumps: the sRGB curve's inverse jumps by
// 1e-5 at its threshold. The fast rows may take a value that lies within their rounding of the
// threshold to the other side, and so be off by the jump there; larger jumps take the exact rows.
bool JumpsAtThreshold(const ParametricCurve& c) {
    if (!std::isfinite(c.threshold)) return false;
    const double r = c.threshold;
    const double e = c.scale * r + c.offset;
    const double above =
        e > 0 || (c.formulaAtZero && e == 0) ? std::pow(e, c.exponent) * c.gain + c.bias : c.valueAtOrBelowZero;
    const double below = r * c.slope + c.intercept;
    const double a = std::fmax(above, c.floor), b = std::fmax(below, c.floor);
    return !(std::fabs(a - b) <= 2e-5 * std::fmax(1.0, std::fabs(a)));
}

// The curve multiplies small differences of its argument near zero by more than 16: a power
// below 1 reaching zero, or a steep linear segment. A matrix can leave values near zero that
// differ by rounding (its terms cancel); after such a curve only the exact rows stay within
// 1e-5 of LittleCMS there.
bool SteepNearZero(const ParametricCurve& c) {
    constexpr double kMaxSlope = 16;
    const bool linearAroundZero = c.threshold > 0;
    if (linearAroundZero) return std::fabs(c.slope) > kMaxSlope;
    return c.exponent < 1 || (c.exponent == 1 && std::fabs(c.gain * c.scale) > kMaxSlope);
}

ParametricCurve Constant(double value) {
    ParametricCurve c;
    c.threshold = std::numeric_limits<double>::infinity();  // always the linear branch
    c.slope = 0;
    c.intercept = value;  // R * 0 is a zero of either sign; adding +0 gives +0, as LittleCMS's 0
    return c;
}

// The general form of LittleCMS's parametric curve of this type (negative: the inverse) and
// parameters. False for types and exponents the plan does not evaluate.
bool ParametricForm(int type, const double* p, ParametricCurve& c) {
    c = ParametricCurve();
    const double g = p[0];
    switch (type) {
        case 1:   // Y = X^g; below 0: X when g is 1, else 0
        case -1:  // X = Y^(1/g), likewise
            c.exponent = type > 0 ? g : 1 / g;
            c.slope = std::fabs(g - 1.0) < kParameterTolerance ? 1 : 0;
            c.intercept = c.slope == 1 ? -0.0 : 0.0;
            break;
        case 2:  // Y = (aX + b)^g from X = -b/a, else 0
            if (NearZero(p[1])) {
                c = Constant(0);
                return true;
            }
            c.threshold = -p[2] / p[1];
            c.scale = p[1], c.offset = p[2], c.exponent = g;
            c.slope = 0, c.intercept = 0;
            break;
        case -2:  // X = ((Y^(1/g) - b) / a, at least 0) from Y = 0, else 0
            if (NearZero(g) || NearZero(p[1])) {
                c = Constant(0);
                return true;
            }
            c.exponent = 1 / g, c.gain = 1 / p[1], c.bias = -p[2] / p[1], c.formulaAtZero = true;
            c.slope = 0, c.intercept = 0, c.floor = 0;
            break;
        case 3:  // Y = (aX + b)^g + c from X = max(0, -b/a) (0 where aX + b <= 0), else c
            if (NearZero(p[1])) {
                c = Constant(0);
                return true;
            }
            c.threshold = std::fmax(-p[2] / p[1], 0.0);
            c.scale = p[1], c.offset = p[2], c.exponent = g, c.bias = p[3];
            c.slope = 0, c.intercept = p[3];
            c.jumps = p[3] != 0;
            break;
        case -3:  // X = ((Y - c)^(1/g) - b) / a from Y = c (0 at Y = c), else -b/a
            if (NearZero(p[1])) {
                c = Constant(0);
                return true;
            }
            c.threshold = p[3], c.offset = -p[3], c.exponent = 1 / g, c.gain = 1 / p[1], c.bias = -p[2] / p[1];
            c.slope = 0, c.intercept = -p[2] / p[1];
            c.jumps = p[2] != 0;
            break;
        case 4:  // Y = (aX + b)^g from X = d (0 where aX + b <= 0), else cX
            c.threshold = p[4], c.scale = p[1], c.offset = p[2], c.exponent = g;
            c.slope = p[3];
            break;
        case -4: {  // X = (Y^(1/g) - b) / a from Y = (ad + b)^g, else Y / c
            if (NearZero(g) || NearZero(p[1]) || NearZero(p[3])) {
                c = Constant(0);
                return true;
            }
            const double e = p[1] * p[4] + p[2];
            c.threshold = e < 0 ? 0 : std::pow(e, g);
            c.exponent = 1 / g, c.gain = 1 / p[1], c.bias = -p[2] / p[1], c.formulaAtZero = true;
            c.slope = 1 / p[3];
            break;
        }
        case 5:  // Y = (aX + b)^g + e from X = d (e where aX + b <= 0), else cX + f
            c.threshold = p[4], c.scale = p[1], c.offset = p[2], c.exponent = g, c.bias = p[5];
            c.valueAtOrBelowZero = p[5];
            c.slope = p[3], c.intercept = p[6];
            break;
        case -5:  // X = ((Y - e)^(1/g) - b) / a from Y = cd + f (0 below Y = e), else (Y - f) / c
            if (NearZero(p[1]) || NearZero(p[3])) {
                c = Constant(0);
                return true;
            }
            c.threshold = p[3] * p[4] + p[6];
            c.offset = -p[5], c.exponent = 1 / g, c.gain = 1 / p[1], c.bias = -p[2] / p[1], c.formulaAtZero = true;
            c.slope = 1 / p[3], c.intercept = -p[6] / p[3];
            c.jumps = p[2] != 0;
            break;
        default:
            return false;
    }
    if (!(std::isfinite(c.exponent) && c.exponent >= kMinExponent && c.exponent <= kMaxExponent)) return false;
    c.jumps = c.jumps || JumpsAtThreshold(c);
    return true;
}

bool IsIdentityCurve(int type, const double* p) { return (type == 1 || type == -1) && p[0] == 1.0; }

std::shared_ptr<const std::vector<float>> TableOf(const cmsToneCurve* curve) {
    auto table = std::make_shared<std::vector<float>>(65536);
    for (std::uint32_t word = 0; word < 65536; ++word)
        (*table)[word] = static_cast<float>(cmsEvalToneCurve16(curve, static_cast<cmsUInt16Number>(word)) / 65535.0);
    return table;
}

bool SameTable(const cmsToneCurve* a, const cmsToneCurve* b) {
    const cmsUInt32Number n = cmsGetToneCurveEstimatedTableEntries(a);
    return n == cmsGetToneCurveEstimatedTableEntries(b) &&
           std::memcmp(cmsGetToneCurveEstimatedTable(a), cmsGetToneCurveEstimatedTable(b),
                       n * sizeof(cmsUInt16Number)) == 0;
}

// The three curves of a curve stage, all of one kind; input curves are ICC types (positive),
// output curves their inverses (negative) or tables.
bool ReadCurves(const cmsStage* stage, bool output, CurveKind& kind, ChannelCurve (&curves)[3]) {
    if (static_cast<cmsUInt32Number>(cmsStageType(stage)) != cmsSigCurveSetElemType) return false;
    const auto* data = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(stage));
    if (!data || data->nCurves != 3 || !data->TheCurves) return false;
    CurveKind kinds[3];
    for (int i = 0; i < 3; ++i) {
        const cmsToneCurve* curve = data->TheCurves[i];
        if (!curve) return false;
        const int type = cmsGetToneCurveParametricType(curve);
        if (type == 0) {
            // A 16-bit table: every curve read from a TRC tag or inverted from one that has no
            // parametric type is one.
            kinds[i] = CurveKind::kTabulated;
            for (int j = 0; j < i && !curves[i].table; ++j)
                if (kinds[j] == CurveKind::kTabulated && SameTable(curve, data->TheCurves[j]))
                    curves[i].table = curves[j].table;
            if (!curves[i].table) curves[i].table = TableOf(curve);
            continue;
        }
        if ((type < 0) != output) return false;
        const double* params = cmsGetToneCurveParams(curve);
        if (!params) return false;
        if (IsIdentityCurve(type, params)) {
            kinds[i] = CurveKind::kIdentity;
        } else if (ParametricForm(type, params, curves[i].parametric)) {
            kinds[i] = CurveKind::kParametric;
        } else {
            return false;
        }
    }
    if (kinds[1] != kinds[0] || kinds[2] != kinds[0]) return false;
    kind = kinds[0];
    return true;
}

struct PipelineDeleter {
    void operator()(cmsPipeline* p) const { cmsPipelineFree(p); }
};

bool IsNearIdentity(const cmsMAT3& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(m.v[i].n[j] - (i == j ? 1.0 : 0.0)) < kIdentityTolerance)) return false;
    return true;
}

// Probe colours: a grid over [0, 1], values beyond it, tiny ones, and the non-finite.
std::vector<float> ProbePixels() {
    const float levels[] = {0.0f, 0.001f, 0.02f, 0.18f, 0.5f, 0.75f, 1.0f};
    std::vector<float> pixels;
    for (float r : levels)
        for (float g : levels)
            for (float b : levels) pixels.insert(pixels.end(), {b, g, r, 1.0f});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float extra[][3] = {
        {-0.25f, 0.5f, 1.5f},   {2.0f, 4.0f, 8.0f},      {-1.0f, -2.0f, -0.001f},       {100.0f, 0.5f, -100.0f},
        {1e-30f, 1e-7f, 3e-5f}, {65504.0f, 1e6f, -1e6f}, {1e30f, -1e30f, 0.5f},         {nan, 0.5f, 0.25f},
        {inf, -inf, 0.0f},      {-0.0f, 0.0f, -0.0f},    {0.0031308f, 0.04045f, 0.081f}};
    for (const auto& e : extra) pixels.insert(pixels.end(), {e[2], e[1], e[0], 0.5f});
    return pixels;
}

bool Agree(float plan, float reference) {
    if (std::isnan(reference) || std::isnan(plan)) return std::isnan(reference) && std::isnan(plan);
    if (std::isinf(reference) || std::isinf(plan)) return plan == reference;
    // Within a unit of the fifth decimal, relative above 1.
    return std::fabs(plan - reference) <= 1e-5 * std::fmax(1.0f, std::fabs(reference));
}

}  // namespace

std::unique_ptr<MatrixShaperPlan> PlanMatrixShaperTransform(cmsHPROFILE source, cmsHPROFILE destination,
                                                            cmsUInt32Number intent) {
    if (intent > INTENT_ABSOLUTE_COLORIMETRIC) return {};
    if (ColorSpaceSignatureOf(source) != cmsSigRgbData || ColorSpaceSignatureOf(destination) != cmsSigRgbData)
        return {};

    // The link LittleCMS makes for a transform: black-point compensation off (none is asked for),
    // except that v4 profiles always have it in the perceptual and saturation intents.
    cmsHPROFILE profiles[2] = {source, destination};
    cmsUInt32Number intents[2] = {intent, intent};
    cmsBool blackPoint[2];
    cmsFloat64Number adaptation[2];
    const cmsFloat64Number adaptationState = cmsSetAdaptationStateTHR(EngineContext(), -1);
    for (int i = 0; i < 2; ++i) {
        blackPoint[i] = (intent == INTENT_PERCEPTUAL || intent == INTENT_SATURATION) &&
                        cmsGetEncodedICCversion(profiles[i]) >= 0x4000000;
        adaptation[i] = adaptationState;
    }
    const std::unique_ptr<cmsPipeline, PipelineDeleter> pipeline(
        _cmsDefaultICCintents(EngineContext(), 2, intents, profiles, blackPoint, adaptation, 0));
    if (!pipeline) return {};

    auto plan = std::make_unique<MatrixShaperPlan>();
    const cmsStage* stage = cmsPipelineGetPtrToFirstStage(pipeline.get());
    if (!stage || !ReadCurves(stage, false, plan->inputKind, plan->input)) return {};

    // Adjacent matrices multiplied as LittleCMS does before it runs a pipeline, a product near
    // the identity dropped. A matrix with an offset (black-point compensation) is never joined:
    // such pipelines stay with LittleCMS.
    bool haveMatrix = false;
    cmsMAT3 matrix;
    for (stage = cmsStageNext(stage);
         stage && static_cast<cmsUInt32Number>(cmsStageType(stage)) == cmsSigMatrixElemType;
         stage = cmsStageNext(stage)) {
        const auto* data = static_cast<const _cmsStageMatrixData*>(cmsStageData(stage));
        if (!data || data->Offset || cmsStageInputChannels(stage) != 3 || cmsStageOutputChannels(stage) != 3) return {};
        cmsMAT3 next;
        std::memcpy(&next, data->Double, sizeof next);
        if (!haveMatrix) {
            matrix = next;
            haveMatrix = true;
            continue;
        }
        cmsMAT3 product;
        _cmsMAT3per(&product, &next, &matrix);
        haveMatrix = !IsNearIdentity(product);
        matrix = product;
    }
    if (!stage || !ReadCurves(stage, true, plan->outputKind, plan->output) || cmsStageNext(stage)) return {};

    plan->hasMatrix = haveMatrix;
    plan->exact = plan->outputKind == CurveKind::kTabulated;
    for (const auto& [kind, curves] :
         {std::pair(plan->inputKind, plan->input), std::pair(plan->outputKind, plan->output)})
        for (int i = 0; i < 3 && kind == CurveKind::kParametric; ++i)
            plan->exact = plan->exact || curves[i].parametric.jumps || curves[i].parametric.exponent < kMinFastExponent;
    for (int i = 0; i < 3 && haveMatrix && plan->outputKind == CurveKind::kParametric; ++i)
        plan->exactMatrix = plan->exactMatrix || SteepNearZero(plan->output[i].parametric);
    if (haveMatrix)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) plan->matrix[i][j] = matrix.v[i].n[j];
    for (int argb = 0; argb < 2; ++argb) {
        plan->portableRows[argb] = PortableMatrixShaperRow(plan->inputKind, plan->outputKind, haveMatrix, argb);
        plan->avx2Rows[argb] =
            Avx2MatrixShaperRow(plan->inputKind, plan->outputKind, haveMatrix, argb, plan->exact, plan->exactMatrix);
        plan->avx512Rows[argb] =
            Avx512MatrixShaperRow(plan->inputKind, plan->outputKind, haveMatrix, argb, plan->exact, plan->exactMatrix);
    }
    return plan;
}

bool PlanAgreesWithTransform(const MatrixShaperPlan& plan, cmsHTRANSFORM reference) {
    const std::vector<float> probes = ProbePixels();
    const int count = static_cast<int>(probes.size() / 4);
    std::vector<float> expected = probes;
    cmsDoTransform(reference, expected.data(), expected.data(), static_cast<cmsUInt32Number>(count));
    // Whichever rows run the plan later.
    for (const MatrixShaperRow row : {plan.portableRows[0], plan.avx2Rows[0], plan.avx512Rows[0]}) {
        if (!row) continue;
        std::vector<float> actual = probes;
        row(plan, actual.data(), count);
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (i % 4 != 3 && !Agree(actual[i], expected[i])) return false;
    }
    return true;
}

}  // namespace detail
}  // namespace KROW
