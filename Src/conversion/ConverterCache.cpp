#include "conversion/ConverterCache.h"

#include <cstring>
#include <utility>

namespace CSC {

// Open addressing over slots that are written once (null, then an entry for good), so a reader
// needs no lock: it follows the probe sequence until it meets the key or an empty slot. The table
// is never more than half full, so every probe sequence ends.
class ConverterCache::Index {
public:
    explicit Index(std::size_t capacity) : mask_(capacity - 1), slots_(new std::atomic<const Entry*>[capacity]) {
        for (std::size_t i = 0; i < capacity; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
    }

    std::size_t Capacity() const { return mask_ + 1; }

    const Entry* Find(const zel::Guid& key) const {
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
            const Entry* entry = slots_[i].load(std::memory_order_acquire);
            if (!entry || entry->key == key) return entry;
        }
    }

    // Only under the cache lock; the entry is complete before a reader can see it.
    void Insert(const Entry* entry) {
        std::size_t i = Hash(entry->key) & mask_;
        while (slots_[i].load(std::memory_order_relaxed)) i = (i + 1) & mask_;
        slots_[i].store(entry, std::memory_order_release);
    }

private:
    // Keys are Murmur3 results; folding both halves also spreads keys that differ in one byte.
    static std::size_t Hash(const zel::Guid& key) {
        std::uint64_t low, high;
        std::memcpy(&low, key.bytes.data(), 8);
        std::memcpy(&high, key.bytes.data() + 8, 8);
        const std::uint64_t mixed = (low ^ (high * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(mixed ^ (mixed >> 31));
    }

    const std::size_t mask_;
    const std::unique_ptr<std::atomic<const Entry*>[]> slots_;
};

namespace {
constexpr std::size_t kFirstCapacity = 64;
}

ConverterCache::ConverterCache(ConverterFactory factory) : factory_(std::move(factory)) {
    indexes_.push_back(std::make_unique<Index>(kFirstCapacity));
    current_.store(indexes_.back().get(), std::memory_order_release);
}

ConverterCache::~ConverterCache() = default;

const ConverterCache::Entry* ConverterCache::Lookup(const zel::Guid& key) const {
    return current_.load(std::memory_order_acquire)->Find(key);
}

void ConverterCache::Publish(std::unique_ptr<Entry> entry) {
    // Everything that can throw comes before the first change, so a failure leaves the cache as
    // it was.
    const Index* current = indexes_.back().get();
    std::unique_ptr<Index> larger;
    if (2 * (entries_.size() + 1) > current->Capacity()) {
        larger = std::make_unique<Index>(2 * current->Capacity());
        for (const auto& kept : entries_) larger->Insert(kept.get());
        larger->Insert(entry.get());
        indexes_.reserve(indexes_.size() + 1);
    }
    entries_.reserve(entries_.size() + 1);

    entries_.push_back(std::move(entry));
    if (larger) {
        indexes_.push_back(std::move(larger));
        current_.store(indexes_.back().get(), std::memory_order_release);
    } else {
        indexes_.back()->Insert(entries_.back().get());
    }
}

const ConverterHandle* ConverterCache::RetrieveCached(const ConversionRequest& request, const zel::Guid& key) {
    if (const Entry* found = Lookup(key)) return &found->converter;

    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    // Another thread may have built it while this one waited for the lock.
    if (const Entry* found = Lookup(key)) return &found->converter;
    ConverterHandle created;
    if (factory_) created = factory_(request);
    if (!created) return nullptr;
    auto entry = std::make_unique<Entry>(Entry{key, std::move(created)});
    const ConverterHandle* kept = &entry->converter;
    Publish(std::move(entry));
    return kept;
}

ConverterHandle ConverterCache::Retrieve(const ConversionRequest& request, const zel::Guid& key) {
    const ConverterHandle* cached = RetrieveCached(request, key);
    return cached ? *cached : ConverterHandle();
}

std::size_t ConverterCache::Size() const {
    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    return entries_.size();
}

const ConverterHandle* ConverterCache::FindCached(const zel::Guid& key) const {
    const Entry* found = Lookup(key);
    return found ? &found->converter : nullptr;
}

ConverterHandle ConverterCache::Find(const zel::Guid& key) const {
    const ConverterHandle* cached = FindCached(key);
    return cached ? *cached : ConverterHandle();
}

}  // namespace CSC
