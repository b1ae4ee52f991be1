// SPDX-License-Identifier: BSD-3-Clause
// Chooses the converter kind from the kinds of the two colour spaces and builds it.
#pragma once

#include "converters/ConversionRequest.h"
#include "converters/IColorSpaceConverter.h"

namespace CSC {

// Empty when no kind fits (OpenColorIO on one side only, or a colour space of none of the three
// kinds). A converter that could not get what it needs is returned all the same, not ready.
// Called by the converter cache on a miss, with its lock held.
ConverterHandle CreateColorSpaceConverter(const ConversionRequest& request);

// The converter of CSC::ConvertAnyToAny, whose requests carry options: the kind
// CreateColorSpaceConverter gives where it has one and the options change nothing for the pair,
// else a ComposedColorSpaceConverter (empty when a side is of none of the three kinds).
ConverterHandle CreateConverterWithOptions(const ConversionRequest& request);

// Whether CreateColorSpaceConverter has a kind for the pair: model and ICC colour spaces in any
// combination, or two OpenColorIO ones.
bool HasConverterKind(const zel::ColorSpace& source, const zel::ColorSpace& destination);

}  // namespace CSC
