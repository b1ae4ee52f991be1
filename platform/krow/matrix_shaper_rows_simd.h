// SPDX-License-Identifier: BSD-3-Clause
// The vector rows of matrix-shaper plans, written once for both vector widths (the Width of a
// file built for AVX2 or for AVX-512 gives its registers, loads and shuffles). A row runs in
// blocks of pixels, each step a pass of its own over the block's planes (unpack, input curves,
// matrix, output curves, pack), so every pass has independent lanes to overlap. Three arithmetics:
//   exact: every step in double lanes with the operations and roundings of the portable rows
//     (matrix_shaper_curves.h), the power function a few double units off. Needed where the output
//     curves are tables (a 16-bit word of the value is looked up, so the value must be LittleCMS's
//     own) and where a curve jumps as its argument crosses zero.
//   fast: float lanes for the curves, with every decision (curve domain, segment, sign of the
//     argument) taken as LittleCMS takes it, the matrix in double lanes; the values within 5e-6
//     (relative above 1) of LittleCMS's, where no output curve is steep near zero.
//   exact matrix: the input curves and the matrix exact, the output curves fast: for output curves
//     steep near zero, which need the matrix's results as LittleCMS has them (its terms may cancel
//     to values that differ by rounding, in sign too) but stay within 5e-6 of its own curves.
// Include only from the files built for the width's instruction set; everything has internal
// linkage.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "matrix_shaper_curves.h"
#include "matrix_shaper_row_table.h"
#include "matrix_shaper_vector_math.h"

namespace KROW {
namespace detail {
namespace {
namespace rows {

using namespace vector;

constexpr int kBlock = 64;  // pixels per block, a multiple of every pass's step

// The floats of an AVX2 register, with the doubles of half as many; loads and stores between
// planes and registers, the 16-bit word look-up of a curve table, and the transpose of pixels.
struct Avx2Width {
    using Float = __m256;
    using Double = __m256d;
    static constexpr int kFloats = 8, kDoubles = 4;

    KROW_SIMD_INLINE static Float LoadFloats(const float* p) { return _mm256_loadu_ps(p); }
    KROW_SIMD_INLINE static void StoreFloats(float* p, Float v) { _mm256_storeu_ps(p, v); }
    KROW_SIMD_INLINE static Double LoadWidened(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    KROW_SIMD_INLINE static void StoreNarrowed(float* p, Double v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    KROW_SIMD_INLINE static Double Floor(Double v) { return _mm256_floor_pd(v); }
    KROW_SIMD_INLINE static __m128i ToInts(Double v) { return _mm256_cvtpd_epi32(v); }
    KROW_SIMD_INLINE static __m256i Joined(__m128i low, __m128i high) { return _mm256_set_m128i(high, low); }
    KROW_SIMD_INLINE static Float Gather(const float* table, __m256i words) {
        return _mm256_i32gather_ps(table, words, 4);
    }
    KROW_SIMD_INLINE static __m256i Words(__m256i w) {
        return _mm256_and_si256(_mm256_add_epi32(w, _mm256_set1_epi32(32767)), _mm256_set1_epi32(0xFFFF));
    }
    KROW_SIMD_INLINE static void Transpose(Float& a, Float& b, Float& c, Float& d) {
        const Float ab0 = _mm256_unpacklo_ps(a, b), ab1 = _mm256_unpackhi_ps(a, b);
        const Float cd0 = _mm256_unpacklo_ps(c, d), cd1 = _mm256_unpackhi_ps(c, d);
        a = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ab0), _mm256_castps_pd(cd0)));
        b = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ab0), _mm256_castps_pd(cd0)));
        c = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ab1), _mm256_castps_pd(cd1)));
        d = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ab1), _mm256_castps_pd(cd1)));
    }
    KROW_SIMD_INLINE static void Prefetch(const char* p) { _mm_prefetch(p, _MM_HINT_T0); }
};

#if defined(__AVX512F__)
struct Avx512Width {
    using Float = __m512;
    using Double = __m512d;
    static constexpr int kFloats = 16, kDoubles = 8;

