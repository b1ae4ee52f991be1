// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ICCToModelColorSpaceConverter.h"

#include "rows/DecodeMatrixEncode.h"
#include "rows/RowSteps.h"

namespace CSC {

ICCToModelColorSpaceConverter::ICCToModelColorSpaceConverter(const ConversionRequest& request)
    : ICCModelConverter(request) {
    if (!JoinEngineSide(sourceColorSpace, true)) return;
    if (!BuildModelSide(destinationColorSpace, destinationPixelFormat, LinearConverter::kEncode, settings)) return;
    state = kConverterReady;
    if (!CanConvert()) return;
    BuildPlan(false, plans[0]);
    BuildPlan(true, plans[1]);
}

void ICCToModelColorSpaceConverter::BuildPlan(bool argb, EnginePlan& plan) const {
    // Past CanConvert, a model side is ready, or there is none.
    const LinearConverter* model = modelLinearConverter.get();
    const bool floatDestination =
        zel::pixelprops::Depth(destinationPixelFormat.properties) == zel::pixelprops::kDepth32f;
    plan.order = iccmodel::EngineOrderOf(argb);
    // The engine's order is the working order from the start: a frame of another format is
    // converted into it, in a frame of the destination format where that is float.
    if (sourcePixelFormat == plan.order.format) {
        plan.working = {true, sourcePixelFormat, 0, 0};
    } else {
        plan.working = {false, floatDestination ? destinationPixelFormat : plan.order.format,
                        IR_ZELPixelFormatToIRPixelFormat(sourcePixelFormat),
                        IR_ZELPixelFormatToIRPixelFormat(plan.order.format)};
    }
    // XYZ to the model's linear RGB, leaving B G R A (or V U Y A) working order behind. Both
    // engine orders run the same plan, so they take samples to the same limits.
    if (argb) plan.afterEngine.Add<iccmodel::ReverseStep>();
    plan.afterEngine.Append(DecodeMatrixEncodePlan(nullptr, conversionMatrix, model));
    plan.result = workingframes::ModelResultFrame(plan.working.format, destinationPixelFormat);
}

}  // namespace CSC
