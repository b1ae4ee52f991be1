// SPDX-License-Identifier: BSD-3-Clause
// The ITU-R BT.2390 EETF: PQ codes of a source mastered up to one peak, re-coded for a display
// of a lower peak. Below the knee codes pass unchanged; above it a Hermite spline rolls them off to
// the target peak, which every code at or above the source peak reaches.
#pragma once

namespace CSC {

class Bt2390Eetf {
public:
    // Peaks and blacks in cd/m². The source black is 0; the target black lifts the codes near black
    // (ITU-R BT.2390 5.4.1, the b (1 - E2)^4 term).
    Bt2390Eetf(double sourcePeak, double targetPeak, double targetBlack = 0.0);

    // True when the target shows the source's whole range (its peak at or above the source's and
    // its black at 0): every code passes unchanged.
    bool IsIdentity() const { return identity_; }
    // One PQ code E'. Codes below 0 pass unchanged; NaN stays NaN.
    float operator()(float code) const;

    // The spline's knee KS and the target's top maxLum, on the source's normalised PQ scale.
    double knee() const { return ks_; }
    double maxLum() const { return maxLum_; }

private:
    bool identity_ = true;
    float pqBlack_ = 0.0f;  // PQ code of the source black
    float pqRange_ = 1.0f;  // PQ code of the source peak minus that of its black
    float ks_ = 1.0f;
    float maxLum_ = 1.0f;
    float minLum_ = 0.0f;
};

}  // namespace CSC
