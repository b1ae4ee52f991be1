// SPDX-License-Identifier: BSD-3-Clause
// The ITU-R BT.2390 EETF: PQ codes of a source mastered up to one peak, re-coded for a display
// of a lower peak. Below the knee codes pass unchanged; above it a Hermite spline rolls them off to
// the target peak, which every code at or above the source peak reaches.
#pragma once

namespace CSC {

// The EETF of a target with black at 0 as numbers: the spline on the code itself (scaled and
// offset once), taken from its top, top - s² (d2 + d3 s) with s = 1 - t, where it is flat (written
// in t its terms cancel there, and rounding made it dip by a unit), and chosen above the knee.
struct Bt2390Spline {
    float peakCode;   // the source peak's code
    float threshold;  // the knee's code, or black's when the knee lies below it
    float scale;      // 1 / (codes from the knee to the peak)
    float topCode;    // the target peak's code
    float d2;
    float d3;
};

// One code through the spline, without a branch (so that loops over samples vectorise).
inline float RollOff(float code, const Bt2390Spline& spline) {
    const float s = (spline.peakCode - (code < spline.peakCode ? code : spline.peakCode)) * spline.scale;
    const float rolled = spline.topCode + s * s * (spline.d2 + spline.d3 * s);
    return code >= spline.threshold ? rolled : code;
}

class Bt2390Eetf {
public:
    // Peaks and blacks in cd/m². The source black is 0; the target black lifts the codes near black
    // (ITU-R BT.2390 5.4.1, the b (1 - E2)^4 term).
    Bt2390Eetf(double sourcePeak, double targetPeak, double targetBlack = 0.0);

    // True when the target shows the source's whole range (its peak at or above the source's and
    // its black at 0): every code passes unchanged.
    bool IsIdentity() const { return identity_; }
    // Without a black lift the spline alone does the work (RolledOff).
    bool LiftsBlack() const { return minLum_ > 0.0f; }

    // One PQ code E'. Codes below 0 pass unchanged; NaN stays NaN.
    float operator()(float code) const {
        if (identity_) return code;
        return LiftsBlack() ? WithBlackLift(code) : RolledOff(code);
    }
    // The EETF of a target with black at 0.
    float RolledOff(float code) const { return RollOff(code, spline_); }
    const Bt2390Spline& spline() const { return spline_; }

    // The spline's knee KS and the target's top maxLum, on the source's normalised PQ scale.
    double knee() const { return ks_; }
    double maxLum() const { return maxLum_; }

private:
    float WithBlackLift(float code) const;

    bool identity_ = true;
    double ks_ = 1.0;
    double maxLum_ = 1.0;
    float minLum_ = 0.0f;
    float pqBlack_ = 0.0f;  // PQ code of the source black
    float pqRange_ = 1.0f;  // PQ code of the source peak minus that of its black
    Bt2390Spline spline_ = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
};

}  // namespace CSC
