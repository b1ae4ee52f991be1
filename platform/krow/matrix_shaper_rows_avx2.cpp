// AVX2 rows of matrix-shaper plans. A row runs in blocks of pixels, each step a pass of its own
// over the block's planes (unpack, input curves, matrix, output curves, pack), so every pass has
// independent lanes to overlap. Two arithmetics:
//   exact: every step in double lanes with the operations and roundings of the portable rows
//     (matrix_shaper_curves.h), the power function a few double units off. Needed where the output
//     curves are tables (a 16-bit word of the value is looked up, so the value must be LittleCMS's
//     own) and where a curve jumps as its argument crosses zero.
//   fast: float lanes for the curves, with every decision (curve domain, segment, sign of the
//     argument) taken as LittleCMS takes it, the matrix in double lanes; the values within 5e-6
//     (relative above 1) of LittleCMS's, where no output curve is steep near zero.
#include <cmath>
#include <cstring>

#include "matrix_shaper_curves.h"
#include "matrix_shaper_row_table.h"
#include "zelcore.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "matrix_shaper_vector_math.h"

namespace KROW {
namespace detail {
namespace {

using namespace vector;

constexpr int kBlock = 64;  // pixels per block, a multiple of every pass's step

// LittleCMS's 16-bit word of four floats, less 32767, in double lanes. LittleCMS takes
// d = v * 65535 + 0.5 (exact in double), saturates it to [0, 65535] and floors it after rounding
// it (ties to even) to a multiple of 2^-16, which is the floor of d + 2^-17. With 32767 taken off,
// v * 65535 + (0.5 + 2^-17 - 32767) is still exact wherever the floor depends on it. Saturation
// keeps a NaN, which converts to the integer 0x80000000 and so to the word 32767, as LittleCMS's
// bit trick makes of it.
KROW_AVX2_INLINE __m128i CentredWordsOf(__m128 values) {
    const __m256d centred = _mm256_fmadd_pd(_mm256_cvtps_pd(values), _mm256_set1_pd(kWordScale),
                                            _mm256_set1_pd(0.5 + 1.0 / 131072.0 - 32767.0));
    const __m256d saturated = _mm256_min_pd(_mm256_set1_pd(32768.0), _mm256_max_pd(_mm256_set1_pd(-32767.0), centred));
    return _mm256_cvtpd_epi32(_mm256_floor_pd(saturated));
}

// One channel's tabulated curve over a plane, eight floats at a time (both arithmetics).
struct TabulatedPass {
    const float* table;
    KROW_AVX2 explicit TabulatedPass(const ChannelCurve& curve) : table(curve.table->data()) {}
    KROW_AVX2 void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += 8) {
            const __m256i centred =
                _mm256_set_m128i(CentredWordsOf(_mm_load_ps(plane + i + 4)), CentredWordsOf(_mm_load_ps(plane + i)));
            const __m256i words =
                _mm256_and_si256(_mm256_add_epi32(centred, _mm256_set1_epi32(32767)), _mm256_set1_epi32(0xFFFF));
            _mm256_store_ps(plane + i, _mm256_i32gather_ps(table, words, 4));
        }
    }
};

// --------------------------------------------------------------------------------------------
// Exact arithmetic: four double lanes, eight vectors side by side.

constexpr int kExactLockstep = 8;
using ExactPack = Doubles<kExactLockstep>;
constexpr int kExactStep = 4 * kExactLockstep;
static_assert(kBlock % kExactStep == 0, "a pass covers its plane in whole steps");

KROW_AVX2_INLINE ExactPack LoadWidened(const float* plane) {
    ExactPack r;
    for (int k = 0; k < kExactLockstep; ++k) r.v[k] = _mm256_cvtps_pd(_mm_loadu_ps(plane + 4 * k));
    return r;
}
KROW_AVX2_INLINE void StoreNarrowed(float* plane, const ExactPack& v) {
    for (int k = 0; k < kExactLockstep; ++k) _mm_storeu_ps(plane + 4 * k, _mm256_cvtpd_ps(v.v[k]));
}
KROW_AVX2_INLINE ExactPack DoubleSplat(double v) { return Splat<ExactPack>(v); }

KROW_AVX2_INLINE ExactPack InCurveDomain(const ExactPack& r) {
    return And(Greater(r, DoubleSplat(kCurveDomainLow)), LessEqual(r, DoubleSplat(kCurveDomainHigh)));
}

template <CurveKind Kind>
struct ExactPass;

template <>
struct ExactPass<CurveKind::kIdentity> {
    KROW_AVX2 explicit ExactPass(const ChannelCurve&) {}
    KROW_AVX2 void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += kExactStep) {
            const ExactPack r = LoadWidened(plane + i);
            StoreNarrowed(plane + i, Select(InCurveDomain(r), r, DoubleSplat(kCurveOutsideDomain)));
        }
    }
};

