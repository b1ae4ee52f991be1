// SPDX-License-Identifier: BSD-3-Clause
// The data every converter kind keeps: what it converts between, and whether it can.
#pragma once

#include <cstdint>

#include "ResultCodes.h"
#include "converters/ConversionRequest.h"
#include "zelmediatypes.h"

namespace CSC {

constexpr std::int32_t kConverterReady = 1;
constexpr std::int32_t kConverterNotReady = 2;

class ColorSpaceConverterBase {
public:
    // Keeps the request's colour spaces, formats and settings; kConverterNotReady until the
    // derived constructor has everything it needs.
    explicit ColorSpaceConverterBase(const ConversionRequest& request)
        : ColorSpaceConverterBase(request, request.settings) {}
    // The same with other settings kept (the ICC-to-ICC kind keeps default ones).
    ColorSpaceConverterBase(const ConversionRequest& request, const zel::ColorManagementSettings& keptSettings)
        : sourceColorSpace(request.source),
          destinationColorSpace(request.destination),
          sourcePixelFormat(request.sourceFormat),
          destinationPixelFormat(request.destinationFormat),
          state(kConverterNotReady),
          settings(keptSettings) {}

    zel::ColorSpace sourceColorSpace;
    zel::ColorSpace destinationColorSpace;
    zel::PixelFormat sourcePixelFormat;
    zel::PixelFormat destinationPixelFormat;
    // kConverterNotReady from construction on; set to kConverterReady by the derived constructor
    // once it has everything it needs. Never written after construction.
    std::int32_t state;
    zel::ColorManagementSettings settings;
};

}  // namespace CSC
