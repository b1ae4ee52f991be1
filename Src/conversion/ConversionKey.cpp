// SPDX-License-Identifier: BSD-3-Clause
#include "conversion/ConversionKey.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace CSC {
namespace {

constexpr char kKeyPrefix[] = "ZELColorSpaceConverter";
constexpr std::size_t kPrefixLength = sizeof kKeyPrefix - 1;
constexpr std::size_t kKeyInputLength = kPrefixLength + 16 + 16 + 8 + 8 + 1 + 16;
static_assert(kKeyInputLength == 87, "the key hashes 87 bytes");

std::uint8_t* PutGuid(std::uint8_t* out, const zel::Guid& guid) {
    const auto bytes = guid.GuidToBytes();
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// Byte by byte, so the key does not depend on the host's byte order or struct layout.
std::uint8_t* PutLE32(std::uint8_t* out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) *out++ = static_cast<std::uint8_t>(word >> (8 * i));
    return out;
}

}  // namespace

// The seven runs are laid out in one buffer and hashed with one update: the mixer gives the same
// result for a sequence however it is split, and one pass avoids its per-call buffering.
zel::Guid DeriveConversionKey(const zel::Guid& sourceColorSpace, const zel::Guid& destinationColorSpace,
                              zel::PixelFormat sourceFormat, zel::PixelFormat destinationFormat, bool scenePreferred,
                              const zel::Guid& settings) {
    std::uint8_t input[kKeyInputLength];
    std::memcpy(input, kKeyPrefix, kPrefixLength);
    std::uint8_t* out = input + kPrefixLength;
    out = PutGuid(out, sourceColorSpace);
    out = PutGuid(out, destinationColorSpace);
    out = PutLE32(out, sourceFormat.code);
    out = PutLE32(out, sourceFormat.properties);
    out = PutLE32(out, destinationFormat.code);
    out = PutLE32(out, destinationFormat.properties);
    *out++ = scenePreferred ? 1 : 0;
    PutGuid(out, settings);

    zel::Murmur3MixerState state;
    zel::UpdateHashState(state, input, sizeof input);
    zel::Guid key;
    zel::GetHashResult(state, key);
    return key;
}

zel::Guid DeriveConversionKey(const zel::Guid& conversionKey, const ConversionOptions& options) {
    static constexpr char kOptionsPrefix[] = "CSCConversionOptions";
    const bool toneMapped = options.toneMapping != ToneMapping::kNone;
    std::uint8_t fixed[sizeof kOptionsPrefix - 1 + 16 + 4 + 4 + 4];
    std::uint8_t* out = fixed;
    std::memcpy(out, kOptionsPrefix, sizeof kOptionsPrefix - 1);
    out = PutGuid(out + sizeof kOptionsPrefix - 1, conversionKey);
    std::uint32_t peakBits = 0;
    if (toneMapped) {
        const float peak = EffectiveSourcePeak(options);
        std::memcpy(&peakBits, &peak, sizeof peakBits);
    }
    out = PutLE32(out, static_cast<std::uint32_t>(options.toneMapping));
    out = PutLE32(out, peakBits);
    PutLE32(out, toneMapped ? static_cast<std::uint32_t>(options.gamutMapping) : 0u);

    zel::Murmur3MixerState state;
    zel::UpdateHashState(state, fixed, sizeof fixed);
    // Each name with its length first, so that no two pairs of names hash the same bytes.
    for (const std::string* name : {&options.ocioDisplay, &options.ocioView}) {
        std::uint8_t length[4];
        PutLE32(length, static_cast<std::uint32_t>(name->size()));
        zel::UpdateHashState(state, length, sizeof length);
        zel::UpdateHashState(state, name->data(), name->size());
    }
    zel::Guid key;
    zel::GetHashResult(state, key);
    return key;
}

}  // namespace CSC
