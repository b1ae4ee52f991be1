// SPDX-License-Identifier: BSD-3-Clause
#include "curves/Bt2390Eetf.h"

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
    identity_ = maxLum >= 1.0 && !(minLum > 0.0);
    pqBlack_ = float(black);
    pqRange_ = float(range);
    maxLum_ = float(maxLum);
    minLum_ = float(minLum > 0.0 ? minLum : 0.0);
    ks_ = float(1.5 * maxLum - 0.5);
}

float Bt2390Eetf::operator()(float code) const {
    if (identity_) return code;
    const float e1 = (code - pqBlack_) / pqRange_;
    if (!(e1 >= 0.0f)) return code;  // below black (and NaN): as it came
    float e2 = e1;
    if (e1 >= ks_) {
        // Codes above the source peak are the peak (the spline is defined up to E1 = 1).
        const float t = ((e1 < 1.0f ? e1 : 1.0f) - ks_) / (1.0f - ks_);
        const float t2 = t * t, t3 = t2 * t;
        e2 = (2.0f * t3 - 3.0f * t2 + 1.0f) * ks_ + (t3 - 2.0f * t2 + t) * (1.0f - ks_) +
             (-2.0f * t3 + 3.0f * t2) * maxLum_;
    } else if (minLum_ == 0.0f) {
        return code;  // exactly: no rounding through the normalised scale
    }
    if (minLum_ > 0.0f && e2 <= 1.0f) {
        const float rest = 1.0f - e2;
        e2 += minLum_ * rest * rest * rest * rest;
    }
    return e2 * pqRange_ + pqBlack_;
}

}  // namespace CSC
