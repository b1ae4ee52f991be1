// The data every converter kind keeps: what it converts between, and whether it can.
#pragma once

#include <cstdint>

#include "zelmediatypes.h"

namespace CSC {

constexpr std::int32_t kConverterReady = 1;
constexpr std::int32_t kConverterNotReady = 2;

// Result codes of the converters and the front end.
constexpr int kResultFailure = static_cast<int>(0x80000000u);
constexpr int kResultBadArgument = static_cast<int>(0xA00F000Eu);
constexpr int kResultNotAvailable = static_cast<int>(0xA00F000Cu);
constexpr int kResultProviderFailed = static_cast<int>(0xA00F0001u);
constexpr int kResultRendererUnsupported = static_cast<int>(0xA00F0006u);

class ColorSpaceConverterBase {
public:
    ColorSpaceConverterBase(const zel::ColorSpace& source, const zel::ColorSpace& destination,
                            zel::PixelFormat sourceFormat, zel::PixelFormat destinationFormat, std::int32_t initialState,
                            const zel::ColorManagementSettings& converterSettings)
        : sourceColorSpace(source),
          destinationColorSpace(destination),
          sourcePixelFormat(sourceFormat),
          destinationPixelFormat(destinationFormat),
          state(initialState),
          settings(converterSettings) {}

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
