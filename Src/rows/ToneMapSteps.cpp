// SPDX-License-Identifier: BSD-3-Clause
#include "rows/ToneMapSteps.h"

namespace CSC {

void EetfStep::Run(float* pixels, int count) const {
    for (int i = 0; i < count; ++i) {
        float* pixel = pixels + 4 * i;
        for (int c = 0; c < 3; ++c) pixel[c] = eetf_(pixel[c]);
    }
}

void GamutClipStep::Run(float* pixels, int count) const {
    for (int i = 0; i < count; ++i) {
        float* pixel = pixels + 4 * i;
        for (int c = 0; c < 3; ++c) {
            float v = pixel[c];
            if (v < low_) v = low_;
            if (v > high_) v = high_;
            pixel[c] = v;
        }
    }
}

}  // namespace CSC
