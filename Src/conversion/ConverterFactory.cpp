#include "conversion/ConverterFactory.h"

#include <memory>

#include "converters/ICCToICCColorSpaceConverter.h"
#include "converters/ICCToModelColorSpaceConverter.h"
#include "converters/ModelToICCColorSpaceConverter.h"
#include "converters/ModelToModelColorSpaceConverter.h"
#include "converters/OCIOToOCIOColorSpaceConverter.h"

namespace CSC {

// The tests run in a fixed order, source first: a colour space that reports more than one kind
// is served by the first pairing that fits.
ConverterHandle CreateColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                          const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                          bool scenePreferred, const zel::ColorManagementSettings& settings) {
    if (source.IsICC() && destination.IsICC()) {
        // The engine transform depends on the profiles alone; the settings stay default.
        return std::make_shared<ICCToICCColorSpaceConverter>(source, sourceFormat, destination, destinationFormat);
    }
    if (source.IsModel() && destination.IsModel()) {
        return std::make_shared<ModelToModelColorSpaceConverter>(source, sourceFormat, destination,
                                                                 destinationFormat, scenePreferred, settings);
    }
    if (source.IsICC() && destination.IsModel()) {
        return std::make_shared<ICCToModelColorSpaceConverter>(source, sourceFormat, destination, destinationFormat,
                                                               settings);
    }
    if (source.IsModel() && destination.IsICC()) {
        return std::make_shared<ModelToICCColorSpaceConverter>(source, sourceFormat, destination, destinationFormat,
                                                               settings);
    }
    if (source.IsOCIO() && destination.IsOCIO()) {
        return std::make_shared<OCIOToOCIOColorSpaceConverter>(source, sourceFormat, destination, destinationFormat,
                                                               settings);
    }
    return ConverterHandle();
}

}  // namespace CSC