template <>
struct ExactPass<CurveKind::kParametric> {
    const ParametricCurve& c;
    KROW_AVX2 explicit ExactPass(const ChannelCurve& curve) : c(curve.parametric) {}
    KROW_AVX2 void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += kExactStep) StoreNarrowed(plane + i, Evaluate(LoadWidened(plane + i)));
    }
    // EvaluateParametric, lane by lane.
    KROW_AVX2_INLINE ExactPack Evaluate(const ExactPack& r) const {
        const ExactPack zero = DoubleSplat(0.0);
        // Products and sums rounded one by one: no fused multiply-add.
        const ExactPack e = Add(Mul(DoubleSplat(c.scale), r), DoubleSplat(c.offset));
        const ExactPack positive = Greater(e, zero);
        const ExactPack useFormula = c.formulaAtZero ? Or(positive, Equal(e, zero)) : positive;
        const ExactPack power = Select(positive, PowExact(e, DoubleSplat(c.exponent)), zero);
        // gain is 1 for every curve whose results must be exact, so the fused form rounds once,
        // as the sum does.
        const ExactPack formula = FusedMulAdd(power, DoubleSplat(c.gain), DoubleSplat(c.bias));
        const ExactPack above = Select(useFormula, formula, DoubleSplat(c.valueAtOrBelowZero));
        const ExactPack below = Add(Mul(r, DoubleSplat(c.slope)), DoubleSplat(c.intercept));
        ExactPack value = Select(GreaterEqual(r, DoubleSplat(c.threshold)), above, below);
        value = Max(DoubleSplat(c.floor), value);  // keeps a NaN value, as the portable comparison does
        ExactPack magnitude;
        for (int k = 0; k < kExactLockstep; ++k) magnitude.v[k] = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value.v[k]);
        value = Select(Equal(magnitude, DoubleSplat(__builtin_inf())), DoubleSplat(kCurveInfiniteResult), value);
        return Select(InCurveDomain(r), value, DoubleSplat(kCurveOutsideDomain));
    }
};

template <>
struct ExactPass<CurveKind::kTabulated> : TabulatedPass {
    using TabulatedPass::TabulatedPass;
};

struct ExactArithmetic {
    template <CurveKind Kind>
    using InputPass = ExactPass<Kind>;
    template <CurveKind Kind>
    using OutputPass = ExactPass<Kind>;

    // In place; each output row summed from zero in double, product by product, as the portable
    // matrix.
    KROW_AVX2 static void Mix(const double (&matrix)[3][3], float* const (&rgb)[3]) {
        __m256d m[3][3];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) m[row][col] = _mm256_set1_pd(matrix[row][col]);
        for (int i = 0; i < kBlock; i += 4) {
            const __m256d in[3] = {_mm256_cvtps_pd(_mm_load_ps(rgb[0] + i)), _mm256_cvtps_pd(_mm_load_ps(rgb[1] + i)),
                                   _mm256_cvtps_pd(_mm_load_ps(rgb[2] + i))};
            for (int row = 0; row < 3; ++row) {
                __m256d sum = _mm256_setzero_pd();
                for (int col = 0; col < 3; ++col) sum = _mm256_add_pd(sum, _mm256_mul_pd(in[col], m[row][col]));
                _mm_store_ps(rgb[row] + i, _mm256_cvtpd_ps(sum));
            }
        }
    }
};

// --------------------------------------------------------------------------------------------
// Fast arithmetic: eight float lanes, four vectors side by side.

constexpr int kFastLockstep = 4;
using FastPack = Floats<kFastLockstep>;
constexpr int kFastStep = 8 * kFastLockstep;
static_assert(kBlock % kFastStep == 0, "a pass covers its plane in whole steps");

KROW_AVX2_INLINE FastPack LoadFloats(const float* plane) {
    FastPack r;
    for (int k = 0; k < kFastLockstep; ++k) r.v[k] = _mm256_loadu_ps(plane + 8 * k);
    return r;
}
KROW_AVX2_INLINE void StoreFloats(float* plane, const FastPack& v) {
    for (int k = 0; k < kFastLockstep; ++k) _mm256_storeu_ps(plane + 8 * k, v.v[k]);
}
KROW_AVX2_INLINE FastPack FloatSplat(double v) { return Splat<FastPack>(v); }

// The curve domain's bounds are floats, so float comparisons take the same decision.
KROW_AVX2_INLINE FastPack InCurveDomain(const FastPack& r) {
    return And(Greater(r, FloatSplat(kCurveDomainLow)), LessEqual(r, FloatSplat(kCurveDomainHigh)));
}

// The smallest float at or above a double: R >= it exactly when R >= the double, for float R.
float FloatAtOrAbove(double v) {
    const float f = static_cast<float>(v);
    return double(f) < v ? std::nextafter(f, __builtin_inff()) : f;
}

