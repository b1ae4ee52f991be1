// Every converter built, by conversion key, for the life of the library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "converters/ConversionRequest.h"
#include "converters/IColorSpaceConverter.h"
#include "zelcore.h"

namespace CSC {

// Builds the converter for a request; empty when no converter kind fits.
using ConverterFactory = std::function<ConverterHandle(const ConversionRequest& request)>;

// A key already in the cache is found without a lock, so lookups never wait on each other or on a
// construction. A missing key is built under one recursive lock and looked up again under it
// first, so a key is never built twice; the lock is never held while a converter converts.
// Entries are only ever added.
class ConverterCache {
public:
    // The lock site every construction reports when its wait runs out.
    static constexpr const char* kLockSite = "CSC::`anonymous-namespace'::RetrieveConverterFromCache";
    static constexpr std::uint32_t kLockTimeoutMilliseconds = 60000;

    explicit ConverterCache(ConverterFactory factory);
    ~ConverterCache();
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;

    // The cached converter for key, else the factory's for request, which is kept when there is
    // one. An empty answer is not remembered: the next request asks the factory again.
    // Exceptions from the factory pass through with the lock released and the cache unchanged.
    ConverterHandle Retrieve(const ConversionRequest& request, const zel::Guid& key);
    // The same without a copy of the handle: the cache's own, which stays valid as long as the
    // cache (entries are never removed), or null. Calls from many threads with one key touch no
    // shared counter this way.
    const ConverterHandle* RetrieveCached(const ConversionRequest& request, const zel::Guid& key);

    std::size_t Size() const;
    // The entry for key, or empty.
    ConverterHandle Find(const zel::Guid& key) const;
    // The cache's own handle for key, or null; valid as long as the cache.
    const ConverterHandle* FindCached(const zel::Guid& key) const;
    zel::RecursiveMutex& Mutex() const { return mutex_; }

private:
    struct Entry {
        zel::Guid key;
        ConverterHandle converter;
    };
    class Index;

    const Entry* Lookup(const zel::Guid& key) const;
    // Adds entry to the published index, or publishes a larger one; under the lock.
    void Publish(std::unique_ptr<Entry> entry);

    ConverterFactory factory_;
    mutable zel::RecursiveMutex mutex_;
    std::vector<std::unique_ptr<Entry>> entries_;
    // Every index published: the last is current, older ones may still be read by a lookup that
    // loaded them before the switch, so they live as long as the cache (their sizes halve, so
    // together they take no more room than the current one).
    std::vector<std::unique_ptr<Index>> indexes_;
    std::atomic<const Index*> current_{nullptr};
};

// The process-wide cache, filled by CreateColorSpaceConverter; created when the library loads.
ConverterCache& ProcessConverterCache();
// The process-wide cache of CSC::ConvertAnyToAny's converters built with options, filled by
// CreateConverterWithOptions.
ConverterCache& OptionsConverterCache();

}  // namespace CSC
