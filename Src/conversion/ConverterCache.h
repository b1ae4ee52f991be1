// Every converter built, by conversion key, for the life of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "conversion/IColorSpaceConverter.h"

namespace CSC {

// Builds the converter for a pair of colour spaces; empty when no converter kind fits.
using ConverterFactory =
    std::function<ConverterHandle(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                  const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                  bool scenePreferred, const zel::ColorManagementSettings& settings)>;

// Lookup and construction run under one recursive lock, so a key is never built twice; the lock
// is never held while a converter converts. Entries are only ever added.
class ConverterCache {
public:
    // The lock site every lookup reports when its wait runs out.
    static constexpr const char* kLockSite = "CSC::`anonymous-namespace'::RetrieveConverterFromCache";
    static constexpr std::uint32_t kLockTimeoutMilliseconds = 60000;

    explicit ConverterCache(ConverterFactory factory) : factory_(std::move(factory)) {}
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;

    // The cached converter for key, else the factory's, which is kept when there is one. An
    // empty answer is not remembered: the next request asks the factory again. Exceptions from
    // the factory pass through with the lock released and the map unchanged.
    ConverterHandle Retrieve(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                             const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                             bool scenePreferred, const zel::Guid& key, const zel::ColorManagementSettings& settings);

    std::size_t Size() const;
    // The entry for key, or empty.
    ConverterHandle Find(const zel::Guid& key) const;
    zel::RecursiveMutex& Mutex() const { return mutex_; }

private:
    using Entry = std::pair<const zel::Guid, ConverterHandle>;
    using Map = std::map<zel::Guid, ConverterHandle, zel::GuidLess, zel::RecyclingAllocator<Entry>>;

    ConverterFactory factory_;
    mutable zel::RecursiveMutex mutex_;
    Map map_;
};

// The process-wide cache, filled by CreateColorSpaceConverter; created when the library loads.
ConverterCache& ProcessConverterCache();

}  // namespace CSC
