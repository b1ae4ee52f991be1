/*
 * Limits pixels of four floats in place, colour to a step's low and high and alpha to 0 through 1,
 * and adds an identity curve step to plans for float formats.
 */
#include "converters/RowSteps.h"

namespace CSC {

void ClampStep::ClampPixel(float* pixel) const {
    // Written so that a NaN sample passes unchanged.
    for (int c = 0; c < 3; ++c) {
        float v = pixel[c];
        // Both comparisons are false for NaN, so v keeps its value.
        if (low_ > v) v = low_;
        if (v > high_) v = high_;
        pixel[c] = v;
    }
    float a = pixel[3];
    if (0.0f > a) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    pixel[3] = a;
}

void ClampStep::Run(float* pixels, int count) const {
    for (int i = 0; i < count; ++i) ClampPixel(pixels + 4 * i);
}

void LimitFloatSamples(RowPlan& plan, zel::PixelFormat format) {
    if (format.properties & zel::pixelprops::kFloat)
        plan.Add<CurveStep>(CurveRunner(TransferCurveForId(CurveId::kIdentity), 1.0f));
}

}  // namespace CSC
