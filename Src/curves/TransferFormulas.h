// SPDX-License-Identifier: BSD-3-Clause
// The transfer curves between coded samples and linear light, as pure functions.
//
// Each curve comes in two forms: a one-channel function (the formula) and a three-channel
// function with the signature of TransferCurveFunction, which is what the curve catalogue holds.
// Decimal constants are single-precision numbers; the double-precision curves widen them, so both
// forms and the vector kernels share one set of values.
#pragma once

#include <cmath>

namespace CSC {
namespace curves {

// Odd symmetry: the formula runs on |x| and the result takes the sign of x.
template <class T, class F>
inline T Odd(T x, F formula) {
    return std::copysign(formula(std::fabs(x)), x);
}

// ---------------------------------------------------------------------------------------------
// Power law (BT.709, BT.601, BT.2020 ... as BT.1886 display gamma), single precision.
inline float PowerDecode(float x, float g) {
    return Odd(x, [g](float a) { return std::pow(a, g); });
}
inline float PowerEncode(float x, float g) {
    const float inverse = 1.0f / g;
    return Odd(x, [inverse](float a) { return std::pow(a, inverse); });
}

// SMPTE ST 428-1: 52.37/48 scale around a 2.6 power law.
constexpr float kSt428Scale = 1.0910417f;         // 52.37 / 48
constexpr float kSt428InverseScale = 0.9165553f;  // 48 / 52.37
inline float St428Decode(float x, float g) {
    return Odd(x, [g](float a) { return kSt428Scale * std::pow(a, g); });
}
inline float St428Encode(float x, float g) {
    const float inverse = 1.0f / g;
    return Odd(x, [inverse](float a) { return std::pow(kSt428InverseScale * a, inverse); });
}

// IEC 61966-2-1 (sRGB), with the gamma of the colour space in place of 2.4.
constexpr float kSrgbDecodeBreak = 0.04045f;
constexpr float kSrgbEncodeBreak = 0.0031308f;
constexpr float kSrgbOffset = 0.055f;
constexpr float kSrgbScale = 1.055f;
constexpr float kSrgbLinearSlope = 12.92f;
inline float SrgbDecode(float x, float g) {
    return Odd(x, [g](float a) {
        return a >= kSrgbDecodeBreak ? std::pow((a + kSrgbOffset) / kSrgbScale, g) : a / kSrgbLinearSlope;
    });
}
inline float SrgbEncode(float x, float g) {
    const float inverse = 1.0f / g;
    return Odd(x, [inverse](float a) {
        if (a <= kSrgbEncodeBreak) return kSrgbLinearSlope * a;
        const float p = std::pow(a, inverse);
        // The scale is the exact decimal 1.055 in double; the offset the widened float.
        return static_cast<float>(1.055 * static_cast<double>(p) - static_cast<double>(kSrgbOffset));
    });
}

// ---------------------------------------------------------------------------------------------
// SMPTE ST 2084 (PQ), double precision, absolute luminance (1.0 = 1 cd/m²).
constexpr double kPqM1 = 0.1593017578125;  // SMPTE ST 2084: 2610 / 16384
constexpr double kPqM2 = 78.84375;         // 2523 / 4096 * 128
constexpr double kPqC1 = 0.8359375;        // 3424 / 4096
constexpr double kPqC2 = 18.8515625;       // 2413 / 4096 * 32
constexpr double kPqC3 = 18.6875;          // 2392 / 4096 * 32
constexpr double kPqInverseM1 = double(6.2773948f);
constexpr double kPqInverseM2 = double(0.012683313f);
constexpr double kPqPeak = 10000.0;

inline double PqEotf(double a) {
    const double p = std::pow(a, kPqInverseM2);
    const double r = (p - kPqC1) / (kPqC2 - kPqC3 * p);
    return kPqPeak * std::pow(r < 0.0 ? 0.0 : r, kPqInverseM1);  // NaN stays NaN
}
inline double PqInverseEotf(double a) {
    const double p = std::pow(a / kPqPeak, kPqM1);
    return std::pow((kPqC2 * p + kPqC1) / (kPqC3 * p + 1.0), kPqM2);
}

// ITU-R BT.2100 PQ OOTF: BT.709 OETF (with the 59.5208 scale) followed by BT.1886 (100 cd/m²).
constexpr double kPqOotfScale = double(59.520836f);
constexpr double kBt709Alpha = double(1.099f);
constexpr double kBt709Beta = double(1.099f) - 1.0;    // 0.0989999771..., exactly
constexpr double kBt709LinearSlope = double(267.84f);  // 4.5 * 59.5208
constexpr double kPqOotfBreak = double(0.0003024f);    // ITU-R BT.2100 Table 4
constexpr double kBt709Exponent = double(0.45f);
constexpr double kBt709InverseExponent = double(2.2222223f);  // 1 / 0.45
constexpr double kBt1886Gamma = double(2.4f);
constexpr double kBt1886InverseGamma = double(0.41666666f);  // 1 / 2.4
constexpr double kPqInverseOotfBreak = double(0.081f);       // 267.84 x 0.0003024, BT.2100 Table 4
constexpr double kBt1886Peak = 100.0;

inline double PqOotf(double a) {
    const double b = a > kPqOotfBreak ? kBt709Alpha * std::pow(kPqOotfScale * a, kBt709Exponent) - kBt709Beta
                                      : kBt709LinearSlope * a;
    return kBt1886Peak * std::pow(b, kBt1886Gamma);
}
inline double PqInverseOotf(double a) {
    const double p = std::pow(a / kBt1886Peak, kBt1886InverseGamma);
    return p > kPqInverseOotfBreak ? std::pow((p + kBt709Beta) / kBt709Alpha, kBt709InverseExponent) / kPqOotfScale
                                   : p / kBt709LinearSlope;
}

// ---------------------------------------------------------------------------------------------
// ARIB STD-B67 / ITU-R BT.2100 HLG, double precision.
constexpr double kHlgA = double(0.17883277f);  // ITU-R BT.2100 Table 5
constexpr double kHlgB = double(0.28466892f);
constexpr double kHlgC = double(0.55991073f);
constexpr double kHlgInverseA = double(5.5918164f);
constexpr double kHlgOneThird = 0.3333333333;           // deliberately not 1/3
constexpr double kHlgOetfBreak = double(0.083333336f);  // 1/12 as a float
constexpr double kHlgNominalPeak = 1000.0;              // cd/m², BT.2100 reference display
// BT.2020 luma weights on channels 0, 1, 2 (B, G, R).
constexpr double kHlgWeightB = double(0.0593f);
constexpr double kHlgWeightG = double(0.678f);
constexpr double kHlgWeightR = double(0.2627f);
constexpr double kHlgLuminanceFloor = double(1e-13f);
constexpr double kHlgSystemGammaMinusOne = double(0.2f);           // gamma 1.2 at 1000 cd/m²
constexpr double kHlgInverseSystemExponent = double(0.16666667f);  // (gamma - 1) / gamma

inline double HlgInverseOetf(double a) {
    return a < 0.5 ? a * a * kHlgOneThird : (std::exp((a - kHlgC) * kHlgInverseA) + kHlgB) / 12.0;
}
inline double HlgOetf(double a) {
    return a < kHlgOetfBreak ? std::sqrt(3.0 * a) : kHlgA * std::log(12.0 * a - kHlgB) + kHlgC;
}
// On B, G, R together: scene light to display light (1000 cd/m² peak).
inline void HlgOotf(double* c) {
    const double ys = std::fabs(kHlgWeightB * c[0] + kHlgWeightG * c[1] + kHlgWeightR * c[2]);
    const double f = std::pow(ys > kHlgLuminanceFloor ? ys : kHlgLuminanceFloor, kHlgSystemGammaMinusOne);
    for (int i = 0; i < 3; ++i) c[i] = kHlgNominalPeak * f * c[i];
}
inline void HlgInverseOotf(double* c) {
    for (int i = 0; i < 3; ++i) c[i] /= kHlgNominalPeak;
    const double yd = std::fabs(kHlgWeightB * c[0] + kHlgWeightG * c[1] + kHlgWeightR * c[2]);
    const double f = 1.0 / std::pow(yd > kHlgLuminanceFloor ? yd : kHlgLuminanceFloor, kHlgInverseSystemExponent);
    for (int i = 0; i < 3; ++i) c[i] = f * c[i];
}

// ---------------------------------------------------------------------------------------------
// Camera log curves, single precision, with their own branches for low and negative values.

// S-Log2 (Sony S-Log2 technical summary): scene reflection to code values of 1023, as S-Log3 and
// the other camera logs take them. The log segment (0.646596 = 0.616596 + 0.03) works on full-range
// values of x / 0.9 scaled by 155 / 219, which then take the 64 to 940 video range: black is code
// 90, 18 % grey 347, 90 % white 582.
constexpr float kSLog2Break = 0.030001222851889303f;  // full-range value of black
constexpr float kSLog2LinearSlope = 5.0f;             // the log segment's slope at black
constexpr float kSLog2Scale = 155.0f / 219.0f;
constexpr float kSLog2WhiteReflection = 0.9f;        // the curve's 1.0 is 90 % reflection
constexpr float kSLog2VideoBlack = 64.0f / 1023.0f;  // 10-bit video range
constexpr float kSLog2VideoRange = 876.0f / 1023.0f;
inline float SLog2Decode(float x) {
    const float full = (x - kSLog2VideoBlack) / kSLog2VideoRange;
    const float scaled = full >= kSLog2Break ? std::pow(10.0f, (full - 0.646596f) / 0.432699f) - 0.037584f
                                             : (full - kSLog2Break) / kSLog2LinearSlope;
    return scaled / kSLog2Scale * kSLog2WhiteReflection;
}
inline float SLog2Encode(float x) {
    const float scaled = x / kSLog2WhiteReflection * kSLog2Scale;
    const float full = scaled >= 0.0f ? 0.432699f * std::log10(scaled + 0.037584f) + 0.646596f
                                      : scaled * kSLog2LinearSlope + kSLog2Break;
    return full * kSLog2VideoRange + kSLog2VideoBlack;
}

// S-Log3 (Sony S-Log3 technical summary): code values of 1023.
inline float SLog3Decode(float x) {
    const float c = 1023.0f * x;
    if (c > 171.2102946929f) return 0.19f * std::pow(10.0f, (c - 420.0f) / 261.5f) - 0.01f;
    return (c - 95.0f) * 0.01125f / 76.2102946929f;
}
inline float SLog3Encode(float x) {
    if (x < 0.01125f) return (6774.2485f * x + 95.0f) / 1023.0f;
    return (261.5f * std::log10((x + 0.01f) / 0.19f) + 420.0f) / 1023.0f;
}

// V-Log (Panasonic V-Log/V-Gamut reference manual).
inline float VLogDecode(float x) {
    if (x < 0.181f) return (x - 0.125f) / 5.6f;
    return std::pow(10.0f, (x - 0.598206f) / 0.241514f) - 0.00873f;
}
inline float VLogEncode(float x) {
    if (x < 0.01f) return 5.6f * x + 0.125f;
    return 0.241514f * std::log10(x + 0.00873f) + 0.598206f;
}

// Canon Log 2, Canon Log 3 and Canon Log (Canon white papers); the published scale factors are
// divided by 0.9 so that 1.0 is scene white, and Canon Log is expressed on the full code range.
inline float CanonLog2Decode(float x) {
    if (x >= 0.0928641f) return (std::pow(10.0f, (x - 0.0928641f) / 0.241361f) - 1.0f) / 96.7771f;
    return -(std::pow(10.0f, (0.0928641f - x) / 0.241361f) - 1.0f) / 96.7771f;
}
inline float CanonLog2Encode(float x) {
    if (x >= 0.0f) return 0.241361f * std::log10(96.7771f * x + 1.0f) + 0.0928641f;
    return 0.0928641f - 0.241361f * std::log10(1.0f - 96.7771f * x);
}
inline float CanonLog3Decode(float x) {
    if (x <= 0.097465254f) return -(std::pow(10.0f, (0.127839f - x) / 0.367268f) - 1.0f) / 16.6481f;
    if (x <= 0.15277874f) return (x - 0.125122f) / 2.19498f;
    return (std::pow(10.0f, (x - 0.122405f) / 0.367268f) - 1.0f) / 16.6481f;
}
inline float CanonLog3Encode(float x) {
    if (x < -0.0126f) return 0.127839f - 0.367268f * std::log10(1.0f - 16.6481f * x);
    if (x <= 0.0126f) return 2.19498f * x + 0.125122f;
    return 0.367268f * std::log10(16.6481f * x + 1.0f) + 0.122405f;
}
inline float CanonLogDecode(float x) {
    if (x >= 0.12512247f) return (std::pow(10.0f, (x - 0.12512247f) / 0.45310178f) - 1.0f) / 11.288444f;
    return -(std::pow(10.0f, (0.12512247f - x) / 0.45310178f) - 1.0f) / 11.288444f;
}
inline float CanonLogEncode(float x) {
    if (x >= 0.0f) return 0.45310178f * std::log10(11.288444f * x + 1.0f) + 0.12512247f;
    return 0.12512247f - 0.45310178f * std::log10(1.0f - 11.288444f * x);
}

// ---------------------------------------------------------------------------------------------
// Three-channel forms: channels 0 to 2 of a working pixel, in place; alpha is never passed.

template <float (*F)(float, float)>
inline void EachChannel(float* c, float g) {
    c[0] = F(c[0], g);
    c[1] = F(c[1], g);
    c[2] = F(c[2], g);
}
template <float (*F)(float)>
inline void EachChannel(float* c, float) {
    c[0] = F(c[0]);
    c[1] = F(c[1]);
    c[2] = F(c[2]);
}
// A double-precision odd curve on each channel.
template <double (*F)(double)>
inline float OddDouble(float x) {
    const double a = std::fabs(static_cast<double>(x));
    return static_cast<float>(std::copysign(F(a), static_cast<double>(x)));
}
template <double (*First)(double), double (*Second)(double)>
inline double Chain(double a) {
    return Second(First(a));
}

inline void Identity(float*, float) {}

inline void PqEotf3(float* c, float g) { EachChannel<OddDouble<PqEotf>>(c, g); }
inline void PqInverseEotf3(float* c, float g) { EachChannel<OddDouble<PqInverseEotf>>(c, g); }
inline void PqSceneDecode3(float* c, float g) { EachChannel<OddDouble<Chain<PqEotf, PqInverseOotf>>>(c, g); }
inline void PqSceneEncode3(float* c, float g) { EachChannel<OddDouble<Chain<PqOotf, PqInverseEotf>>>(c, g); }
inline void PqOotf3(float* c, float g) { EachChannel<OddDouble<PqOotf>>(c, g); }
inline void PqInverseOotf3(float* c, float g) { EachChannel<OddDouble<PqInverseOotf>>(c, g); }

inline void HlgInverseOetf3(float* c, float g) { EachChannel<OddDouble<HlgInverseOetf>>(c, g); }
inline void HlgOetf3(float* c, float g) { EachChannel<OddDouble<HlgOetf>>(c, g); }

inline double OddApply(double x, double (*f)(double)) { return std::copysign(f(std::fabs(x)), x); }

// Scene light (inverse OETF) to display light (OOTF), all in double.
inline void HlgDisplayDecode3(float* c, float) {
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = OddApply(static_cast<double>(c[i]), HlgInverseOetf);
    HlgOotf(d);
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(d[i]);
}
inline void HlgDisplayEncode3(float* c, float) {
    double d[3] = {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
    HlgInverseOotf(d);
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(OddApply(d[i], HlgOetf));
}
inline void HlgOotf3(float* c, float) {
    double d[3] = {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
    HlgOotf(d);
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(d[i]);
}
inline void HlgInverseOotf3(float* c, float) {
    double d[3] = {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
    HlgInverseOotf(d);
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(d[i]);
}

}  // namespace curves
}  // namespace CSC
