// SPDX-License-Identifier: BSD-3-Clause
#include "zelmediatypes.h"

#include <cstring>

namespace zel {

namespace {
constexpr float kMinimumGraphicsWhite = 1.0f;      // cd/m²
constexpr float kMaximumGraphicsWhite = 10000.0f;  // cd/m², the PQ peak (SMPTE ST 2084)
}  // namespace

bool ColorManagementSettings::IsValid() const {
    // Written so that NaN fails both comparisons.
    return luminance_.value >= kMinimumGraphicsWhite && luminance_.value <= kMaximumGraphicsWhite;
}

Guid ColorManagementSettings::ToGuid() const {
    static const char kTag[] = "ColorManagementSettings";
    float value = luminance_.value;
    if (value == 0.0f) value = 0.0f;  // -0 and +0 are the same setting
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    Murmur3MixerState state;
    UpdateHashState(state, kTag, sizeof(kTag) - 1);
    UpdateHashState(state, &bits, sizeof(bits));
    Guid guid;
    GetHashResult(state, guid);
    return guid;
}

}  // namespace zel
