#include "conversion/ConversionKey.h"

#include <cstdint>

namespace CSC {
namespace {

constexpr char kKeyPrefix[] = "ZELColorSpaceConverter";

void HashGuid(zel::Murmur3MixerState& state, const zel::Guid& guid) {
    const auto bytes = guid.GuidToBytes();
    zel::UpdateHashState(state, bytes.data(), bytes.size());
}

// Written byte by byte so the key does not depend on the host's byte order or struct layout.
void HashPixelFormat(zel::Murmur3MixerState& state, zel::PixelFormat format) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(format.code >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(format.properties >> (8 * i));
    }
    zel::UpdateHashState(state, bytes, sizeof bytes);
}

}  // namespace

zel::Guid DeriveConversionKey(const zel::Guid& sourceColorSpace, const zel::Guid& destinationColorSpace,
                              zel::PixelFormat sourceFormat, zel::PixelFormat destinationFormat, bool scenePreferred,
                              const zel::Guid& settings) {
    zel::Murmur3MixerState state;
    zel::UpdateHashState(state, kKeyPrefix, sizeof kKeyPrefix - 1);
    HashGuid(state, sourceColorSpace);
    HashGuid(state, destinationColorSpace);
    HashPixelFormat(state, sourceFormat);
    HashPixelFormat(state, destinationFormat);
    const std::uint8_t scene = scenePreferred ? 1 : 0;
    zel::UpdateHashState(state, &scene, 1);
    HashGuid(state, settings);

    zel::Guid key;
    zel::GetHashResult(state, key);
    return key;
}

}  // namespace CSC
