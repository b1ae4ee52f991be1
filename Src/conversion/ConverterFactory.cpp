// SPDX-License-Identifier: BSD-3-Clause
#include "conversion/ConverterFactory.h"

#include <memory>

#include "converters/ComposedColorSpaceConverter.h"
#include "converters/ICCToICCColorSpaceConverter.h"
#include "converters/ICCToModelColorSpaceConverter.h"
#include "converters/ModelToICCColorSpaceConverter.h"
#include "converters/ModelBridgeSide.h"
#include "converters/ModelToModelColorSpaceConverter.h"
#include "converters/OCIOToOCIOColorSpaceConverter.h"

namespace CSC {

// The tests run in a fixed order, source first: a colour space that reports more than one kind
// is served by the first pairing that fits.
ConverterHandle CreateColorSpaceConverter(const ConversionRequest& request) {
    const zel::ColorSpace& source = request.source;
    const zel::ColorSpace& destination = request.destination;
    if (source.IsICC() && destination.IsICC()) return std::make_shared<ICCToICCColorSpaceConverter>(request);
    // A source that is both ICC and model, with a destination that is only a model, stops here,
    // although the next test would fit as well.
    if (source.IsModel() && destination.IsModel()) return std::make_shared<ModelToModelColorSpaceConverter>(request);
    if (source.IsICC() && destination.IsModel()) return std::make_shared<ICCToModelColorSpaceConverter>(request);
    if (source.IsModel() && destination.IsICC()) return std::make_shared<ModelToICCColorSpaceConverter>(request);
    if (source.IsOCIO() && destination.IsOCIO()) return std::make_shared<OCIOToOCIOColorSpaceConverter>(request);
    // An empty handle is not cached, so the same request comes back to this function each time.
    return ConverterHandle();
}

ConverterHandle CreateConverterWithOptions(const ConversionRequest& request) {
    const bool rendered = !request.options.ocioDisplay.empty();
    // A request may carry a tone map that does not apply to it; it then gets the direct converter,
    // kept in the cache this factory fills.
    if (HasConverterKind(request.source, request.destination) && !rendered && !ToneMapApplies(request))
        return CreateColorSpaceConverter(request);
    const auto converts = [](const zel::ColorSpace& c) { return c.IsModel() || c.IsICC() || c.IsOCIO(); };
    if (!converts(request.source) || !converts(request.destination)) return ConverterHandle();
    // Reached by pairs without a direct converter, such as OCIO to model, and by direct pairs that
    // need a display rendering or a tone map.
    return std::make_shared<ComposedColorSpaceConverter>(request);
}

// Must accept exactly the pairs CreateColorSpaceConverter can build. If it accepted more,
// PrepareAnyToAny would send plain requests to the process cache, whose factory would return
// nothing, instead of letting a composed converter serve them.
bool HasConverterKind(const zel::ColorSpace& source, const zel::ColorSpace& destination) {
    const bool sourceModelOrICC = source.IsICC() || source.IsModel();
    const bool destinationModelOrICC = destination.IsICC() || destination.IsModel();
    return (sourceModelOrICC && destinationModelOrICC) || (source.IsOCIO() && destination.IsOCIO());
}

}  // namespace CSC
