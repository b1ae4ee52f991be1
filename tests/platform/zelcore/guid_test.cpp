// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <map>

#include "zelcore.h"

namespace {

using zel::Guid;

// Checks Guid as a plain 16-byte value: zero by default, read from text or raw bytes, printed,
// compared and used as a map key. Bytes stay in the order they are written, and input that cannot
// be read gives the zero Guid instead of an error.
TEST(Guid, DefaultIsAllZero) {
    Guid guid;
    for (std::uint8_t b : guid.GuidToBytes()) EXPECT_EQ(b, 0);
    EXPECT_EQ(guid.ToString(), std::string(32, '0'));
}

TEST(Guid, FromStringKeepsTheWrittenByteOrder) {
    const Guid guid = zel::GuidFromString("{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B}");
    const std::array<std::uint8_t, 16> expected = {0x58, 0xD1, 0xD4, 0xD6, 0xE9, 0xFB, 0x4F, 0xE0,
                                                   0xA8, 0xBC, 0x3A, 0x3C, 0x76, 0x34, 0xEB, 0x3B};
    EXPECT_EQ(guid.GuidToBytes(), expected);
    EXPECT_EQ(guid.ToString(), "58d1d4d6e9fb4fe0a8bc3a3c7634eb3b");
    // Braces are optional and the case of the digits does not matter.
    EXPECT_EQ(zel::GuidFromString("58d1d4d6-e9fb-4fe0-a8bc-3a3c7634eb3b"), guid);
}

TEST(Guid, MalformedTextGivesTheZeroGuid) {
    const char* const cases[] = {
        nullptr,
        "",
        "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3}",    // one digit short
        "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3BB}",  // one digit long
        "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3G}",   // not hexadecimal
        "{58D1D4D6E9FB-4FE0-A8BC-3A3C7634EB3B}",    // hyphen missing
        "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B",    // brace not closed
        "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B} ",  // trailing text
    };
    // Streaming a null char pointer is undefined, so the message substitutes a text for the null
    // case.
    for (const char* text : cases) EXPECT_EQ(zel::GuidFromString(text), Guid()) << (text ? text : "(null)");
}

TEST(Guid, FromBytesAndOrdering) {
    std::uint8_t raw[16] = {};
    raw[15] = 1;
    const Guid low = Guid::FromBytes(raw);
    // The array is reused, so low must hold its own copy of the bytes for the comparisons below to
    // pass.
    raw[0] = 1;
    raw[15] = 0;
    const Guid high = Guid::FromBytes(raw);
    EXPECT_EQ(Guid::FromBytes(nullptr), Guid());
    EXPECT_NE(low, high);

    // memcmp order: the first byte weighs most.
    zel::GuidLess less;
    EXPECT_TRUE(less(Guid(), low));
    EXPECT_TRUE(less(low, high));
    EXPECT_FALSE(less(high, low));
    EXPECT_FALSE(less(low, low));

    // high goes in first, yet the map begins with low, so the order comes from GuidLess.
    std::map<Guid, int, zel::GuidLess> map{{high, 2}, {low, 1}};
    EXPECT_EQ(map.begin()->second, 1);
}

}  // namespace
