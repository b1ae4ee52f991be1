// Converts between two OpenColorIO colour spaces through the OpenColorIO provider, asking a fresh
// provider for every conversion.
#pragma once

#include "conversion/ColorSpaceConverterBase.h"
#include "conversion/IColorSpaceConverter.h"

namespace CSC {

class OCIOToOCIOColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    // Ready when a provider could be had now; a converter built without one never becomes ready.
    OCIOToOCIOColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                  const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                  const zel::ColorManagementSettings& settings);

    // A R G B formats (properties bit 13) are handed to the provider in their B G R A form: the
    // source through a transient buffer, the destination converted back in place afterwards.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    // In place, in the frame's own pixel format.
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;
};

}  // namespace CSC
