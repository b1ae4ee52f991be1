// Converts frames from a model colour space into an ICC colour space: the model's linear
// converter decodes, one matrix with the reference-white scale takes linear RGB to XYZ (D65, white
// at Y = 1), and the engine takes XYZ to the profile. Never ready for a YUV destination.
#pragma once

#include "converters/ICCModelConverter.h"

namespace CSC {

class ModelToICCColorSpaceConverter : public ICCModelConverter {
public:
    ModelToICCColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                  const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                  const zel::ColorManagementSettings& settings);

    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;
};

}  // namespace CSC
