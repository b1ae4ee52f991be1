// ICtCp and ITP computed in double precision from the published formulas, as expectations for
// the measurements: ITU-R BT.709 and BT.2020 primaries (BT.709 Table 1, BT.2020 Table 3, D65),
// SMPTE ST 2084 PQ and ARIB STD-B67 HLG curves and the ICtCp matrices of ITU-R BT.2100
// (Tables 4, 5 and 7), and ITP of ITU-R BT.2124.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace itp_reference {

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

// RGB to XYZ from the chromaticities of red, green, blue and white (SMPTE RP 177).
inline Matrix3 RGBToXYZ(const double (&xy)[8]) {
    const auto column = [](double x, double y) { return Vector3{x / y, 1.0, (1.0 - x - y) / y}; };
    const Vector3 r = column(xy[0], xy[1]), g = column(xy[2], xy[3]), b = column(xy[4], xy[5]);
    const Matrix3 primaries{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Vector3 s = Multiply(Inverse(primaries), column(xy[6], xy[7]));
    Matrix3 m;
    for (int i = 0; i < 3; ++i) m[i] = {primaries[i][0] * s[0], primaries[i][1] * s[1], primaries[i][2] * s[2]};
    return m;
}

inline const Matrix3& Rec709ToRec2020() {
    static const double kRec709[8] = {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290};
    static const double kRec2020[8] = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};
    static const Matrix3 m = MultiplyMatrices(Inverse(RGBToXYZ(kRec2020)), RGBToXYZ(kRec709));
    return m;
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

// ARIB STD-B67 / ITU-R BT.2100 Table 5, scene light 0 to 1.
inline const double kA = 0.17883277, kB = 1.0 - 4.0 * kA, kC = 0.5 - kA * std::log(4.0 * kA);
inline double HLGOETF(double e) { return e <= 1.0 / 12 ? std::sqrt(3.0 * e) : kA * std::log(12.0 * e - kB) + kC; }
inline double HLGInverseOETF(double signal) {
    return signal <= 0.5 ? signal * signal / 3.0 : (std::exp((signal - kC) / kA) + kB) / 12.0;
}

// ITU-R BT.2408 reference white: 203 cd/m² in PQ, the 75 % signal in HLG. Coded as 10-bit
// narrow-range signals (876 steps), the PQ white is the nearest code to 203 cd/m².
inline double PQReferenceWhite() { return PQEOTF(std::round(876.0 * PQInverseEOTF(203.0)) / 876.0); }
inline double HLGReferenceWhite() { return HLGInverseOETF(0.75); }

// BT.2020 linear RGB to LMS (ITU-R BT.2100 Table 6 / 7).
inline Vector3 LMS(const Vector3& rgb) {
    static const Matrix3 m{{{1688 / 4096.0, 2146 / 4096.0, 262 / 4096.0},
                            {683 / 4096.0, 2951 / 4096.0, 462 / 4096.0},
                            {99 / 4096.0, 309 / 4096.0, 3688 / 4096.0}}};
    return Multiply(m, rgb);
}

// ITP (ITU-R BT.2124): I, T = 0.5 Ct, P = Cp, for BT.2020 linear light in cd/m² (PQ) or in
// relative scene light (HLG, whose Ct and Cp are first brought to the PQ scale).
inline Vector3 ITPFromPQ(const Vector3& rgb2020) {
    const Vector3 lms = LMS(rgb2020);
    const double l = PQInverseEOTF(lms[0]), m = PQInverseEOTF(lms[1]), s = PQInverseEOTF(lms[2]);
    const double ct = (6610 * l - 13613 * m + 7003 * s) / 4096, cp = (17933 * l - 17390 * m - 543 * s) / 4096;
    return {0.5 * l + 0.5 * m, 0.5 * ct, cp};
}
inline Vector3 ITPFromHLG(const Vector3& rgb2020) {
    const Vector3 lms = LMS(rgb2020);
    const double l = HLGOETF(lms[0]), m = HLGOETF(lms[1]), s = HLGOETF(lms[2]);
    const double ct = (3625 * l - 7465 * m + 3840 * s) / 4096, cp = (9500 * l - 9212 * m - 288 * s) / 4096;
    return {0.5 * l + 0.5 * m, 0.5 * 7003.0 / 3840.0 * ct, 17390.0 / 9212.0 * cp};
}

}  // namespace itp_reference
