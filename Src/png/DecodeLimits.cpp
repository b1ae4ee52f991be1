/*
 * Keeps one pixel limit shared by all decodes; relaxed order is enough, since no other data is
 * published through it.
 */
#include <atomic>

#include "VF/PNG.h"

namespace VF {

namespace {
std::atomic<std::uint64_t> maxDecodedPixels{kDefaultMaxDecodedPNGPixels};
}  // namespace

std::uint64_t GetMaxDecodedPNGPixels() { return maxDecodedPixels.load(std::memory_order_relaxed); }

std::uint64_t SetMaxDecodedPNGPixels(std::uint64_t pixels) {
    return maxDecodedPixels.exchange(pixels, std::memory_order_relaxed);
}

}  // namespace VF
