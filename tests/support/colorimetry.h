// SPDX-License-Identifier: BSD-3-Clause
// Colorimetry in double precision from the published formulas, as expectations for tests: 3x3
// matrices, RGB to XYZ from chromaticities (SMPTE RP 177), Bradford adaptation (ICC.1:2010 Annex
// E), the SMPTE ST 2084 (PQ) curves and the ITU-R BT.2408 PQ reference white.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace colorimetry {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

inline Vector3 Multiply(const Matrix3& m, const Vector3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

inline Matrix3 Inverse(const Matrix3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix3 r;
    r[0] = {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
            (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
    r[1] = {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
            (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
    r[2] = {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
            (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
    return r;
}

inline Matrix3 MultiplyMatrices(const Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// XYZ (Y = 1) of a chromaticity.
inline Vector3 WhiteXYZ(double x, double y) { return Vector3{x / y, 1.0, (1.0 - x - y) / y}; }

// RGB to XYZ from the chromaticities of red, green, blue and white (SMPTE RP 177).
inline Matrix3 RGBToXYZ(const double (&xy)[8]) {
    const Vector3 r = WhiteXYZ(xy[0], xy[1]), g = WhiteXYZ(xy[2], xy[3]), b = WhiteXYZ(xy[4], xy[5]);
    const Matrix3 primaries{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Vector3 s = Multiply(Inverse(primaries), WhiteXYZ(xy[6], xy[7]));
    Matrix3 m;
    for (int i = 0; i < 3; ++i) m[i] = {primaries[i][0] * s[0], primaries[i][1] * s[1], primaries[i][2] * s[2]};
    return m;
}

// Bradford chromatic adaptation of XYZ from one white to another (ICC.1:2010 Annex E).
inline Matrix3 Bradford(const Vector3& fromWhite, const Vector3& toWhite) {
    const Matrix3 cone{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Vector3 from = Multiply(cone, fromWhite), to = Multiply(cone, toWhite);
    const Matrix3 scale{{{to[0] / from[0], 0, 0}, {0, to[1] / from[1], 0}, {0, 0, to[2] / from[2]}}};
    return MultiplyMatrices(Inverse(cone), MultiplyMatrices(scale, cone));
}

// Chromaticities of primaries and white, in the order RGBToXYZ takes them.
constexpr double kRec709[8] = {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290};      // ITU-R BT.709
constexpr double kRec2020[8] = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};     // ITU-R BT.2020
constexpr double kP3D65[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};       // SMPTE EG 432-1
constexpr double kACESAP0[8] = {0.7347, 0.2653, 0.0, 1.0, 0.0001, -0.0770, 0.32168, 0.33767};  // SMPTE ST 2065-1
constexpr double kACESAP1[8] = {0.713, 0.293, 0.165, 0.830, 0.128, 0.044, 0.32168, 0.33767};   // AMPAS S-2014-004
constexpr double kD65[2] = {0.3127, 0.3290};

// RGB of the given primaries to XYZ with the D65 white, Bradford-adapted from their own white.
inline Matrix3 RGBToXYZD65(const double (&xy)[8]) {
    return MultiplyMatrices(Bradford(WhiteXYZ(xy[6], xy[7]), WhiteXYZ(kD65[0], kD65[1])), RGBToXYZ(xy));
}

// SMPTE ST 2084, absolute luminance in cd/m².
constexpr double kM1 = 2610.0 / 16384, kM2 = 2523.0 / 4096 * 128, kC1 = 3424.0 / 4096, kC2 = 2413.0 / 4096 * 32,
                 kC3 = 2392.0 / 4096 * 32;
inline double PQInverseEOTF(double luminance) {
    const double y = std::pow(luminance / 10000.0, kM1);
    return std::pow((kC1 + kC2 * y) / (1.0 + kC3 * y), kM2);
}
inline double PQEOTF(double signal) {
    const double e = std::pow(signal, 1.0 / kM2);
    return 10000.0 * std::pow(std::max(e - kC1, 0.0) / (kC2 - kC3 * e), 1.0 / kM1);
}

// ITU-R BT.2408 reference white, 203 cd/m² in PQ; coded as a 10-bit narrow-range signal (876
// steps), the nearest code to it.
inline double PQReferenceWhite(double luminance = 203.0) {
    return PQEOTF(std::round(876.0 * PQInverseEOTF(luminance)) / 876.0);
}

}  // namespace colorimetry
