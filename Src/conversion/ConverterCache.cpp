// SPDX-License-Identifier: BSD-3-Clause
#include "conversion/ConverterCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace CSC {

// Open addressing over slots that readers load without a lock: a slot goes from empty to an
// entry, and from an entry to the mark of a removed one, which a later entry may take. A reader
// follows the probe sequence until it meets the entry or an empty slot; the table is rebuilt
// before more than half its slots are used, so every probe sequence ends. Entries whose keys
// collide lie further along the same sequence.
class ConverterCache::Index {
public:
    explicit Index(std::size_t capacity) : mask_(capacity - 1), slots_(new std::atomic<const Entry*>[capacity]) {
        for (std::size_t i = 0; i < capacity; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
    }

    std::size_t Capacity() const { return mask_ + 1; }

    const Entry* Find(const zel::Guid& key, const ConversionRequestRef* request) const {
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
            const Entry* entry = slots_[i].load(std::memory_order_acquire);
            if (!entry) return nullptr;
            if (entry != Removed() && entry->key == key && (!request || IsSameConversion(entry->request, *request)))
                return entry;
        }
    }

    // Only under the cache lock; the entry is complete before a reader can see it. True when it
    // took a slot no entry had used.
    bool Insert(const Entry* entry) {
        for (std::size_t i = Hash(entry->key) & mask_;; i = (i + 1) & mask_) {
            const Entry* held = slots_[i].load(std::memory_order_relaxed);
            if (!held || held == Removed()) {
                slots_[i].store(entry, std::memory_order_release);
                return !held;
            }
        }
    }

    void Remove(const Entry* entry) {
        for (std::size_t i = Hash(entry->key) & mask_;; i = (i + 1) & mask_) {
            const Entry* held = slots_[i].load(std::memory_order_relaxed);
            if (!held) return;
            if (held == entry) {
                slots_[i].store(Removed(), std::memory_order_release);
                return;
            }
        }
    }

private:
    static const Entry* Removed() {
        static const Entry removed{};
        return &removed;
    }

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

constexpr std::size_t kFirstIndexCapacity = 64;

// Room for live entries and as many again before the next rebuild.
std::size_t IndexCapacityFor(std::size_t live) {
    std::size_t capacity = kFirstIndexCapacity;
    while (capacity < 4 * live) capacity *= 2;
    return capacity;
}

}  // namespace

ConverterCache::ConverterCache(ConverterFactory factory, std::size_t capacity)
    : factory_(std::move(factory)),
      capacity_(std::max<std::size_t>(capacity, 1)),
      index_(std::make_unique<Index>(kFirstIndexCapacity)) {
    current_.store(index_.get(), std::memory_order_release);
}

// Nothing reads a cache that is being destroyed.
ConverterCache::~ConverterCache() = default;

const ConverterCache::Entry* ConverterCache::Lookup(const zel::Guid& key, const ConversionRequestRef* request) const {
    const Entry* found = current_.load(std::memory_order_acquire)->Find(key, request);
    if (found) MarkUsed(*found);
    return found;
}

void ConverterCache::MarkUsed(const Entry& entry) const {
    const std::uint64_t now = constructions_.load(std::memory_order_relaxed);
    if (entry.lastUse.load(std::memory_order_relaxed) != now) entry.lastUse.store(now, std::memory_order_relaxed);
}

void ConverterCache::FreeRetired() {
    retired_.erase(
        std::remove_if(retired_.begin(), retired_.end(), [](const Retired& r) { return epochs::SafeToFree(r.epoch); }),
        retired_.end());
}

void ConverterCache::Publish(std::unique_ptr<Index> index) {
    for (const auto& kept : entries_) index->Insert(kept.get());
    usedSlots_ = entries_.size();
    retired_.push_back({nullptr, std::move(index_), 0});
    index_ = std::move(index);
    current_.store(index_.get(), std::memory_order_release);
}