    KROW_SIMD_INLINE static Float LoadFloats(const float* p) { return _mm512_loadu_ps(p); }
    KROW_SIMD_INLINE static void StoreFloats(float* p, Float v) { _mm512_storeu_ps(p, v); }
    KROW_SIMD_INLINE static Double LoadWidened(const float* p) { return _mm512_cvtps_pd(_mm256_loadu_ps(p)); }
    KROW_SIMD_INLINE static void StoreNarrowed(float* p, Double v) { _mm256_storeu_ps(p, _mm512_cvtpd_ps(v)); }
    KROW_SIMD_INLINE static Double Floor(Double v) {
        return _mm512_roundscale_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
    KROW_SIMD_INLINE static __m256i ToInts(Double v) { return _mm512_cvtpd_epi32(v); }
    KROW_SIMD_INLINE static __m512i Joined(__m256i low, __m256i high) {
        return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    }
    KROW_SIMD_INLINE static Float Gather(const float* table, __m512i words) {
        return _mm512_i32gather_ps(words, table, 4);
    }
    KROW_SIMD_INLINE static __m512i Words(__m512i w) {
        return _mm512_and_si512(_mm512_add_epi32(w, _mm512_set1_epi32(32767)), _mm512_set1_epi32(0xFFFF));
    }
    KROW_SIMD_INLINE static void Transpose(Float& a, Float& b, Float& c, Float& d) {
        const Float ab0 = _mm512_unpacklo_ps(a, b), ab1 = _mm512_unpackhi_ps(a, b);
        const Float cd0 = _mm512_unpacklo_ps(c, d), cd1 = _mm512_unpackhi_ps(c, d);
        a = _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(ab0), _mm512_castps_pd(cd0)));
        b = _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(ab0), _mm512_castps_pd(cd0)));
        c = _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(ab1), _mm512_castps_pd(cd1)));
        d = _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(ab1), _mm512_castps_pd(cd1)));
    }
    KROW_SIMD_INLINE static void Prefetch(const char* p) { _mm_prefetch(p, _MM_HINT_T0); }
};
#endif

// LittleCMS's 16-bit word of the floats, less 32767, in double lanes. LittleCMS takes
// d = v * 65535 + 0.5 (exact in double), saturates it to [0, 65535] and floors it after rounding
// it (ties to even) to a multiple of 2^-16, which is the floor of d + 2^-17. With 32767 taken off,
// v * 65535 + (0.5 + 2^-17 - 32767) is still exact wherever the floor depends on it. Saturation
// keeps a NaN, which converts to the integer 0x80000000 and so to the word 32767, as LittleCMS's
// bit trick makes of it.
template <class W>
KROW_SIMD_INLINE auto CentredWordsOf(const float* values) {
    using D = typename W::Double;
    const D* lane = nullptr;
    const D centred = FusedMulAdd(W::LoadWidened(values), Broadcast(lane, kWordScale),
                                  Broadcast(lane, 0.5 + 1.0 / 131072.0 - 32767.0));
    const D saturated = Min(Broadcast(lane, 32768.0), Max(Broadcast(lane, -32767.0), centred));
    return W::ToInts(W::Floor(saturated));
}

// One channel's tabulated curve over a plane (both arithmetics).
template <class W>
struct TabulatedPass {
    const float* table;
    explicit TabulatedPass(const ChannelCurve& curve) : table(curve.table->data()) {}
    void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += W::kFloats) {
            const auto centred = W::Joined(CentredWordsOf<W>(plane + i), CentredWordsOf<W>(plane + i + W::kDoubles));
            W::StoreFloats(plane + i, W::Gather(table, W::Words(centred)));
        }
    }
};

// The matrix on the red, green and blue planes, in place, in double lanes: each row summed from
// zero product by product (kFused false, LittleCMS's own arithmetic) or in fused multiply-adds.
template <class W, bool kFused>
void MixPlanes(const double (&matrix)[3][3], float* const (&rgb)[3]) {
    using D = typename W::Double;
    const D* lane = nullptr;
    D m[3][3];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[row][col] = Broadcast(lane, matrix[row][col]);
    for (int i = 0; i < kBlock; i += W::kDoubles) {
        const D in[3] = {W::LoadWidened(rgb[0] + i), W::LoadWidened(rgb[1] + i), W::LoadWidened(rgb[2] + i)};
        for (int row = 0; row < 3; ++row) {
            D sum;
            if constexpr (kFused) {
                sum = FusedMulAdd(in[2], m[row][2], FusedMulAdd(in[1], m[row][1], Mul(in[0], m[row][0])));
            } else {
                sum = Broadcast(lane, 0.0);
                for (int col = 0; col < 3; ++col) sum = Add(sum, Mul(in[col], m[row][col]));
            }
            W::StoreNarrowed(rgb[row] + i, sum);
        }
    }
}

// A pass's registers: kLockstep vectors of lanes R (the width's doubles, widened from the
// plane's floats, or its floats) loaded from and stored to a plane, and the curve domain's test
// on them (its bounds are floats, so the test decides in float lanes as in double ones).
template <class W, class R, int kLockstep>
struct Lanes {
    using Pack = vector::Pack<R, kLockstep>;
    static constexpr bool kDoubleLanes = std::is_same_v<R, typename W::Double>;
    static constexpr int kStep = (kDoubleLanes ? W::kDoubles : W::kFloats) * kLockstep;
    static_assert(kBlock % kStep == 0, "a pass covers its plane in whole steps");

