// SPDX-License-Identifier: BSD-3-Clause
// The preparation every conversion entry point runs before the pixels: host gate, validation,
// equivalence short-cut, substitution by pixel format, conversion key and converter lookup.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/ConverterCache.h"

namespace CSC {

// The trace category and level of the front end's messages.
constexpr const char* kFrontEndTraceCategory = "CSCImpl";
constexpr int kFrontEndTraceLevel = 5;
// The debug-database switch that selects scene-referred model conversions.
constexpr const char* kScenePreferredSwitch = "CSC.IsScenePreferredConversion";
// Whether the switch is "true" (read afresh on each call).
bool IsScenePreferredConversion();

// Formats the converters can address: the uncompressed kind (properties bits 19-20 equal to 1),
// or a code whose last character is '@' or '_'.
bool IsAcceptedPixelFormat(zel::PixelFormat format);

// Four characters, most significant byte first; bytes below 0x20 print as a blank, bytes above
// 0x7f as '?'.
std::string FourCharacterCodeText(std::uint32_t code);

// Takes the caller's arguments as they are (a call whose converter is cached copies none of
// them); the request a converter is built from is made only on a miss, from the working colour
// spaces and the switch. Returns 0 or 0x80000000. 0 does not promise a converter: the host gate,
// equivalent colour spaces and pairs without a converter kind all leave converter empty. key is
// written only when the lookup is reached.
int PrepareConversion(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                      const zel::ColorManagementSettings& settings, ConverterHandle& converter, zel::Guid& key);
// The same handing out the cache's own handle instead of a copy (null where the other leaves
// converter empty): the entry points run the converter through it, so calls on many threads with
// one key share no reference count. It stays valid while an epochs::Reading of the calling thread,
// begun before the call, lives.
int PrepareCachedConversion(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace,
                            zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                            zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings,
                            const ConverterHandle*& converter, zel::Guid& key);
// What a preparation came to.
enum class Preparation {
    kRefused,                // 0x80000000 for the caller
    kHostWithoutConversion,  // a host that converts nothing
    kEquivalent,             // nothing to convert
    kLookedUp,               // converter is the cache's, or null when no converter kind fits the pair
};
// The preparation every entry point runs, with the options of CSC::ConvertAnyToAny: given options
// enter the key and the request, and a display and view skip the equivalence short-cut (the source
// is rendered whatever the destination). PrepareCachedConversion is this without options.
Preparation PrepareConversionWithOptions(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace,
                                         zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                                         zel::PixelFormat destinationFormat,
                                         const zel::ColorManagementSettings& settings, const ConversionOptions* options,
                                         const ConverterHandle*& converter, zel::Guid& key);
// The same on the process-wide cache.
int PrepareConversion(const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                      const zel::ColorManagementSettings& settings, ConverterHandle& converter, zel::Guid& key);

// The two entry points on a cache of the caller's.
int ConvertFrameWithCache(ConverterCache& cache, zel::InterfaceRef<zel::IVideoFrame>& frame,
                          const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                          const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                          const zel::ColorManagementSettings& settings);
int ConvertFrameWithCache(ConverterCache& cache, void* source, void* destination, int width, int height,
                          const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat, int sourceRowBytes,
                          const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                          int destinationRowBytes, const zel::ColorManagementSettings& settings);

}  // namespace CSC
