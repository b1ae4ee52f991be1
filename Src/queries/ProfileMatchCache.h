// SPDX-License-Identifier: BSD-3-Clause
// Whether the engine profiles of two ICC colour spaces match, answered once per pair of profile
// byte runs: sampling a pair builds engine transforms (about 0.4 ms), and the front end asks on
// every call.
#pragma once

#include <cstdint>

#include "zelmediatypes.h"

namespace CSC {

// KROW::KROProfilesMatch of the two colour spaces' profiles (the linear-light form of a colour
// space marked linear) under the intent. The answer is kept, keyed by the profile bytes themselves
// and confirmed byte for byte, so two profiles with one name and different bytes get answers of
// their own. Colour spaces whose profile blocks were seen by the same thread just before cost a
// comparison of two pointers; others a hash of their bytes and a look into a process-wide table
// of at most kProfileMatchCacheEntries pairs.
bool ProfilesMatchCached(const zel::ColorSpace& first, const zel::ColorSpace& second, std::uint32_t intent);

constexpr std::size_t kProfileMatchCacheEntries = 1024;
// Pairs whose profiles together are larger than this are sampled every time rather than held.
constexpr std::size_t kProfileMatchCacheEntryBytes = std::size_t(1) << 20;

}  // namespace CSC
