// SPDX-License-Identifier: BSD-3-Clause
// Two ICC colour spaces with one Guid: an RGB display profile, and the same profile with its red
// and blue colorants swapped whose trailing 16 bytes are chosen so that the streaming Murmur3 of
// ColorSpace::ToGuid reaches the first profile's state there. Both have the same name and length.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/lcms_profiles.h"
#include "zelmediatypes.h"

namespace colliding_profiles {

using lcms_profiles::Bytes;

inline std::uint32_t LoadBE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline void StoreBE32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (24 - 8 * i));
}

// Where a tag's data lies in a serialised profile (offset, size), from its tag table.
inline std::pair<std::uint32_t, std::uint32_t> TagData(const Bytes& profile, std::uint32_t signature) {
    const std::uint32_t count = LoadBE32(&profile[128]);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = &profile[132 + 12 * i];
        if (LoadBE32(entry) == signature) return {LoadBE32(entry + 4), LoadBE32(entry + 8)};
    }
    return {0, 0};
}

// The bytes ColorSpace::ToGuid hashes, in order: each field length-prefixed (64-bit, little
// endian on the machines we build for).
inline Bytes GuidStream(const zel::ColorSpace& c) {
    Bytes stream;
    auto field = [&stream](const void* data, std::uint64_t size) {
        const auto* length = reinterpret_cast<const std::uint8_t*>(&size);
        stream.insert(stream.end(), length, length + 8);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (size) stream.insert(stream.end(), bytes, bytes + size);
    };
    field(&c.kind, sizeof c.kind);
    field(c.identifier.data(), c.identifier.size());
    field(&c.isLinear, sizeof c.isLinear);
    field(c.iccProfile ? c.iccProfile->data() : nullptr, c.iccProfile ? c.iccProfile->size() : 0);
    field(c.ocioConfiguration.data(), c.ocioConfiguration.size());
    field(c.ocioColorSpaceName.data(), c.ocioColorSpaceName.size());
    return stream;
}

struct State {
    std::uint64_t h1, h2;
};
inline State StateAfter(const Bytes& stream, std::size_t length) {
    zel::Murmur3MixerState state;
    zel::UpdateHashState(state, stream.data(), length);  // a multiple of 16: nothing pending
    return {state.h1, state.h2};
}

inline std::uint64_t Rotr(std::uint64_t x, int r) { return (x >> r) | (x << (64 - r)); }
inline std::uint64_t Inverse(std::uint64_t odd) {
    std::uint64_t x = odd;
    for (int i = 0; i < 6; ++i) x *= 2 - odd * x;  // Newton's iteration mod 2^64
    return x;
}

// The 16-byte block that takes MurmurHash3 x64 128's state from `from` to `to`: each step of its
// block mix can be run backwards.
inline void ForgeBlock(State from, State to, std::uint8_t* block) {
    constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
    const std::uint64_t inverse5 = Inverse(5);
    const std::uint64_t m1 = Rotr((to.h1 - 0x52dce729) * inverse5 - from.h2, 27) ^ from.h1;
    const std::uint64_t k1 = Rotr(m1 * Inverse(c2), 31) * Inverse(c1);
    const std::uint64_t m2 = Rotr((to.h2 - 0x38495ab5) * inverse5 - to.h1, 31) ^ from.h2;
    const std::uint64_t k2 = Rotr(m2 * Inverse(c1), 33) * Inverse(c2);
    for (int i = 0; i < 8; ++i) {
        block[i] = std::uint8_t(k1 >> (8 * i));
        block[8 + i] = std::uint8_t(k2 >> (8 * i));
    }
}

struct Pair {
    zel::ColorSpace original;  // red, green and blue as built
    zel::ColorSpace swapped;   // red and blue colorants exchanged
};

// name: the identifier of both colour spaces (as a PNG's iCCP chunk would give it).
inline Pair Build(const std::string& name = "Display") {
    Bytes original = lcms_profiles::Serialise(
        lcms_profiles::RGBProfile(4.3, lcms_profiles::kSRGBPrimaries, cmsBuildGamma(nullptr, 2.2), "Display"));
    // 32 bytes no tag refers to, counted in the header's size: the forged block goes there.
    original.resize(original.size() + 32, 0);
    StoreBE32(original.data(), std::uint32_t(original.size()));

    Bytes swapped = original;
    const auto red = TagData(original, cmsSigRedColorantTag);
    const auto blue = TagData(original, cmsSigBlueColorantTag);
    std::memcpy(&swapped[red.first], &original[blue.first], red.second);
    std::memcpy(&swapped[blue.first], &original[red.first], blue.second);

    Pair pair{zel::ColorSpace::ICC(original.data(), original.size(), name),
              zel::ColorSpace::ICC(swapped.data(), swapped.size(), name)};
    const Bytes stream = GuidStream(pair.original);
    const std::size_t profileStart = stream.size() - 8 - 8 - original.size();
    const std::size_t block = (stream.size() - 16 - 16) / 16 * 16;  // the last whole block in the padding
    const std::size_t inProfile = block - profileStart;

    std::vector<std::uint8_t> forged(16);
    ForgeBlock(StateAfter(GuidStream(pair.swapped), block), StateAfter(stream, block + 16), forged.data());
    std::memcpy(&swapped[inProfile], forged.data(), forged.size());
    pair.swapped = zel::ColorSpace::ICC(swapped.data(), swapped.size(), name);
    return pair;
}

}  // namespace colliding_profiles