// kOutput: the curve comes last, so the coarser power serves.
template <CurveKind Kind, bool kOutput>
struct FastPass;

template <bool kOutput>
struct FastPass<CurveKind::kIdentity, kOutput> {
    KROW_AVX2 explicit FastPass(const ChannelCurve&) {}
    KROW_AVX2 void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += kFastStep) {
            const FastPack r = LoadFloats(plane + i);
            StoreFloats(plane + i, Select(InCurveDomain(r), r, FloatSplat(kCurveOutsideDomain)));
        }
    }
};

template <bool kOutput>
struct FastPass<CurveKind::kParametric, kOutput> {
    float threshold, scale, offset, exponentHigh, exponentLow, gain, bias, belowZero, slope, intercept, floor;
    bool formulaAtZero;

    KROW_AVX2 explicit FastPass(const ChannelCurve& curve) {
        const ParametricCurve& c = curve.parametric;
        threshold = FloatAtOrAbove(c.threshold);
        scale = float(c.scale), offset = float(c.offset);
        exponentHigh = float(c.exponent), exponentLow = float(c.exponent - double(exponentHigh));
        gain = float(c.gain), bias = float(c.bias), belowZero = float(c.valueAtOrBelowZero);
        slope = float(c.slope), intercept = float(c.intercept), floor = float(c.floor);
        formulaAtZero = c.formulaAtZero;
    }
    KROW_AVX2 void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += kFastStep) StoreFloats(plane + i, Evaluate(LoadFloats(plane + i)));
    }
    KROW_AVX2_INLINE FastPack Evaluate(const FastPack& r) const {
        const FastPack zero = FloatSplat(0.0);
        // The argument with one rounding: its sign is the sign LittleCMS finds (the curves whose
        // values jump at zero take the exact arithmetic).
        const FastPack e = FusedMulAdd(FloatSplat(scale), r, FloatSplat(offset));
        const FastPack positive = Greater(e, zero);
        const FastPack useFormula = formulaAtZero ? Or(positive, Equal(e, zero)) : positive;
        FastPack beyondDoubles;
        const FastPack power = Select(
            positive, PowFast<kOutput>(e, FloatSplat(exponentHigh), FloatSplat(exponentLow), beyondDoubles), zero);
        // A power beyond the doubles is infinite in LittleCMS's double arithmetic, and so 1e22.
        const FastPack formula = Select(And(positive, beyondDoubles), FloatSplat(kCurveInfiniteResult),
                                        FusedMulAdd(power, FloatSplat(gain), FloatSplat(bias)));
        const FastPack above = Select(useFormula, formula, FloatSplat(belowZero));
        const FastPack below = FusedMulAdd(r, FloatSplat(slope), FloatSplat(intercept));
        FastPack value = Select(GreaterEqual(r, FloatSplat(threshold)), above, below);
        value = Max(FloatSplat(floor), value);
        return Select(InCurveDomain(r), value, FloatSplat(kCurveOutsideDomain));
    }
};

template <bool kOutput>
struct FastPass<CurveKind::kTabulated, kOutput> : TabulatedPass {
    using TabulatedPass::TabulatedPass;
};

struct FastArithmetic {
    template <CurveKind Kind>
    using InputPass = FastPass<Kind, false>;
    template <CurveKind Kind>
    using OutputPass = FastPass<Kind, true>;

    // In double lanes (the values before the output curves lose nothing more), fused.
    KROW_AVX2 static void Mix(const double (&matrix)[3][3], float* const (&rgb)[3]) {
        __m256d m[3][3];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) m[row][col] = _mm256_set1_pd(matrix[row][col]);
        for (int i = 0; i < kBlock; i += 4) {
            const __m256d r = _mm256_cvtps_pd(_mm_load_ps(rgb[0] + i)), g = _mm256_cvtps_pd(_mm_load_ps(rgb[1] + i)),
                          b = _mm256_cvtps_pd(_mm_load_ps(rgb[2] + i));
            for (int row = 0; row < 3; ++row)
                _mm_store_ps(rgb[row] + i,
                             _mm256_cvtpd_ps(_mm256_fmadd_pd(
                                 b, m[row][2], _mm256_fmadd_pd(g, m[row][1], _mm256_mul_pd(r, m[row][0])))));
        }
    }
};

// --------------------------------------------------------------------------------------------

// Four planes of a block: eight pixels at a time, two per 256-bit vector, transposed within each
// 128-bit half; so a plane holds pixels 0, 2, 4, 6 then 1, 3, 5, 7 of each eight. Every step is
// lane by lane, and packing undoes the same order.
struct Planes {
    alignas(32) float channel[4][kBlock];
};

