// SPDX-License-Identifier: BSD-3-Clause
// The two exported entry points: prepare, then hand the pixels to the converter. The converter is
// the cache's own, kept alive by the reading that spans the call even if the cache lets it go.
#include "CSC/ConvertFrame.h"

#include "ResultCodes.h"
#include "conversion/ConverterFactory.h"
#include "conversion/PrepareConversion.h"

namespace CSC {
namespace {

// Built when the library loads, torn down with every converter when it unloads.
ConverterCache gConverterCache(&CreateColorSpaceConverter);

}  // namespace

ConverterCache& ProcessConverterCache() { return gConverterCache; }

std::size_t GetConverterCacheCapacity() { return gConverterCache.Capacity(); }
// Reaches the process-wide cache alone; the converters built with options sit in a cache with its
// own capacity. A value of 0 is taken as 1, and lowering the capacity evicts the surplus before
// the call returns the previous value.
std::size_t SetConverterCacheCapacity(std::size_t converters) { return gConverterCache.SetCapacity(converters); }

int ConvertFrameWithCache(ConverterCache& cache, zel::InterfaceRef<zel::IVideoFrame>& frame,
                          const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                          const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                          const zel::ColorManagementSettings& settings) {
    // Must begin before the lookup and last until the converter returns. The pointer obtained
    // below leads into a cache entry, and another thread may evict that entry at any moment; the
    // open reading is what delays its destruction.
    epochs::Reading reading;
    const ConverterHandle* converter = nullptr;
    zel::Guid key;
    // The null test guards the dereference below. The cache answers null when its factory makes no
    // converter, as CreateColorSpaceConverter does for a source that is only OCIO and a
    // destination that is only ICC.
    if (PrepareCachedConversion(cache, sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat,
                                settings, converter, key) != 0 ||
        !converter)
        return kResultFailure;
    // The key is passed by address and lives on this stack frame, so the pointer is good only for
    // the duration of the call.
    return (*converter)->ConvertVideoFrame(frame, &key);
}

int ConvertFrameWithCache(ConverterCache& cache, void* source, void* destination, int width, int height,
                          const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat, int sourceRowBytes,
                          const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                          int destinationRowBytes, const zel::ColorManagementSettings& settings) {
    // The same span as in the frame overload: opened before the lookup, closed after the pixels
    // are done. Sizes, pointers and row bytes are not checked here but go to ConvertBuffers
    // unchanged.
    epochs::Reading reading;
    const ConverterHandle* converter = nullptr;
    zel::Guid key;
    if (PrepareCachedConversion(cache, sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat,
                                settings, converter, key) != 0 ||
        !converter)
        return kResultFailure;
    return (*converter)->ConvertBuffers(source, sourceRowBytes, destination, destinationRowBytes, width, height, &key);
}

// Binds the process-wide cache, so calls through here share converters with plain ConvertAnyToAny
// calls and obey SetConverterCacheCapacity.
int ConvertFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::ColorSpace& sourceColorSpace,
                 zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                 zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings) {
    return ConvertFrameWithCache(gConverterCache, frame, sourceColorSpace, sourceFormat, destinationColorSpace,
                                 destinationFormat, settings);
}

int ConvertFrame(void* source, void* destination, int width, int height, const zel::ColorSpace& sourceColorSpace,
                 zel::PixelFormat sourceFormat, int sourceRowBytes, const zel::ColorSpace& destinationColorSpace,
                 zel::PixelFormat destinationFormat, int destinationRowBytes,
                 const zel::ColorManagementSettings& settings) {
    return ConvertFrameWithCache(gConverterCache, source, destination, width, height, sourceColorSpace, sourceFormat,
                                 sourceRowBytes, destinationColorSpace, destinationFormat, destinationRowBytes,
                                 settings);
}

}  // namespace CSC
