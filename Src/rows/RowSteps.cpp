// SPDX-License-Identifier: BSD-3-Clause
#include "rows/RowSteps.h"

namespace CSC {

void ClampStep::Run(float* pixels, int count) const {
    for (int i = 0; i < count; ++i) {
        float* pixel = pixels + 4 * i;
        LimitToDomain(pixel, bounds_);
        // Written so that a NaN alpha passes unchanged.
        float a = pixel[3];
        if (0.0f > a) a = 0.0f;
        if (a > 1.0f) a = 1.0f;
        pixel[3] = a;
    }
}

void LimitFloatSamples(RowPlan& plan, zel::PixelFormat format) {
    if (format.properties & zel::pixelprops::kFloat)
        plan.Add<CurveStep>(CurveRunner(TransferCurveForId(CurveId::kIdentity), 1.0f));
}

}  // namespace CSC
