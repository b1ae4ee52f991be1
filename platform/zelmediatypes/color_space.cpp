// SPDX-License-Identifier: BSD-3-Clause
#include "zelmediatypes.h"

#include <cstring>
#include <map>
#include <mutex>

namespace zel {

namespace {

void HashBytes(Murmur3MixerState& state, const void* data, std::size_t size) {
    // Each field is length-prefixed so that ("ab", "c") and ("a", "bc") hash differently.
    const std::uint64_t length = size;
    UpdateHashState(state, &length, sizeof(length));
    // An empty field adds only its eight-byte length of zero, and data is not passed on, so it may
    // be null when size is 0.
    if (size > 0) UpdateHashState(state, data, size);
}

void HashText(Murmur3MixerState& state, const std::string& text) { HashBytes(state, text.data(), text.size()); }

// The mutex guards entries; both cache functions hold it for their whole access to the map.
struct ColorSpaceCache {
    std::mutex mutex;
    std::map<Guid, ColorSpace, GuidLess> entries;
};

ColorSpaceCache& Cache() {
    static ColorSpaceCache* cache = new ColorSpaceCache();  // never destroyed: usable during exit
    return *cache;
}

}  // namespace

// The fields hashed here are the ones SameAs compares, so a field added to one must be added to
// the other, or equal color spaces could get different GUIDs. The order of the calls is part of
// the result: swapping two of them changes the GUIDs.
Guid ColorSpace::ToGuid() const {
    Murmur3MixerState state;
    HashBytes(state, &kind, sizeof(kind));
    HashText(state, identifier);
    HashBytes(state, &isLinear, sizeof(isLinear));
    if (iccProfile) {
        HashBytes(state, iccProfile->data(), iccProfile->size());
    } else {
        HashBytes(state, nullptr, 0);
    }
    HashText(state, ocioConfiguration);
    HashText(state, ocioColorSpaceName);
    Guid guid;
    GetHashResult(state, guid);
    return guid;
}

bool ColorSpace::SameAs(const ColorSpace& other) const {
    if (kind != other.kind || isLinear != other.isLinear || identifier != other.identifier ||
        ocioConfiguration != other.ocioConfiguration || ocioColorSpaceName != other.ocioColorSpaceName)
        return false;
    // Equal pointers mean one shared profile or none on either side, which settles the answer
    // without comparing bytes.
    if (iccProfile == other.iccProfile) return true;
    // No profile and an empty one hash alike, so they are alike here too.
    const std::size_t size = iccProfile ? iccProfile->size() : 0;
    const std::size_t otherSize = other.iccProfile ? other.iccProfile->size() : 0;
    // The size == 0 test must come before memcmp: with no profile on one side and an empty one on
    // the other, both sizes are 0 and one pointer is null.
    return size == otherSize && (size == 0 || std::memcmp(iccProfile->data(), other.iccProfile->data(), size) == 0);
}

ColorSpace ColorSpace::Model(const std::string& identifier) {
    ColorSpace colorSpace;
    colorSpace.kind = kColorSpaceKind_Model;
    colorSpace.identifier = identifier;
    return colorSpace;
}

// Copies the bytes, so the caller may free its buffer afterwards. With null or empty input, or
// when no memory is obtained, the result is still of the ICC kind but has no profile.
ColorSpace ColorSpace::ICC(const void* profileBytes, std::size_t size, const std::string& name) {
    ColorSpace colorSpace;
    colorSpace.kind = kColorSpaceKind_ICC;
    colorSpace.identifier = name;
    if (profileBytes && size > 0) {
        std::shared_ptr<RecycledMemory> memory = RecycledMemory::Create(size);
        if (memory) {
            std::memcpy(memory->data(), profileBytes, size);
            colorSpace.iccProfile = std::move(memory);
        }
    }
    return colorSpace;
}

ColorSpace ColorSpace::OCIO(const std::string& configuration, const std::string& colorSpaceName) {
    ColorSpace colorSpace;
    colorSpace.kind = kColorSpaceKind_OCIO;
    colorSpace.identifier = colorSpaceName;
    colorSpace.ocioConfiguration = configuration;
    colorSpace.ocioColorSpaceName = colorSpaceName;
    return colorSpace;
}

ColorSpace ColorSpace::NonColorManaged() {
    ColorSpace colorSpace;
    colorSpace.kind = kColorSpaceKind_NonColorManaged;
    colorSpace.identifier = "Non Color Managed";
    return colorSpace;
}

Guid AddColorSpaceToCache(const ColorSpace& colorSpace) {
    // Hashing runs before the lock is taken, so a large ICC profile does not hold up other
    // threads.
    const Guid guid = colorSpace.ToGuid();
    ColorSpaceCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // emplace leaves an existing entry alone, so adding the same color space again changes nothing
    // and returns the same GUID.
    cache.entries.emplace(guid, colorSpace);
    return guid;
}

bool FindColorSpaceInCache(const Guid& guid, ColorSpace& colorSpace) {
    ColorSpaceCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.entries.find(guid);
    // On a miss the caller's colorSpace keeps its former value.
    if (found == cache.entries.end()) return false;
    colorSpace = found->second;
    return true;
}

}  // namespace zel
