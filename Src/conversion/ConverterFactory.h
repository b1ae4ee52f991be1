// Chooses the converter kind from the kinds of the two colour spaces and builds it.
#pragma once

#include "converters/ConversionRequest.h"
#include "converters/IColorSpaceConverter.h"

namespace CSC {

// Empty when no kind fits (OpenColorIO on one side only, or a colour space of none of the three
// kinds). A converter that could not get what it needs is returned all the same, not ready.
// Called by the converter cache on a miss, with its lock held.
ConverterHandle CreateColorSpaceConverter(const ConversionRequest& request);

}  // namespace CSC
