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
ConverterHandle CreateColorSpaceConverter(const ConversionRequest& request) {
    const zel::ColorSpace& source = request.source;
    const zel::ColorSpace& destination = request.destination;
    if (source.IsICC() && destination.IsICC()) return std::make_shared<ICCToICCColorSpaceConverter>(request);
    if (source.IsModel() && destination.IsModel()) return std::make_shared<ModelToModelColorSpaceConverter>(request);
    if (source.IsICC() && destination.IsModel()) return std::make_shared<ICCToModelColorSpaceConverter>(request);
    if (source.IsModel() && destination.IsICC()) return std::make_shared<ModelToICCColorSpaceConverter>(request);
    if (source.IsOCIO() && destination.IsOCIO()) return std::make_shared<OCIOToOCIOColorSpaceConverter>(request);
    return ConverterHandle();
}

}  // namespace CSC
