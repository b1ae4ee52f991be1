// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "conversion/ConversionKey.h"

namespace {

// Recomputes the conversion key from first principles and holds CSC::DeriveConversionKey to it.
// ReferenceKey lays out the key material as one flat byte buffer and hashes that, so a field that
// is dropped, reordered or written in another byte order makes the two Guids differ. One test
// compares a full key, another changes one input at a time and expects a new key, and the last
// ties the overload that takes colour spaces and settings to the one that takes Guids.
zel::Guid GuidOf(std::uint8_t first) {
    zel::Guid guid;
    // Consecutive bytes make a misplaced or reversed Guid visible: 0x10 gives 0x10 to 0x1F, which
    // shares no byte with the runs from 0x40 and 0x80.
    for (int i = 0; i < 16; ++i) guid.bytes[i] = static_cast<std::uint8_t>(first + i);
    return guid;
}

void AppendGuid(std::vector<std::uint8_t>& bytes, const zel::Guid& guid) {
    bytes.insert(bytes.end(), guid.bytes.begin(), guid.bytes.end());
}

void AppendLE32(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    // Shifting instead of copying memory fixes the order on every host: 0x11223344 is appended as
    // 44 33 22 11.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// The key's byte sequence, built independently of the key code and hashed in one piece.
zel::Guid ReferenceKey(const zel::Guid& source, const zel::Guid& destination, zel::PixelFormat sourceFormat,
                       zel::PixelFormat destinationFormat, bool scene, const zel::Guid& settings,
                       std::size_t* length = nullptr) {
    std::vector<std::uint8_t> bytes;
    const char prefix[] = "ZELColorSpaceConverter";
    // strlen leaves out the terminating zero, so the prefix adds 22 bytes and not 23.
    bytes.insert(bytes.end(), prefix, prefix + std::strlen(prefix));
    AppendGuid(bytes, source);
    AppendGuid(bytes, destination);
    AppendLE32(bytes, sourceFormat.code);
    AppendLE32(bytes, sourceFormat.properties);
    AppendLE32(bytes, destinationFormat.code);
    AppendLE32(bytes, destinationFormat.properties);
    bytes.push_back(scene ? 1 : 0);
    AppendGuid(bytes, settings);
    if (length) *length = bytes.size();

    zel::Murmur3MixerState state;
    // The hash is the library's own, so the reference is independent in the bytes and their order,
    // not in the hash function.
    zel::UpdateHashState(state, bytes.data(), bytes.size());
    zel::Guid key;
    zel::GetHashResult(state, key);
    return key;
}

TEST(ConversionKey, HashesTheSevenRunsInOrder) {
    const zel::PixelFormat sourceFormat = zel::kPixelFormat_BGRA_4444_32f;
    const zel::PixelFormat destinationFormat = zel::kPixelFormat_VUYA_4444_8u_709;
    for (bool scene : {false, true}) {
        std::size_t length = 0;
        const zel::Guid expected =
            ReferenceKey(GuidOf(0x10), GuidOf(0x40), sourceFormat, destinationFormat, scene, GuidOf(0x80), &length);
        // 22 prefix bytes, two Guids of 16, four format words of 4, one scene byte and a settings
        // Guid of 16 make 87. This guards the reference itself against a lost or doubled run.
        EXPECT_EQ(length, 87u);
        EXPECT_EQ(
            CSC::DeriveConversionKey(GuidOf(0x10), GuidOf(0x40), sourceFormat, destinationFormat, scene, GuidOf(0x80)),
            expected)
            << "scene " << scene;
    }
}

TEST(ConversionKey, EveryRunChangesTheKey) {
    const zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f;
    const zel::Guid base = CSC::DeriveConversionKey(GuidOf(1), GuidOf(2), format, format, false, GuidOf(3));
    // Flipping a single bit keeps the rest of the format equal, so a key that ignored the
    // properties or the code would come out the same as base.
    const zel::PixelFormat otherProperties{format.code, format.properties ^ 1u};
    const zel::PixelFormat otherCode{format.code ^ 0x100u, format.properties};
    const zel::Guid variants[] = {
        CSC::DeriveConversionKey(GuidOf(9), GuidOf(2), format, format, false, GuidOf(3)),
        CSC::DeriveConversionKey(GuidOf(1), GuidOf(9), format, format, false, GuidOf(3)),
        CSC::DeriveConversionKey(GuidOf(1), GuidOf(2), otherProperties, format, false, GuidOf(3)),
        CSC::DeriveConversionKey(GuidOf(1), GuidOf(2), otherCode, format, false, GuidOf(3)),
        CSC::DeriveConversionKey(GuidOf(1), GuidOf(2), format, otherProperties, false, GuidOf(3)),
        CSC::DeriveConversionKey(GuidOf(1), GuidOf(2), format, format, true, GuidOf(3)),
        CSC::DeriveConversionKey(GuidOf(1), GuidOf(2), format, format, false, GuidOf(9)),
        // Swapping the two sides is a different conversion.
        CSC::DeriveConversionKey(GuidOf(2), GuidOf(1), format, format, false, GuidOf(3)),
    };
    for (const zel::Guid& variant : variants) EXPECT_NE(variant, base);
}

TEST(ConversionKey, ValueOverloadUsesTheGuidsOfTheValues) {
    const zel::ColorSpace source = zel::ColorSpace::Model("BT.709");
    const zel::ColorSpace destination = zel::ColorSpace::Model("BT.2100 PQ RGB Full");
    // The white is given explicitly and the scene flag is true, so an overload that dropped either
    // in favour of a default would be caught.
    const zel::ColorManagementSettings settings(zel::GraphicsWhiteLuminance{100.0f});
    const zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f;
    EXPECT_EQ(CSC::DeriveConversionKey(source, destination, format, format, true, settings),
              ReferenceKey(source.ToGuid(), destination.ToGuid(), format, format, true, settings.ToGuid()));
}

}  // namespace