    KROW_SIMD_INLINE static Pack Load(const float* plane) {
        Pack r;
        for (int k = 0; k < kLockstep; ++k)
            if constexpr (kDoubleLanes)
                r.v[k] = W::LoadWidened(plane + W::kDoubles * k);
            else
                r.v[k] = W::LoadFloats(plane + W::kFloats * k);
        return r;
    }
    KROW_SIMD_INLINE static void Store(float* plane, const Pack& v) {
        for (int k = 0; k < kLockstep; ++k)
            if constexpr (kDoubleLanes)
                W::StoreNarrowed(plane + W::kDoubles * k, v.v[k]);
            else
                W::StoreFloats(plane + W::kFloats * k, v.v[k]);
    }
    KROW_SIMD_INLINE static auto InCurveDomain(const Pack& r) {
        return And(Greater(r, Splat<Pack>(kCurveDomainLow)), LessEqual(r, Splat<Pack>(kCurveDomainHigh)));
    }
};

// --------------------------------------------------------------------------------------------
// Exact arithmetic: double lanes, eight vectors side by side.

constexpr int kExactLockstep = 8;

template <class W>
using Exact = Lanes<W, typename W::Double, kExactLockstep>;

template <class W, CurveKind Kind>
struct ExactPass;

template <class W>
struct ExactPass<W, CurveKind::kIdentity> {
    using E = Exact<W>;
    explicit ExactPass(const ChannelCurve&) {}
    void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += E::kStep) {
            const typename E::Pack r = E::Load(plane + i);
            E::Store(plane + i, Select(E::InCurveDomain(r), r, Splat<typename E::Pack>(kCurveOutsideDomain)));
        }
    }
};

template <class W>
struct ExactPass<W, CurveKind::kParametric> {
    using E = Exact<W>;
    using P = typename E::Pack;
    const ParametricCurve& c;
    explicit ExactPass(const ChannelCurve& curve) : c(curve.parametric) {}
    void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += E::kStep) E::Store(plane + i, Evaluate(E::Load(plane + i)));
    }
    // EvaluateParametric, lane by lane.
    KROW_SIMD_INLINE P Evaluate(const P& r) const {
        const P zero = Splat<P>(0.0);
        // Products and sums rounded one by one: no fused multiply-add.
        const P e = Add(Mul(Splat<P>(c.scale), r), Splat<P>(c.offset));
        const auto positive = Greater(e, zero);
        const auto useFormula = c.formulaAtZero ? Or(positive, Equal(e, zero)) : positive;
        const P power = Select(positive, PowExact(e, Splat<P>(c.exponent)), zero);
        // gain is 1 for every curve whose results must be exact, so the fused form rounds once,
        // as the sum does.
        const P formula = FusedMulAdd(power, Splat<P>(c.gain), Splat<P>(c.bias));
        const P above = Select(useFormula, formula, Splat<P>(c.valueAtOrBelowZero));
        const P below = Add(Mul(r, Splat<P>(c.slope)), Splat<P>(c.intercept));
        P value = Select(GreaterEqual(r, Splat<P>(c.threshold)), above, below);
        value = Max(Splat<P>(c.floor), value);  // keeps a NaN value, as the portable comparison does
        P magnitude;
        for (int k = 0; k < kExactLockstep; ++k) magnitude.v[k] = Magnitude(value.v[k]);
        value = Select(Equal(magnitude, Splat<P>(__builtin_inf())), Splat<P>(kCurveInfiniteResult), value);
        return Select(E::InCurveDomain(r), value, Splat<P>(kCurveOutsideDomain));
    }
};

template <class W>
struct ExactPass<W, CurveKind::kTabulated> : TabulatedPass<W> {
    using TabulatedPass<W>::TabulatedPass;
};

template <class W>
struct ExactArithmetic {
    template <CurveKind Kind>
    using InputPass = ExactPass<W, Kind>;
    template <CurveKind Kind>
    using OutputPass = ExactPass<W, Kind>;

    // In place; each output row summed from zero in double, product by product, as the portable
    // matrix.
    static void Mix(const double (&matrix)[3][3], float* const (&rgb)[3]) { MixPlanes<W, false>(matrix, rgb); }
};

// --------------------------------------------------------------------------------------------
// Fast arithmetic: float lanes, four vectors side by side.

