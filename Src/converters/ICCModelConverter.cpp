#include "converters/ICCModelConverter.h"

#include "converters/ICCModelConverterSupport.h"

namespace CSC {

bool ICCModelConverter::JoinEngineSide(const zel::ColorSpace& iccColorSpace, bool iccIsSource) {
    iccProfile = KROW::GetKROProfileFromColorSpace(iccColorSpace);
    xyzProfile = KROW::GetXYZD65KROProfile();
    if (!iccProfile || !xyzProfile) return false;
    transform = iccIsSource ? KROW::GetKROTransform(iccProfile, xyzProfile)
                            : KROW::GetKROTransform(xyzProfile, iccProfile);
    if (transform) return true;
    iccProfile.reset();
    xyzProfile.reset();
    return false;
}

bool ICCModelConverter::BuildModelSide(const zel::ColorSpace& model, zel::PixelFormat modelFormat, int direction,
                                       const zel::ColorManagementSettings& settings) {
    modelTags = iccmodel::ModelTagsOf(model, modelFormat);
    if ((modelFormat.properties & zel::pixelprops::kYUV) || !model.isLinear)
        modelLinearConverter = std::make_shared<LinearConverter>(*modelTags, modelFormat, model.isLinear != 0, direction);
    return iccmodel::ModelMatrix(*modelTags, direction == LinearConverter::kEncode, settings, whiteScale,
                                 conversionMatrix);
}

}  // namespace CSC
