// Converts frames from an ICC colour space into a model colour space: the engine takes the
// profile to XYZ (D65, white at Y = 1), one matrix with the reference-white scale takes XYZ to the
// model's linear RGB, and the model's linear converter encodes.
#pragma once

#include <memory>

#include "conversion/ColorSpaceConverterBase.h"
#include "conversion/IColorSpaceConverter.h"
#include "converters/LinearConverter.h"
#include "krow.h"
#include "renderer.h"

namespace CSC {

class ICCToModelColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    ICCToModelColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                  const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                  const zel::ColorManagementSettings& settings);

    // Raw buffers are not converted: always 0xA00F000C.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;

    const KROW::ProfileHandle& ICCProfile() const { return iccProfile; }
    const KROW::ProfileHandle& XYZProfile() const { return xyzProfile; }
    const KROW::TransformHandle& Transform() const { return transform; }
    const std::shared_ptr<zel::TaggedColorSpace>& ModelTags() const { return modelTags; }
    const std::shared_ptr<LinearConverter>& ModelLinearConverter() const { return modelLinearConverter; }
    const IR::CSMatrix& WhiteScale() const { return whiteScale; }
    const IR::CSMatrix& ConversionMatrix() const { return conversionMatrix; }

private:
    KROW::ProfileHandle iccProfile;
    KROW::ProfileHandle xyzProfile;
    KROW::TransformHandle transform;
    std::shared_ptr<zel::TaggedColorSpace> modelTags;
    std::shared_ptr<LinearConverter> modelLinearConverter;
    IR::CSMatrix whiteScale{1.0f};
    IR::CSMatrix conversionMatrix{1.0f};
};

}  // namespace CSC
