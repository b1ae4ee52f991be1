// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ICCModelConverter.h"

namespace CSC {

bool ICCModelConverter::JoinEngineSide(const zel::ColorSpace& iccColorSpace, bool iccIsSource) {
    iccProfile = KROW::GetKROProfileFromColorSpace(iccColorSpace);
    xyzProfile = KROW::GetXYZD65KROProfile();
    if (!iccProfile || !xyzProfile) return false;
    // The handle order sets the direction: the first profile is what the pixels are in, the second
    // what they become.
    transform =
        iccIsSource ? KROW::GetKROTransform(iccProfile, xyzProfile) : KROW::GetKROTransform(xyzProfile, iccProfile);
    // Without a transform both profiles are dropped too, so a caller never sees a pair that could
    // not be joined.
    if (transform) return true;
    iccProfile.reset();
    xyzProfile.reset();
    return false;
}

bool ICCModelConverter::BuildModelSide(const zel::ColorSpace& model, zel::PixelFormat modelFormat, int direction,
                                       const zel::ColorManagementSettings& settings) {
    modelTags = iccmodel::ModelTagsOf(model, modelFormat);
    // A linear RGB model needs no curve or YUV step, so modelLinearConverter stays null and
    // CanConvert takes null as ready. A linear model in a YUV format still gets a converter,
    // because the samples have to be decoded or encoded.
    if ((modelFormat.properties & zel::pixelprops::kYUV) || !model.isLinear)
        modelLinearConverter =
            std::make_shared<LinearConverter>(*modelTags, modelFormat, model.isLinear != 0, direction);
    return iccmodel::ModelMatrix(*modelTags, direction == LinearConverter::kEncode, settings, whiteScale,
                                 conversionMatrix);
}

int ICCModelConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (!CanConvert()) return kResultFailure;
    const EnginePlan& plan = plans[iccmodel::CurrentEngineOrder().argb ? 1 : 0];
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    workingframes::FrameMemory memory;
    // This fills memory from the caller's frame and has to succeed before OpenWorkingFrame, which
    // takes the same variable and leaves in it the frame that the rows and the engine work on.
    if (!workingframes::MemoryOf(frame, sourcePixelFormat, shape, memory)) return kResultFailure;

    zel::InterfaceRef<zel::IVideoFrame> working;
    const int opened =
        workingframes::OpenWorkingFrame(plan.working, frame, shape, destinationColorSpace, working, memory);
    if (opened != 0) return opened;

    if (!plan.beforeEngine.empty())
        for (int y = 0; y < shape.height; ++y) plan.beforeEngine.Run(memory.Row(y), shape.width);
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    // The engine changes the working frame in place, in the packing of the chosen plan, so the row
    // steps before it must leave the samples in that order. A negative answer is reported as
    // kResultFailure, not with the engine's own code.
    if (KROW::ApplyKROTransform(transform, memory.base, memory.rowBytes, KROW::kComponent32f, shape.width, shape.height,
                                plan.order.packing, &options) < 0)
        return kResultFailure;
    if (!plan.afterEngine.empty())
        for (int y = 0; y < shape.height; ++y) plan.afterEngine.Run(memory.Row(y), shape.width);

    const int closed = workingframes::CloseIntoResult(plan.result, memory, shape, destinationColorSpace, working);
    if (closed != 0) return closed;
    // The caller's reference is assigned only here, after closing has succeeded.
    frame = working;
    return 0;
}

}  // namespace CSC
