// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ModelToICCColorSpaceConverter.h"

#include "rows/DecodeMatrixEncode.h"
#include "rows/RowSteps.h"

namespace CSC {

ModelToICCColorSpaceConverter::ModelToICCColorSpaceConverter(const ConversionRequest& request)
    : ICCModelConverter(request) {
    if (destinationPixelFormat.properties & zel::pixelprops::kYUV) return;
    if (!JoinEngineSide(destinationColorSpace, false)) return;
    if (!BuildModelSide(sourceColorSpace, sourcePixelFormat, LinearConverter::kDecode, settings)) return;
    state = kConverterReady;
    if (!CanConvert()) return;
    BuildPlan(false, plans[0]);
    BuildPlan(true, plans[1]);
}

void ModelToICCColorSpaceConverter::BuildPlan(bool argb, EnginePlan& plan) const {
    // Past CanConvert, a model side is ready, or there is none.
    const LinearConverter* model = modelLinearConverter.get();
    plan.order = iccmodel::EngineOrderOf(argb);
    plan.working = workingframes::ModelWorkingFrame(sourcePixelFormat, destinationPixelFormat);
    // Decode, then the model's linear RGB to XYZ, in the order the engine reads. Both engine orders
    // run the same plan, so they take samples to the same limits.
    plan.beforeEngine = DecodeMatrixEncodePlan(model, conversionMatrix, nullptr);
    if (argb) {
        plan.beforeEngine.Add<iccmodel::ReverseStep>();
        plan.afterEngine.Add<iccmodel::ReverseStep>();
    }
    // The engine hands back B G R A floats (A R G B ones reversed), converted from that layout
    // unless they already are the destination's.
    plan.result = workingframes::BgraResultFrame(plan.working.format, destinationPixelFormat);
}

}  // namespace CSC
