// SPDX-License-Identifier: BSD-3-Clause
// The curve and matrix steps of a matrix-shaper plan on one value, as LittleCMS computes them on
// floats. The portable rows use these; the AVX2 rows do the same operations on four lanes.
// Compiled without contraction into fused multiply-adds, which would round differently.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "matrix_shaper_plan.h"

namespace KROW {
namespace detail {

// LittleCMS's curve domain (-1e22, 1e22] (float constants); outside it, and for NaN, a curve
// gives -1e22, and an infinite result becomes +1e22.
constexpr double kCurveDomainLow = double(-1e22f);
constexpr double kCurveDomainHigh = double(1e22f);
constexpr float kCurveOutsideDomain = -1e22f;
constexpr double kCurveInfiniteResult = double(1e22f);

// LittleCMS's float to 16-bit word: rounded to nearest, saturated, by its fast floor (the value
// plus 1.5 * 2^36 keeps 16 fraction bits in the low word of the double).
constexpr double kWordScale = 65535.0;
constexpr double kFastFloorMagic = 68719476736.0 * 1.5;

inline std::uint32_t QuickSaturateWord(double d) {
    d += 0.5;
    if (d <= 0) return 0;
    if (d >= 65535.0) return 0xFFFF;
    const double shifted = (d - 32767.0) + kFastFloorMagic;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const std::int32_t fixed = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return static_cast<std::uint32_t>((fixed >> 16) + 32767) & 0xFFFF;
}

inline float EvaluateIdentity(float v) {
    const double r = v;
    return r > kCurveDomainLow && r <= kCurveDomainHigh ? v : kCurveOutsideDomain;
}

inline float EvaluateParametric(const ParametricCurve& c, float v) {
    const double r = v;
    if (!(r > kCurveDomainLow && r <= kCurveDomainHigh)) return kCurveOutsideDomain;
    double value;
    if (r >= c.threshold) {
        const double e = c.scale * r + c.offset;
        value = e > 0 || (c.formulaAtZero && e == 0) ? std::pow(e, c.exponent) * c.gain + c.bias : c.valueAtOrBelowZero;
    } else {
        value = r * c.slope + c.intercept;
    }
    if (c.floor > value) value = c.floor;
    if (std::isinf(value)) value = kCurveInfiniteResult;
    return static_cast<float>(value);
}

inline float EvaluateTabulated(const float* table, float v) { return table[QuickSaturateWord(double(v) * kWordScale)]; }

// One row of the matrix on float inputs, summed in double from zero, as LittleCMS's matrix stage.
inline float MatrixRow(const double row[3], float r, float g, float b) {
    double sum = 0;
    sum += double(r) * row[0];
    sum += double(g) * row[1];
    sum += double(b) * row[2];
    return static_cast<float>(sum);
}

}  // namespace detail
}  // namespace KROW
