// SPDX-License-Identifier: BSD-3-Clause
// ICtCp and ITP computed in double precision from the published formulas, as expectations for
// the measurements: ITU-R BT.709 and BT.2020 primaries (BT.709 Table 1, BT.2020 Table 3, D65),
// SMPTE ST 2084 PQ and ARIB STD-B67 HLG curves and the ICtCp matrices of ITU-R BT.2100
// (Tables 4, 5 and 7), and ITP of ITU-R BT.2124.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "support/colorimetry.h"

namespace itp_reference {

using colorimetry::Inverse;
using colorimetry::Matrix3;
using colorimetry::Multiply;
using colorimetry::MultiplyMatrices;
using colorimetry::RGBToXYZ;
using colorimetry::Vector3;

inline const Matrix3& Rec709ToRec2020() {
    static const Matrix3 m = MultiplyMatrices(Inverse(RGBToXYZ(colorimetry::kRec2020)), RGBToXYZ(colorimetry::kRec709));
    return m;
}

using colorimetry::PQEOTF;
using colorimetry::PQInverseEOTF;

// ARIB STD-B67 / ITU-R BT.2100 Table 5, scene light 0 to 1.
inline const double kA = 0.17883277, kB = 1.0 - 4.0 * kA, kC = 0.5 - kA * std::log(4.0 * kA);
inline double HLGOETF(double e) { return e <= 1.0 / 12 ? std::sqrt(3.0 * e) : kA * std::log(12.0 * e - kB) + kC; }
inline double HLGInverseOETF(double signal) {
    return signal <= 0.5 ? signal * signal / 3.0 : (std::exp((signal - kC) / kA) + kB) / 12.0;
}

// ITU-R BT.2408 reference white: 203 cd/m² in PQ, the 75 % signal in HLG. Coded as 10-bit
// narrow-range signals (876 steps), the PQ white is the nearest code to 203 cd/m².
inline double PQReferenceWhite() { return colorimetry::PQReferenceWhite(); }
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
