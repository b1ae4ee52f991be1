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

}  // namespace CSC
