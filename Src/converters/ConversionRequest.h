// SPDX-License-Identifier: BSD-3-Clause
// One conversion as the caller asked for it: both sides, the scene-preferred switch and the
// settings. The cache builds one converter per request (by its key), the factory picks the kind
// from it and every converter is constructed from it.
#pragma once

#include "CSC/ConvertAnyToAny.h"
#include "zelmediatypes.h"

namespace CSC {

struct ConversionRequest {
    zel::ColorSpace source;
    zel::PixelFormat sourceFormat;
    zel::ColorSpace destination;
    zel::PixelFormat destinationFormat;
    // Read from the debug database by the front end; only the model-to-model kind uses it, but
    // it tells every key apart.
    bool scenePreferred = false;
    zel::ColorManagementSettings settings;
    // Only CSC::ConvertAnyToAny sets them (and keys its converters by them as well).
    ConversionOptions options = {};
};

// A request by reference, for the lookups that confirm a cached converter was built for exactly
// it: the key is a hash, and two requests may share one.
struct ConversionRequestRef {
    const zel::ColorSpace& source;
    zel::PixelFormat sourceFormat;
    const zel::ColorSpace& destination;
    zel::PixelFormat destinationFormat;
    bool scenePreferred;
    const zel::ColorManagementSettings& settings;
    // Null for a request without options.
    const ConversionOptions* options = nullptr;

    ConversionRequestRef(const ConversionRequest& request)
        : source(request.source),
          sourceFormat(request.sourceFormat),
          destination(request.destination),
          destinationFormat(request.destinationFormat),
          scenePreferred(request.scenePreferred),
          settings(request.settings),
          options(&request.options) {}
    ConversionRequestRef(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                         const zel::ColorSpace& destination, zel::PixelFormat destinationFormat, bool scenePreferred,
                         const zel::ColorManagementSettings& settings, const ConversionOptions* options = nullptr)
        : source(source),
          sourceFormat(sourceFormat),
          destination(destination),
          destinationFormat(destinationFormat),
          scenePreferred(scenePreferred),
          settings(settings),
          options(options) {}

    ConversionRequest Copy() const {
        return {source,         sourceFormat, destination, destinationFormat,
                scenePreferred, settings,     options ? *options : ConversionOptions()};
    }
};

// The same options, as far as they change a conversion: the peak and the gamut mapping count only
// with a tone map.
inline bool IsSameOptions(const ConversionOptions& a, const ConversionOptions& b) {
    const bool toneMapped = a.toneMapping != ToneMapping::kNone;
    return a.toneMapping == b.toneMapping &&
           (!toneMapped || (EffectiveSourcePeak(a) == EffectiveSourcePeak(b) && a.gamutMapping == b.gamutMapping)) &&
           a.ocioDisplay == b.ocioDisplay && a.ocioView == b.ocioView;
}

// The same conversion: both colour spaces byte for byte, the formats, the switch, the settings
// and the options.
inline bool IsSameConversion(const ConversionRequest& kept, const ConversionRequestRef& asked) {
    return IsSameOptions(kept.options, asked.options ? *asked.options : ConversionOptions()) &&
           kept.sourceFormat == asked.sourceFormat && kept.destinationFormat == asked.destinationFormat &&
           kept.scenePreferred == asked.scenePreferred && kept.settings.ToGuid() == asked.settings.ToGuid() &&
           kept.source.SameAs(asked.source) && kept.destination.SameAs(asked.destination);
}

}  // namespace CSC
