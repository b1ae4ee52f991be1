// Converts frames from an ICC colour space into a model colour space: the engine takes the
// profile to XYZ (D65, white at Y = 1), one matrix with the reference-white scale takes XYZ to the
// model's linear RGB, and the model's linear converter encodes.
#pragma once

#include "converters/ICCModelConverter.h"

namespace CSC {

class ICCToModelColorSpaceConverter : public ICCModelConverter {
public:
    ICCToModelColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                  const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                  const zel::ColorManagementSettings& settings);

    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;
};

}  // namespace CSC
