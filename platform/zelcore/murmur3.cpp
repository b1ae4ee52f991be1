// SPDX-License-Identifier: BSD-3-Clause
// MurmurHash3_x64_128 (Austin Appleby, public domain), restructured to accept its input in pieces.
#include "zelcore.h"

#include <algorithm>
#include <cstring>

namespace zel {
namespace {

// Hashes a run of bytes to 128 bits while the input arrives in pieces. UpdateHashState mixes whole
// 16-byte blocks into h1 and h2 and parks the remainder in pending; GetHashResult folds in that
// remainder and the total length and writes the Guid. Blocks are cut at multiples of 16 from the
// start of the run, so splitting the same bytes over different calls gives the same hash.
constexpr std::uint64_t kC1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t kC2 = 0x4cf5ad432745937fULL;

inline std::uint64_t Rotl64(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Assembled byte by byte, so the value depends neither on the host's byte order nor on the
// alignment of p.
inline std::uint64_t LoadLE64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

inline void StoreLE64(std::uint64_t v, std::uint8_t* p) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint64_t FMix64(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

inline void MixBlock(std::uint64_t& h1, std::uint64_t& h2, const std::uint8_t* block) {
    std::uint64_t k1 = LoadLE64(block);
    std::uint64_t k2 = LoadLE64(block + 8);

    k1 *= kC1;
    k1 = Rotl64(k1, 31);
    k1 *= kC2;
    h1 ^= k1;
    h1 = Rotl64(h1, 27);
    // h1 is finished before h2 takes it in below, so the two halves cannot be reordered without
    // changing every hash.
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;

    k2 *= kC2;
    k2 = Rotl64(k2, 33);
    k2 *= kC1;
    h2 ^= k2;
    h2 = Rotl64(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
}

}  // namespace

Murmur3MixerState::Murmur3MixerState(std::uint32_t seed)
    : h1(seed), h2(seed), pending{}, pendingSize(0), totalLength(0) {}

void UpdateHashState(Murmur3MixerState& state, const void* data, std::size_t size) {
    if (size == 0 || !data) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    state.totalLength += size;

    // A partial block must be completed first to keep the block boundaries. With 10 bytes pending
    // and 20 new ones, 6 complete the block and the last 14 are parked again.
    if (state.pendingSize > 0) {
        const std::size_t take = std::min(size, sizeof(state.pending) - state.pendingSize);
        std::memcpy(state.pending + state.pendingSize, bytes, take);
        state.pendingSize += take;
        bytes += take;
        size -= take;
        if (state.pendingSize < sizeof(state.pending)) return;
        MixBlock(state.h1, state.h2, state.pending);
        state.pendingSize = 0;
    }
    for (; size >= 16; bytes += 16, size -= 16) MixBlock(state.h1, state.h2, bytes);
    if (size > 0) {
        std::memcpy(state.pending, bytes, size);
        state.pendingSize = size;
    }
}

// Works on copies, so the state can take more input afterwards and give the hash of the longer run.
void GetHashResult(Murmur3MixerState& state, Guid& result) {
    std::uint64_t h1 = state.h1;
    std::uint64_t h2 = state.h2;
    const std::uint8_t* tail = state.pending;
    const std::size_t rest = state.pendingSize;

    std::uint64_t k1 = 0;
    std::uint64_t k2 = 0;
    // Bytes 8 and up go to k2 and the first eight to k1, highest index first, which matches
    // LoadLE64. With 10 bytes left, k2 takes tail[9] and tail[8].
    for (std::size_t i = rest; i > 8; --i) k2 = (k2 << 8) | tail[i - 1];
    for (std::size_t i = std::min<std::size_t>(rest, 8); i > 0; --i) k1 = (k1 << 8) | tail[i - 1];
    if (rest > 8) {
        k2 *= kC2;
        k2 = Rotl64(k2, 33);
        k2 *= kC1;
        h2 ^= k2;
    }
    if (rest > 0) {
        k1 *= kC1;
        k1 = Rotl64(k1, 31);
        k1 *= kC2;
        h1 ^= k1;
    }

    // A tail of zero bytes leaves h1 and h2 unchanged, so only the length tells such runs apart.
    h1 ^= state.totalLength;
    h2 ^= state.totalLength;
    h1 += h2;
    h2 += h1;
    h1 = FMix64(h1);
    h2 = FMix64(h2);
    h1 += h2;
    h2 += h1;

    StoreLE64(h1, result.bytes.data());
    StoreLE64(h2, result.bytes.data() + 8);
}

}  // namespace zel
