// SPDX-License-Identifier: BSD-3-Clause
#include "queries/ProfileMatchCache.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "krow.h"

namespace CSC {
namespace {

using Block = std::shared_ptr<const zel::RecycledMemory>;

// One question: two profile blocks, their linear flags, the intent. The blocks are held, so an
// address seen again is the same bytes (a freed block's address could be reused otherwise).
struct Pair {
    Block first, second;
    std::uint8_t firstLinear = 0, secondLinear = 0;
    std::uint32_t intent = 0;
    bool answer = false;

    // Compares addresses only, so equal bytes in two separate blocks fail here and are left to
    // SameBytes.
    bool SameBlocks(const Pair& o) const {
        return first == o.first && second == o.second && firstLinear == o.firstLinear &&
               secondLinear == o.secondLinear && intent == o.intent;
    }
    bool SameBytes(const Pair& o) const {
        return firstLinear == o.firstLinear && secondLinear == o.secondLinear && intent == o.intent &&
               Equal(first, o.first) && Equal(second, o.second);
    }
    static bool Equal(const Block& a, const Block& b) {
        if (a == b) return true;
        // A null block counts as size 0 and equals an empty one; the size test also keeps data()
        // from being called on null.
        const std::size_t size = a ? a->size() : 0;
        return size == (b ? b->size() : 0) && (size == 0 || std::memcmp(a->data(), b->data(), size) == 0);
    }
    std::size_t Bytes() const { return (first ? first->size() : 0) + (second ? second->size() : 0); }
    std::uint64_t Hash() const {
        zel::Murmur3MixerState state;
        const std::uint8_t flags[2] = {firstLinear, secondLinear};
        for (const Block* block : {&first, &second}) {
            // The size goes in ahead of the bytes so that the border between the blocks counts:
            // "ab" with "c" hashes different input from "a" with "bc". A null block adds just a
            // zero size, in line with Equal.
            const std::uint64_t size = *block ? (*block)->size() : 0;
            zel::UpdateHashState(state, &size, sizeof size);
            if (size) zel::UpdateHashState(state, (*block)->data(), size);
        }
        zel::UpdateHashState(state, flags, sizeof flags);
        zel::UpdateHashState(state, &intent, sizeof intent);
        zel::Guid guid;
        zel::GetHashResult(state, guid);
        std::uint64_t hash;
        // Keeps only the leading 8 bytes of the digest. A collision costs time but gives no wrong
        // answer, since Find confirms the bytes.
        std::memcpy(&hash, guid.bytes.data(), sizeof hash);
        return hash;
    }
};

// The answers of the process, oldest first out when full.
class Answers {
public:
    bool Find(const Pair& asked, std::uint64_t hash, bool& answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto range = byHash_.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.SameBytes(asked)) {
                answer = it->second.answer;
                return true;
            }
        return false;
    }
    void Keep(const Pair& answered, std::uint64_t hash) {
        std::lock_guard<std::mutex> lock(mutex_);
        // order_ holds one hash per entry of byHash_, so both must grow and shrink together. With
        // 1024 entries held, one leaves before the next is added.
        if (order_.size() >= kProfileMatchCacheEntries) {
            const auto oldest = byHash_.find(order_.front());
            // Erases through the iterator, because erasing by key would drop every pair sharing
            // the hash and put the table out of step with order_.
            if (oldest != byHash_.end()) byHash_.erase(oldest);
            order_.pop_front();
        }
        byHash_.emplace(hash, answered);
        order_.push_back(hash);
    }

private:
    std::mutex mutex_;
    std::unordered_multimap<std::uint64_t, Pair> byHash_;
    std::deque<std::uint64_t> order_;
};

Answers& ProcessAnswers() {
    static Answers* answers = new Answers;  // never destroyed: usable during exit
    return *answers;
}

KROW::ProfileHandle ProfileOf(const zel::ColorSpace& colorSpace) {
    KROW::ProfileHandle profile = KROW::GetKROProfileFromColorSpace(colorSpace);
    if (colorSpace.isLinear) profile = KROW::GetLinearRGBProfile(profile);
    return profile;
}

}  // namespace

bool ProfilesMatchCached(const zel::ColorSpace& first, const zel::ColorSpace& second, std::uint32_t intent) {
    Pair asked{first.iccProfile, second.iccProfile, first.isLinear, second.isLinear, intent, false};

    constexpr int kRemembered = 4;
    // Per thread, so this first look needs no lock. The slots own their blocks, keeping them alive
    // until overwritten or the thread ends.
    thread_local Pair remembered[kRemembered];
    thread_local int next = 0;
    // A null first block marks an unused slot, so a question whose own first block is null is
    // never answered here and goes on to the table.
    for (const Pair& pair : remembered)
        if (pair.first && pair.SameBlocks(asked)) return pair.answer;

    // A pair over the limit skips hash, table and slots alike: two profiles of 600000 bytes make
    // 1200000, above 1048576, and are sampled on each call.
    const bool keep = asked.Bytes() <= kProfileMatchCacheEntryBytes;
    const std::uint64_t hash = keep ? asked.Hash() : 0;
    if (!keep || !ProcessAnswers().Find(asked, hash, asked.answer)) {
        // Runs with the table's mutex released, so slow sampling does not hold up other threads;
        // two that miss together may both compute the answer.
        asked.answer = KROW::KROProfilesMatch(ProfileOf(first), ProfileOf(second), intent);
        if (keep) ProcessAnswers().Keep(asked, hash);
    }
    if (keep) {
        // Table hits are stored too, under this call's block addresses, so the next question with
        // the same blocks ends at the pointer comparison. Slots are refilled in turn: 0, 1, 2, 3,
        // then 0.
        remembered[next] = asked;
        next = (next + 1) % kRemembered;
    }
    return asked.answer;
}

}  // namespace CSC