constexpr int kFastLockstep = 4;

// The smallest float at or above a double: R >= it exactly when R >= the double, for float R.
inline float FloatAtOrAbove(double v) {
    const float f = static_cast<float>(v);
    return double(f) < v ? std::nextafter(f, __builtin_inff()) : f;
}

template <class W>
using Fast = Lanes<W, typename W::Float, kFastLockstep>;

// kOutput: the curve comes last, so the coarser power serves.
template <class W, CurveKind Kind, bool kOutput>
struct FastPass;

template <class W, bool kOutput>
struct FastPass<W, CurveKind::kIdentity, kOutput> {
    using F = Fast<W>;
    explicit FastPass(const ChannelCurve&) {}
    void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += F::kStep) {
            const typename F::Pack r = F::Load(plane + i);
            F::Store(plane + i, Select(F::InCurveDomain(r), r, Splat<typename F::Pack>(kCurveOutsideDomain)));
        }
    }
};

template <class W, bool kOutput>
struct FastPass<W, CurveKind::kParametric, kOutput> {
    using F = Fast<W>;
    using P = typename F::Pack;
    float threshold, scale, offset, exponentHigh, exponentLow, gain, bias, belowZero, slope, intercept, floor;
    bool formulaAtZero;

    explicit FastPass(const ChannelCurve& curve) {
        const ParametricCurve& c = curve.parametric;
        threshold = FloatAtOrAbove(c.threshold);
        scale = float(c.scale), offset = float(c.offset);
        exponentHigh = float(c.exponent), exponentLow = float(c.exponent - double(exponentHigh));
        gain = float(c.gain), bias = float(c.bias), belowZero = float(c.valueAtOrBelowZero);
        slope = float(c.slope), intercept = float(c.intercept), floor = float(c.floor);
        formulaAtZero = c.formulaAtZero;
    }
    void Run(float* plane) const {
        for (int i = 0; i < kBlock; i += F::kStep) F::Store(plane + i, Evaluate(F::Load(plane + i)));
    }
    KROW_SIMD_INLINE P Evaluate(const P& r) const {
        const P zero = Splat<P>(0.0);
        // The argument with one rounding: its sign is the sign LittleCMS finds (the curves whose
        // values jump at zero take the exact arithmetic).
        const P e = FusedMulAdd(Splat<P>(scale), r, Splat<P>(offset));
        const auto positive = Greater(e, zero);
        const auto useFormula = formulaAtZero ? Or(positive, Equal(e, zero)) : positive;
        decltype(Greater(e, zero)) beyondDoubles;
        const P power =
            Select(positive, PowFast<kOutput>(e, Splat<P>(exponentHigh), Splat<P>(exponentLow), beyondDoubles), zero);
        // A power beyond the doubles is infinite in LittleCMS's double arithmetic, and so 1e22.
        const P formula = Select(And(positive, beyondDoubles), Splat<P>(kCurveInfiniteResult),
                                 FusedMulAdd(power, Splat<P>(gain), Splat<P>(bias)));
        const P above = Select(useFormula, formula, Splat<P>(belowZero));
        const P below = FusedMulAdd(r, Splat<P>(slope), Splat<P>(intercept));
        P value = Select(GreaterEqual(r, Splat<P>(threshold)), above, below);
        value = Max(Splat<P>(floor), value);
        return Select(F::InCurveDomain(r), value, Splat<P>(kCurveOutsideDomain));
    }
};

template <class W, bool kOutput>
struct FastPass<W, CurveKind::kTabulated, kOutput> : TabulatedPass<W> {
    using TabulatedPass<W>::TabulatedPass;
};

template <class W>
struct FastArithmetic {
    template <CurveKind Kind>
    using InputPass = FastPass<W, Kind, false>;
    template <CurveKind Kind>
    using OutputPass = FastPass<W, Kind, true>;

    // In double lanes (the values before the output curves lose nothing more), fused.
    static void Mix(const double (&matrix)[3][3], float* const (&rgb)[3]) { MixPlanes<W, true>(matrix, rgb); }
};

template <class W>
struct ExactMatrixArithmetic {
    template <CurveKind Kind>
    using InputPass = ExactPass<W, Kind>;
    template <CurveKind Kind>
    using OutputPass = FastPass<W, Kind, true>;
    static void Mix(const double (&matrix)[3][3], float* const (&rgb)[3]) { ExactArithmetic<W>::Mix(matrix, rgb); }
};

// --------------------------------------------------------------------------------------------

// Four planes of a block, transposed in 128-bit lanes: each plane holds the block's pixels in an
// order of their own, which packing undoes; every step is lane by lane.
struct Planes {
    alignas(64) float channel[4][kBlock];
};

