// SPDX-License-Identifier: BSD-3-Clause
#include "curves/Bt2390Eetf.h"

#include <algorithm>

#include "curves/TransferFormulas.h"

namespace CSC {
namespace {

// The PQ code of a luminance in cd/m².
double Pq(double luminance) { return curves::PqInverseEotf(luminance); }

}  // namespace

Bt2390Eetf::Bt2390Eetf(double sourcePeak, double targetPeak, double targetBlack) {
    const double sourceBlack = 0.0;
    const double black = Pq(sourceBlack);
    const double range = Pq(sourcePeak) - black;
    if (!(range > 0.0)) return;
    // ITU-R BT.2390 5.4.1: minLum and maxLum on the source's normalised scale, KS = 1.5 maxLum - 0.5.
    const double minLum = (Pq(targetBlack) - black) / range;
    const double maxLum = (Pq(targetPeak) - black) / range;
    const double ks = 1.5 * maxLum - 0.5;
    identity_ = maxLum >= 1.0 && !(minLum > 0.0);
    ks_ = ks;
    maxLum_ = maxLum;
    minLum_ = float(minLum > 0.0 ? minLum : 0.0);
    pqBlack_ = float(black);
    pqRange_ = float(range);

    // P(t) = (2t³ - 3t² + 1) KS + (t³ - 2t² + t)(1 - KS) + (-2t³ + 3t²) maxLum, t = (E1 - KS) / (1 - KS);
    // in s = 1 - t, P = maxLum + (2 KS + 1 - 3 maxLum) s² + (2 maxLum - KS - 1) s³ (the slope at the top
    // is 0), taken back to codes (E = E2 range + black).
    spline_.peakCode = float(black + range);
    spline_.threshold = std::max(float(black + ks * range), float(black));
    spline_.scale = float(1.0 / ((1.0 - ks) * range));
    spline_.topCode = float(maxLum * range + black);
    spline_.d2 = float((2.0 * ks + 1.0 - 3.0 * maxLum) * range);
    spline_.d3 = float((2.0 * maxLum - ks - 1.0) * range);
}

float Bt2390Eetf::WithBlackLift(float code) const {
    const float e1 = (code - pqBlack_) / pqRange_;
    if (!(e1 >= 0.0f)) return code;  // below black (and NaN): as it came
    float e2 = e1;
    if (e1 >= float(ks_)) e2 = (RolledOff(code) - pqBlack_) / pqRange_;
    if (e2 <= 1.0f) {
        const float rest = 1.0f - e2;
        e2 += minLum_ * rest * rest * rest * rest;
    }
    return e2 * pqRange_ + pqBlack_;
}

}  // namespace CSC
