// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "framelibrary.h"

#if defined(__SANITIZE_ADDRESS__)
#define VF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VF_ASAN 1
#endif
#endif

#if defined(VF_ASAN)
#include <sanitizer/asan_interface.h>
// A kept block stays poisoned, so a frame's memory used after the frame went is still caught.
#define VF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VF_POISON(p, n) ((void)(p), (void)(n))
#define VF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace VF {

namespace {

constexpr std::size_t kBlockAlignment = 64;
// Enough for the frames of one 8K conversion (an 8-bit copy, its float working frame, the result).
constexpr std::uint64_t kDefaultLimitBytes = std::uint64_t(1) << 30;

struct KeptBlock {
    std::uint8_t* block;
    std::uint64_t size;
};

// What is kept and what is in use together never exceed the most that was in use at once, so a run
// of frames of ever new sizes (a batch of images) does not pile up blocks no frame will fit, while
// frames of one size keep finding theirs.
class Pool {
public:
    // A kept block of the size, or nullptr: the caller then allocates one and counts it as in use,
    // and the oldest kept blocks it would push past the most ever in use are returned in evicted.
    std::uint8_t* Take(std::uint64_t size, std::vector<KeptBlock>& evicted) {
        std::lock_guard<std::mutex> lock(mutex_);
        inUseBytes_ += size;
        mostInUseBytes_ = std::max(mostInUseBytes_, inUseBytes_);
        // The most recently kept block of the size: its pages are the likeliest to be cached.
        for (auto kept = blocks_.rbegin(); kept != blocks_.rend(); ++kept) {
            if (kept->size != size) continue;
            std::uint8_t* block = kept->block;
            keptBytes_ -= size;
            blocks_.erase(std::next(kept).base());
            VF_UNPOISON(block, size);
            return block;
        }
        try {
            evicted = TrimTo(mostInUseBytes_ - inUseBytes_);
        } catch (...) {  // no room for the list: the blocks stay kept
        }
        return nullptr;
    }

    // A block that a frame held is given back (kept or freed), or one of Take that could not be
    // allocated after all.
    void NoLongerInUse(std::uint64_t size) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        inUseBytes_ -= size;
    }

    // Keeps the block unless it alone exceeds the limit; the oldest blocks make room for it.
    // Returns the blocks to free, to be freed outside the lock.
    std::vector<KeptBlock> Keep(std::uint8_t* block, std::uint64_t size) {
        std::vector<KeptBlock> evicted{{block, size}};
        std::lock_guard<std::mutex> lock(mutex_);
        if (size > limit_) return evicted;
        blocks_.push_back({block, size});  // may throw: then the block is freed as it is
        keptBytes_ += size;
        try {
            evicted = TrimTo(limit_);
        } catch (...) {
            blocks_.pop_back();
            keptBytes_ -= size;
            throw;
        }
        VF_POISON(block, size);
        return evicted;
    }

    std::uint64_t SetLimit(std::uint64_t limit, std::vector<KeptBlock>& evicted) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint64_t previous = limit_;
        limit_ = limit;
        evicted = TrimTo(limit_);
        return previous;
    }

    std::vector<KeptBlock> TakeAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        return TrimTo(0);
    }

    std::uint64_t Limit() {
        std::lock_guard<std::mutex> lock(mutex_);
        return limit_;
    }

    std::uint64_t KeptBytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return keptBytes_;
    }

private:
    // Removes the oldest blocks until at most bytes are kept; returns them.
    std::vector<KeptBlock> TrimTo(std::uint64_t bytes) {
        std::size_t oldest = 0;
        std::uint64_t kept = keptBytes_;
        while (kept > bytes) kept -= blocks_[oldest++].size;
        std::vector<KeptBlock> evicted(blocks_.begin(), blocks_.begin() + std::ptrdiff_t(oldest));
        blocks_.erase(blocks_.begin(), blocks_.begin() + std::ptrdiff_t(oldest));
        keptBytes_ = kept;
        return evicted;
    }

    std::mutex mutex_;
    std::vector<KeptBlock> blocks_;  // oldest first
    std::uint64_t keptBytes_ = 0;
    std::uint64_t inUseBytes_ = 0;      // blocks of the pool's sizes that frames hold now
    std::uint64_t mostInUseBytes_ = 0;  // ... and the most they ever held at once
    std::uint64_t limit_ = kDefaultLimitBytes;
};

// Never destroyed: frames released by late static destructors still find it.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

void Free(const std::vector<KeptBlock>& blocks) {
    for (const KeptBlock& kept : blocks) {
        VF_UNPOISON(kept.block, kept.size);
        std::free(kept.block);
    }
}

std::uint8_t* AllocateAligned(std::uint64_t size) {
    void* block = nullptr;
    if (posix_memalign(&block, kBlockAlignment, static_cast<std::size_t>(size)) != 0) return nullptr;
    return static_cast<std::uint8_t*>(block);
}

}  // namespace

namespace pixelblocks {

std::uint8_t* Acquire(std::uint64_t size) {
    if (size < kPooledFrameBytes) return AllocateAligned(size);
    std::vector<KeptBlock> evicted;
    if (std::uint8_t* kept = ThePool().Take(size, evicted)) return kept;
    Free(evicted);
    if (std::uint8_t* block = AllocateAligned(size)) return block;
    // Memory kept for other sizes is what stands in the way.
    ReleasePooledFrameMemory();
    if (std::uint8_t* block = AllocateAligned(size)) return block;
    ThePool().NoLongerInUse(size);
    return nullptr;
}

void Release(std::uint8_t* block, std::uint64_t size) noexcept {
    if (!block) return;
    if (size < kPooledFrameBytes) {
        std::free(block);
        return;
    }
    ThePool().NoLongerInUse(size);
    try {
        Free(ThePool().Keep(block, size));
    } catch (...) {  // no room for the list of evicted blocks
        std::free(block);
    }
}

}  // namespace pixelblocks

std::uint64_t SetFrameMemoryPoolLimit(std::uint64_t bytes) {
    std::vector<KeptBlock> evicted;
    const std::uint64_t previous = ThePool().SetLimit(bytes, evicted);
    Free(evicted);
    return previous;
}

std::uint64_t GetFrameMemoryPoolLimit() { return ThePool().Limit(); }

std::uint64_t GetPooledFrameMemoryBytes() { return ThePool().KeptBytes(); }

void ReleasePooledFrameMemory() {
    try {
        Free(ThePool().TakeAll());
    } catch (...) {  // no room for the list: the blocks stay kept
    }
}

}  // namespace VF