template <class W>
KROW_SIMD_INLINE void Unpack(const float* pixels, Planes& planes) {
    for (int i = 0; i < kBlock; i += W::kFloats) {
        typename W::Float c[4];
        for (int k = 0; k < 4; ++k) c[k] = W::LoadFloats(pixels + 4 * i + W::kFloats * k);
        W::Transpose(c[0], c[1], c[2], c[3]);
        for (int k = 0; k < 4; ++k) W::StoreFloats(planes.channel[k] + i, c[k]);
    }
}

template <class W>
KROW_SIMD_INLINE void Pack(const Planes& planes, float* pixels) {
    for (int i = 0; i < kBlock; i += W::kFloats) {
        typename W::Float c[4];
        for (int k = 0; k < 4; ++k) c[k] = W::LoadFloats(planes.channel[k] + i);
        W::Transpose(c[0], c[1], c[2], c[3]);
        for (int k = 0; k < 4; ++k) W::StoreFloats(pixels + 4 * i + W::kFloats * k, c[k]);
    }
}

template <class W, class Arithmetic, CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
struct Rows {
    // The planes of red, green and blue; alpha's plane is packed back as it was.
    static constexpr int kRed = kARGB ? 1 : 2, kGreen = kARGB ? 2 : 1, kBlue = kARGB ? 3 : 0;

    using InPass = typename Arithmetic::template InputPass<In>;
    using OutPass = typename Arithmetic::template OutputPass<Out>;

    static void Block(const MatrixShaperPlan& plan, const InPass (&inputs)[3], const OutPass (&outputs)[3],
                      float* pixels) {
        Planes planes;
        Unpack<W>(pixels, planes);
        float* const rgb[3] = {planes.channel[kRed], planes.channel[kGreen], planes.channel[kBlue]};
        for (int p = 0; p < 3; ++p) inputs[p].Run(rgb[p]);
        if constexpr (kMatrix) Arithmetic::Mix(plan.matrix, rgb);
        for (int p = 0; p < 3; ++p) outputs[p].Run(rgb[p]);
        Pack<W>(planes, pixels);
    }

    static void Run(const MatrixShaperPlan& plan, float* pixels, int width) {
        const InPass inputs[3] = {InPass(plan.input[0]), InPass(plan.input[1]), InPass(plan.input[2])};
        const OutPass outputs[3] = {OutPass(plan.output[0]), OutPass(plan.output[1]), OutPass(plan.output[2])};
        const int whole = width - width % kBlock;
        for (int x = 0; x < whole; x += kBlock) {
            // Two blocks ahead, as the rows fetch too late from memory on their own.
            const char* ahead = reinterpret_cast<const char*>(pixels + 4 * std::ptrdiff_t(x + 2 * kBlock));
            if (x + 3 * kBlock <= whole)
                for (int line = 0; line < 16 * kBlock; line += 64) W::Prefetch(ahead + line);
            Block(plan, inputs, outputs, pixels + 4 * std::ptrdiff_t(x));
        }
        if (whole < width) {
            // The last pixels through a block of their own, the rest of it zeros.
            alignas(64) float tail[4 * kBlock] = {};
            const std::size_t bytes = sizeof(float) * 4 * std::size_t(width - whole);
            std::memcpy(tail, pixels + 4 * std::ptrdiff_t(whole), bytes);
            Block(plan, inputs, outputs, tail);
            std::memcpy(pixels + 4 * std::ptrdiff_t(whole), tail, bytes);
        }
    }
};

// The row for a plan of each kind, in the width W.
template <class W>
struct RowsOf {
    template <CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
    struct ExactRows : Rows<W, ExactArithmetic<W>, In, Out, kMatrix, kARGB> {};
    template <CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
    struct ExactMatrixRows : Rows<W, ExactMatrixArithmetic<W>, In, Out, kMatrix, kARGB> {};
    template <CurveKind In, CurveKind Out, bool kMatrix, bool kARGB>
    struct FastRows : Rows<W, FastArithmetic<W>, In, Out, kMatrix, kARGB> {};

    static MatrixShaperRow For(CurveKind input, CurveKind output, bool matrix, bool argb, bool exact,
                               bool exactMatrix) {
        if (exact) return RowFor<ExactRows>(input, output, matrix, argb);
        if (exactMatrix) return RowFor<ExactMatrixRows>(input, output, matrix, argb);
        return RowFor<FastRows>(input, output, matrix, argb);
    }
};

}  // namespace rows
}  // namespace
}  // namespace detail
}  // namespace KROW
