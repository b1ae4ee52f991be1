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

    // Past CanConvert, a model side is ready, or there is none.
    const LinearConverter* model = modelLinearConverter.get();
    const workingframes::WorkingFramePlan working =
        workingframes::ModelWorkingFrame(sourcePixelFormat, destinationPixelFormat);
    // The engine hands back B G R A floats (A R G B ones reversed), converted from that layout
    // unless they already are the destination's.
    const workingframes::ResultFramePlan result =
        workingframes::BgraResultFrame(working.format, destinationPixelFormat);
    for (bool argb : {false, true}) {
        EnginePlan& plan = plans[argb ? 1 : 0];
        plan.order = iccmodel::EngineOrderOf(argb);
        plan.working = working;
        // Decode, then the model's linear RGB to XYZ, in the order the engine reads. Both engine
        // orders run the same plan, so they take samples to the same limits.
        plan.beforeEngine = DecodeMatrixEncodePlan(model, conversionMatrix, nullptr);
        if (argb) {
            plan.beforeEngine.Add<iccmodel::ReverseStep>();
            plan.afterEngine.Add<iccmodel::ReverseStep>();
        }
        plan.result = result;
    }
}

}  // namespace CSC
