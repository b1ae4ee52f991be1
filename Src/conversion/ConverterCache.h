// SPDX-License-Identifier: BSD-3-Clause
// The converters built, by conversion key, at most a capacity of them, the least recently used
// giving way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CSC/ConvertFrame.h"
#include "conversion/ReadingEpochs.h"
#include "converters/ConversionRequest.h"
#include "converters/IColorSpaceConverter.h"
#include "zelcore.h"

namespace CSC {

// Builds the converter for a request; empty when no converter kind fits.
using ConverterFactory = std::function<ConverterHandle(const ConversionRequest& request)>;

// A key already in the cache is found without a lock, so lookups never wait on each other or on a
// construction. A missing key is built under one recursive lock and looked up again under it
// first, so a conversion is never built twice; the lock is never held while a converter converts.
//
// Keys are hashes, so a hit is confirmed against what the entry was built for, byte for byte
// (IsSameConversion): two requests whose keys collide get converters of their own.
//
// When a new entry would take the cache beyond its capacity, the entry whose last use is the
// oldest goes (uses are told apart by the constructions between them). A converter that goes
// while a thread still runs it is destroyed only once that thread's reading ends.
class ConverterCache {
public:
    // The lock site every construction reports when its wait runs out.
    static constexpr const char* kLockSite = "CSC::`anonymous-namespace'::RetrieveConverterFromCache";
    static constexpr std::uint32_t kLockTimeoutMilliseconds = 60000;
    explicit ConverterCache(ConverterFactory factory, std::size_t capacity = kDefaultConverterCacheCapacity);
    ~ConverterCache();
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;

    // The cached converter for the request, else the factory's for it, which is kept when there
    // is one. An empty answer is not remembered: the next request asks the factory again.
    // Exceptions from the factory pass through with the lock released and the cache unchanged.
    ConverterHandle Retrieve(const ConversionRequestRef& request, const zel::Guid& key);
    // The same without a copy of the handle: the cache's own, or null. It stays valid while an
    // epochs::Reading of the calling thread that began before the call lives (an entry that is
    // evicted meanwhile is destroyed after it), so calls from many threads with one key touch no
    // shared counter.
    const ConverterHandle* RetrieveCached(const ConversionRequestRef& request, const zel::Guid& key);

    // Entries in the cache (evicted converters still in use are not counted).
    std::size_t Size() const;
    std::size_t Capacity() const;
    // At least 1; evicts down to the new capacity at once. Returns the previous one.
    std::size_t SetCapacity(std::size_t capacity);

    // The first entry for key, or empty.
    ConverterHandle Find(const zel::Guid& key) const;
    // The cache's own handle of the first entry for key, or of the entry built for request, or
    // null; valid as RetrieveCached's is.
    const ConverterHandle* FindCached(const zel::Guid& key) const;
    const ConverterHandle* FindCached(const zel::Guid& key, const ConversionRequestRef& request) const;
    zel::RecursiveMutex& Mutex() const { return mutex_; }

private:
    struct Entry {
        zel::Guid key;
        ConversionRequest request;
        ConverterHandle converter;
        // The construction count when it was last found: writes only when it changed, so a hot
        // entry's line is not written on every call.
        mutable std::atomic<std::uint64_t> lastUse{0};
    };
    class Index;
    // Unlinked from the index, freed once no reading can hold it.
    struct Retired {
        std::unique_ptr<Entry> entry;
        std::unique_ptr<Index> index;
        std::uint64_t epoch;
    };

    const Entry* Lookup(const zel::Guid& key, const ConversionRequestRef* request) const;
    void MarkUsed(const Entry& entry) const;
    // The rest under the lock. Adds entry, evicting to make room and publishing a new index
    // before the current one is half used.
    void Insert(std::unique_ptr<Entry> entry);
    // Unlinks the least recently used entries until keep are left.
    void Evict(std::size_t keep);
    // Fills index with the live entries and publishes it; the previous one is retired.
    void Publish(std::unique_ptr<Index> index);
    // Gives what was retired from first on the epoch after its unlinking.
    void StampRetired(std::size_t first);
    void FreeRetired();

    ConverterFactory factory_;
    mutable zel::RecursiveMutex mutex_;
    std::atomic<std::size_t> capacity_;
    std::atomic<std::uint64_t> constructions_{0};
    std::vector<std::unique_ptr<Entry>> entries_;  // live, in insertion order
    std::unique_ptr<Index> index_;                 // the published one
    std::size_t usedSlots_ = 0;                    // of index_: entries and the places of removed ones
    std::atomic<const Index*> current_{nullptr};
    std::vector<Retired> retired_;
};

// The process-wide cache, filled by CreateColorSpaceConverter; created when the library loads.
ConverterCache& ProcessConverterCache();
// The process-wide cache of CSC::ConvertAnyToAny's converters built with options, filled by
// CreateConverterWithOptions.
ConverterCache& OptionsConverterCache();

}  // namespace CSC
