#include "conversion/ConverterFactory.h"

#include <memory>

#include "converters/ModelToModelColorSpaceConverter.h"

namespace CSC {

// The tests run in a fixed order, source first: a colour space that reports more than one kind
// is served by the first pairing that fits.
ConverterHandle CreateColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                          const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                          bool scenePreferred, const zel::ColorManagementSettings& settings) {
    if (source.IsICC() && destination.IsICC()) return ConverterHandle();  // engine converters not built yet
    if (source.IsModel() && destination.IsModel()) {
        return std::make_shared<ModelToModelColorSpaceConverter>(source, sourceFormat, destination,
                                                                 destinationFormat, scenePreferred, settings);
    }
    return ConverterHandle();
}

}  // namespace CSC
