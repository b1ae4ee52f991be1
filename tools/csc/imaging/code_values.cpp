// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/code_values.h"

#include <algorithm>
#include <cmath>

namespace {

// ITU-R BT.709 item 4.6 and BT.2100 Table 9, narrow range: black at 16, nominal peak at 235 and
// colour differences 16 to 240 around 128, at 8 bits, times 2^(n - 8).
constexpr double kNarrowBlack = 16, kNarrowLumaScale = 219, kNarrowChromaScale = 224, kNarrowChromaZero = 128;

double Scale(int bits) { return std::ldexp(1.0, bits - 8); }

// BT.2100: Round(x) = Sign(x) * Int(|x| + 0.5).
std::int64_t Round(double x) { return std::int64_t(std::copysign(std::floor(std::fabs(x) + 0.5), x)); }

}  // namespace

std::int64_t Quantize(double value, SampleKind kind, const CodeFormat& format) {
    const std::int64_t maximum = format.Maximum();
    double code = 0;
    if (kind == SampleKind::kAlpha || format.range == CodeRange::kFull) {
        code = double(maximum) * value + (kind == SampleKind::kColourDifference ? double(maximum + 1) / 2 : 0);
    } else if (kind == SampleKind::kLumaOrRGB) {
        code = (kNarrowLumaScale * value + kNarrowBlack) * Scale(format.bits);
    } else {
        code = (kNarrowChromaScale * value + kNarrowChromaZero) * Scale(format.bits);
    }
    // Narrow range keeps the lowest and highest 2^(n-8) codes for timing references.
    const bool narrow = kind != SampleKind::kAlpha && format.range == CodeRange::kVideo;
    const std::int64_t reserved = narrow ? std::int64_t(Scale(format.bits)) : 0;
    if (std::isnan(code)) return reserved;  // callers pass finite values; this keeps the cast below defined
    return std::clamp(Round(std::clamp(code, -1.0, double(maximum) + 1)), reserved, maximum - reserved);
}

double Dequantize(std::int64_t code, SampleKind kind, const CodeFormat& format) {
    const std::int64_t maximum = format.Maximum();
    if (kind == SampleKind::kAlpha || format.range == CodeRange::kFull)
        return (double(code) - (kind == SampleKind::kColourDifference ? double(maximum + 1) / 2 : 0)) / double(maximum);
    const double scaled = double(code) / Scale(format.bits);
    if (kind == SampleKind::kLumaOrRGB) return (scaled - kNarrowBlack) / kNarrowLumaScale;
    return (scaled - kNarrowChromaZero) / kNarrowChromaScale;
}
