// SPDX-License-Identifier: BSD-3-Clause
// The conversion key: the 16-byte identity of everything that determines a converter.
#pragma once

#include "CSC/ConvertAnyToAny.h"
#include "zelmediatypes.h"

namespace CSC {

// Hashes, in this order: "ZELColorSpaceConverter", the source and destination colour-space
// Guids, the source and destination pixel formats (code then properties, little-endian), the
// scene-preferred switch (one byte) and the settings Guid: 87 bytes through the Murmur3 mixer.
zel::Guid DeriveConversionKey(const zel::Guid& sourceColorSpace, const zel::Guid& destinationColorSpace,
                              zel::PixelFormat sourceFormat, zel::PixelFormat destinationFormat, bool scenePreferred,
                              const zel::Guid& settings);

// The same from the values themselves; the colour spaces are the working copies, after any
// substitution by pixel format.
inline zel::Guid DeriveConversionKey(const zel::ColorSpace& sourceColorSpace,
                                     const zel::ColorSpace& destinationColorSpace, zel::PixelFormat sourceFormat,
                                     zel::PixelFormat destinationFormat, bool scenePreferred,
                                     const zel::ColorManagementSettings& settings) {
    return DeriveConversionKey(sourceColorSpace.ToGuid(), destinationColorSpace.ToGuid(), sourceFormat,
                               destinationFormat, scenePreferred, settings.ToGuid());
}

// A key that also tells the options of CSC::ConvertAnyToAny apart: the conversion key and the
// options that matter (the peak and gamut mapping only with a tone map), through the same mixer.
zel::Guid DeriveConversionKey(const zel::Guid& conversionKey, const ConversionOptions& options);

}  // namespace CSC