KROW_AVX2_INLINE void Transpose(__m256& a, __m256& b, __m256& c, __m256& d) {
    const __m256 ab0 = _mm256_unpacklo_ps(a, b), ab1 = _mm256_unpackhi_ps(a, b);
    const __m256 cd0 = _mm256_unpacklo_ps(c, d), cd1 = _mm256_unpackhi_ps(c, d);
    a = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ab0), _mm256_castps_pd(cd0)));
    b = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ab0), _mm256_castps_pd(cd0)));
    c = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ab1), _mm256_castps_pd(cd1)));
    d = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ab1), _mm256_castps_pd(cd1)));
}

KROW_AVX2_INLINE void Unpack(const float* pixels, Planes& planes) {
    for (int i = 0; i < kBlock; i += 8) {
        __m256 c[4];
        for (int k = 0; k < 4; ++k) c[k] = _mm256_loadu_ps(pixels + 4 * i + 8 * k);
        Transpose(c[0], c[1], c[2], c[3]);
        for (int k = 0; k < 4; ++k) _mm256_store_ps(planes.channel[k] + i, c[k]);
    }
}

KROW_AVX2_INLINE void Pack(const Planes& planes, float* pixels) {
    for (int i = 0; i < kBlock; i += 8) {
        __m256 c[4];
        for (int k = 0; k < 4; ++k) c[k] = _mm256_load_ps(planes.channel[k] + i);
        Transpose(c[0], c[1], c[2], c[3]);
        for (int k = 0; k < 4; ++k) _mm256_storeu_ps(pixels + 4 * i + 8 * k, c[k]);
    }
}

template <class Arithmetic, CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
struct Rows {
    // The planes of red, green and blue; alpha's plane is packed back as it was.
    static constexpr int kRed = kARGB ? 1 : 2, kGreen = kARGB ? 2 : 1, kBlue = kARGB ? 3 : 0;

    using InPass = typename Arithmetic::template InputPass<In>;
    using OutPass = typename Arithmetic::template OutputPass<Out>;

    KROW_AVX2 static void Block(const MatrixShaperPlan& plan, const InPass (&inputs)[3], const OutPass (&outputs)[3],
                                float* pixels) {
        Planes planes;
        Unpack(pixels, planes);
        float* const rgb[3] = {planes.channel[kRed], planes.channel[kGreen], planes.channel[kBlue]};
        for (int p = 0; p < 3; ++p) inputs[p].Run(rgb[p]);
        if constexpr (kMatrix) Arithmetic::Mix(plan.matrix, rgb);
        for (int p = 0; p < 3; ++p) outputs[p].Run(rgb[p]);
        Pack(planes, pixels);
    }

    KROW_AVX2 static void Run(const MatrixShaperPlan& plan, float* pixels, int width) {
        const InPass inputs[3] = {InPass(plan.input[0]), InPass(plan.input[1]), InPass(plan.input[2])};
        const OutPass outputs[3] = {OutPass(plan.output[0]), OutPass(plan.output[1]), OutPass(plan.output[2])};
        const int whole = width - width % kBlock;
        for (int x = 0; x < whole; x += kBlock) {
            const char* ahead = reinterpret_cast<const char*>(pixels + 4 * std::ptrdiff_t(x + 2 * kBlock));
            if (x + 3 * kBlock <= whole)
                for (int line = 0; line < 16 * kBlock; line += 64) _mm_prefetch(ahead + line, _MM_HINT_T0);
            Block(plan, inputs, outputs, pixels + 4 * std::ptrdiff_t(x));
        }
        if (whole < width) {
            // The last pixels through a block of their own, the rest of it zeros.
            alignas(32) float tail[4 * kBlock] = {};
            const std::size_t bytes = sizeof(float) * 4 * std::size_t(width - whole);
            std::memcpy(tail, pixels + 4 * std::ptrdiff_t(whole), bytes);
            Block(plan, inputs, outputs, tail);
            std::memcpy(pixels + 4 * std::ptrdiff_t(whole), tail, bytes);
        }
    }
};

template <CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
struct ExactRows : Rows<ExactArithmetic, In, Out, kMatrix, kARGB> {};
template <CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
struct FastRows : Rows<FastArithmetic, In, Out, kMatrix, kARGB> {};

}  // namespace

MatrixShaperRow Avx2MatrixShaperRow(CurveKind input, CurveKind output, bool matrix, bool argb, bool exact) {
    if (zel::ProcessorInstructionSet() < zel::InstructionSet::kAVX2) return nullptr;
    return exact ? RowFor<ExactRows>(input, output, matrix, argb) : RowFor<FastRows>(input, output, matrix, argb);
}

}  // namespace detail
}  // namespace KROW

#else

namespace KROW {
namespace detail {
MatrixShaperRow Avx2MatrixShaperRow(CurveKind, CurveKind, bool, bool, bool) { return nullptr; }
}  // namespace detail
}  // namespace KROW

#endif
