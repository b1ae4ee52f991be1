#include "conversion/ConversionKey.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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

}  // namespace CSC