void ConverterCache::Evict(std::size_t keep) {
    while (entries_.size() > keep) {
        // The oldest last use; among equals the entry built first.
        auto victim = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->lastUse.load(std::memory_order_relaxed) < b->lastUse.load(std::memory_order_relaxed);
        });
        index_->Remove(victim->get());
        retired_.push_back({std::move(*victim), nullptr, 0});
        entries_.erase(victim);
    }
}

void ConverterCache::StampRetired(std::size_t first) {
    if (retired_.size() == first) return;
    // Readings that start after this cannot reach what was unlinked before it.
    const std::uint64_t epoch = epochs::Retire();
    for (std::size_t i = first; i < retired_.size(); ++i) retired_[i].epoch = epoch;
}

void ConverterCache::Insert(std::unique_ptr<Entry> entry) {
    // Everything that can throw comes first, so a failure leaves the cache as it was; an entry
    // unlinked is always stamped before a later FreeRetired can look at it.
    const std::size_t keep = std::min(entries_.size(), Capacity() - 1);
    std::unique_ptr<Index> rebuilt;
    if (2 * (usedSlots_ + 1) > index_->Capacity()) rebuilt = std::make_unique<Index>(IndexCapacityFor(keep + 1));
    entries_.reserve(entries_.size() + 1);
    retired_.reserve(retired_.size() + (entries_.size() - keep) + 1);

    const std::size_t first = retired_.size();
    Evict(keep);
    if (rebuilt) Publish(std::move(rebuilt));
    StampRetired(first);

    entry->lastUse.store(constructions_.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    entries_.push_back(std::move(entry));
    if (index_->Insert(entries_.back().get())) ++usedSlots_;
}

const ConverterHandle* ConverterCache::RetrieveCached(const ConversionRequestRef& request, const zel::Guid& key) {
    epochs::Reading reading;
    if (const Entry* found = Lookup(key, &request)) return &found->converter;

    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    // Another thread may have built it while this one waited for the lock.
    if (const Entry* found = Lookup(key, &request)) return &found->converter;
    FreeRetired();
    ConverterHandle created;
    if (factory_) created = factory_(request.Copy());
    if (!created) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->request = request.Copy();
    entry->converter = std::move(created);
    const ConverterHandle* kept = &entry->converter;
    Insert(std::move(entry));
    return kept;
}

ConverterHandle ConverterCache::Retrieve(const ConversionRequestRef& request, const zel::Guid& key) {
    epochs::Reading reading;
    const ConverterHandle* cached = RetrieveCached(request, key);
    return cached ? *cached : ConverterHandle();
}

std::size_t ConverterCache::Size() const {
    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    return entries_.size();
}

std::size_t ConverterCache::Capacity() const { return capacity_.load(std::memory_order_relaxed); }

std::size_t ConverterCache::SetCapacity(std::size_t capacity) {
    capacity = std::max<std::size_t>(capacity, 1);
    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    const std::size_t previous = capacity_.exchange(capacity);
    FreeRetired();
    retired_.reserve(retired_.size() + entries_.size());
    const std::size_t first = retired_.size();
    Evict(capacity);
    StampRetired(first);
    return previous;
}

const ConverterHandle* ConverterCache::FindCached(const zel::Guid& key) const {
    epochs::Reading reading;
    const Entry* found = Lookup(key, nullptr);
    return found ? &found->converter : nullptr;
}

const ConverterHandle* ConverterCache::FindCached(const zel::Guid& key, const ConversionRequestRef& request) const {
    epochs::Reading reading;
    const Entry* found = Lookup(key, &request);
    return found ? &found->converter : nullptr;
}

ConverterHandle ConverterCache::Find(const zel::Guid& key) const {
    epochs::Reading reading;
    const ConverterHandle* cached = FindCached(key);
    return cached ? *cached : ConverterHandle();
}

}  // namespace CSC
