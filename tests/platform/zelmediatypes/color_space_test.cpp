// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "zelmediatypes.h"

namespace {

using namespace zel;

// Checks colour spaces and colour management settings as plain values, and the cache that turns a
// Guid back into a colour space. The Guid ties these together: it depends on the contents alone,
// so equal values built separately share it, and adding to the cache returns the same Guid that
// the value computes for itself. The cache is reached through free functions without a handle, so
// its entries are shared between tests.
TEST(ColorSpaceValue, FactoriesSetKindAndMembers) {
    const ColorSpace empty;
    EXPECT_TRUE(empty.empty());
    // One check covers all four kinds, as the combined condition is false only when each of them
    // is.
    EXPECT_FALSE(empty.IsModel() || empty.IsICC() || empty.IsOCIO() || empty.IsNonColorManaged());

    const ColorSpace model = ColorSpace::Model("BT.709");
    EXPECT_TRUE(model.IsModel());
    EXPECT_EQ(model.kind, 1u);
    EXPECT_EQ(model.identifier, "BT.709");
    EXPECT_EQ(model.isLinear, 0);

    const std::uint8_t profile[] = {1, 2, 3, 4, 5};
    const ColorSpace icc = ColorSpace::ICC(profile, sizeof(profile), "Display");
    EXPECT_TRUE(icc.IsICC());
    EXPECT_EQ(icc.kind, 2u);
    EXPECT_EQ(icc.identifier, "Display");
    // These two assert instead of expect, since the following lines dereference the profile and
    // read its fifth byte.
    ASSERT_TRUE(icc.iccProfile);
    ASSERT_EQ(icc.iccProfile->size(), sizeof(profile));
    EXPECT_EQ(icc.iccProfile->data()[4], 5);
    EXPECT_NE(icc.iccProfile->data(), profile);  // a copy, not the caller's buffer

    // A null pointer gives an ICC colour space without a profile whatever size comes with it, so
    // code that reads iccProfile has to test it first even when IsICC() is true.
    const ColorSpace noBytes = ColorSpace::ICC(nullptr, 100, "None");
    EXPECT_TRUE(noBytes.IsICC());
    EXPECT_FALSE(noBytes.iccProfile);

    const ColorSpace ocio = ColorSpace::OCIO("", "ACES2065-1");
    EXPECT_TRUE(ocio.IsOCIO());
    EXPECT_EQ(ocio.ocioConfiguration, "");
    EXPECT_EQ(ocio.ocioColorSpaceName, "ACES2065-1");

    EXPECT_TRUE(ColorSpace::NonColorManaged().IsNonColorManaged());
}

TEST(ColorSpaceValue, GuidCoversEveryMember) {
    const std::uint8_t a[] = {1, 2, 3};
    // Same length as a and different only in the last byte, so a Guid made from the size or the
    // first bytes would not tell them apart.
    const std::uint8_t b[] = {1, 2, 4};
    // The factory leaves isLinear at 0, so the flag is set by hand to get a value that differs
    // from the model entry in nothing else.
    ColorSpace linear = ColorSpace::Model("BT.2020 RGB");
    linear.isLinear = 1;
    // Each entry differs from every other in exactly the member its name says.
    const std::vector<std::pair<const char*, ColorSpace>> distinct = {
        {"empty", ColorSpace()},
        {"model", ColorSpace::Model("BT.2020 RGB")},
        {"linear flag", linear},
        {"identifier", ColorSpace::Model("BT.2020 RGB Full")},
        {"kind", ColorSpace::ICC(nullptr, 0, "BT.2020 RGB")},
        {"profile bytes", ColorSpace::ICC(a, sizeof(a), "BT.2020 RGB")},
        {"other bytes", ColorSpace::ICC(b, sizeof(b), "BT.2020 RGB")},
        {"ocio", ColorSpace::OCIO("ab", "c")},
        {"ocio split elsewhere", ColorSpace::OCIO("a", "bc")},
        {"ocio configuration", ColorSpace::OCIO("other.ocio", "c")},
        {"non colour managed", ColorSpace::NonColorManaged()},
    };
    // Compares each pair once, 55 for the 11 entries. The pair "ab", "c" and "a", "bc" would
    // collide if the Guid simply ran the two strings together.
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t j = i + 1; j < distinct.size(); ++j) {
            EXPECT_NE(distinct[i].second.ToGuid(), distinct[j].second.ToGuid())
                << distinct[i].first << " vs " << distinct[j].first;
        }
    }
    // Equal values, built separately, have equal Guids; copies too.
    EXPECT_EQ(ColorSpace::ICC(a, sizeof(a), "x").ToGuid(), ColorSpace::ICC(a, sizeof(a), "x").ToGuid());
    const ColorSpace copy = linear;
    EXPECT_EQ(copy.ToGuid(), linear.ToGuid());
    // An empty colour space still has a Guid of its own, distinct from a default-constructed one.
    EXPECT_NE(ColorSpace().ToGuid(), Guid());
}

TEST(ColorSpaceCache, FindsWhatWasAdded) {
    ColorSpace cs = ColorSpace::Model("H273 P9 T8 M9 narrow ref2 d10");
    // Set to something other than the factory's value, so the lookup below proves that the flag
    // was stored too.
    cs.isLinear = 1;
    const Guid guid = AddColorSpaceToCache(cs);
    EXPECT_EQ(guid, cs.ToGuid());
    ColorSpace found;
    ASSERT_TRUE(FindColorSpaceInCache(guid, found));
    EXPECT_EQ(found.identifier, cs.identifier);
    EXPECT_EQ(found.isLinear, 1);
    // Adding again keeps one entry and the same Guid.
    EXPECT_EQ(AddColorSpaceToCache(cs), guid);

    // Given a recognisable content beforehand, because a failed lookup must leave the output
    // argument as it was.
    ColorSpace untouched = ColorSpace::Model("kept");
    EXPECT_FALSE(FindColorSpaceInCache(ColorSpace::Model("never added").ToGuid(), untouched));
    EXPECT_EQ(untouched.identifier, "kept");
}

// ---------------------------------------------------------------------------------------------
TEST(ColorManagementSettings, DefaultIsTheReferenceWhite) {
    const ColorManagementSettings settings;
    EXPECT_TRUE(settings.IsValid());
    EXPECT_EQ(settings.GetGraphicsWhiteLuminance().value, 203.0f);  // ITU-R BT.2408 reference white
}

TEST(ColorManagementSettings, ValidFromOneToTenThousand) {
    // Both limits are inclusive. NaN needs its own row: each ordered comparison with it is false,
    // so a check that rejects values below 1 or above 10000 would let it through.
    const struct {
        float luminance;
        bool valid;
    } cases[] = {
        {0.99f, false},
        {1.0f, true},
        {100.0f, true},
        {10000.0f, true},
        {10001.0f, false},
        {0.0f, false},
        {-203.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.luminance);
        EXPECT_EQ(ColorManagementSettings(GraphicsWhiteLuminance{c.luminance}).IsValid(), c.valid);
    }
}

TEST(ColorManagementSettings, GuidFollowsTheLuminance) {
    const ColorManagementSettings standard;
    EXPECT_EQ(standard.ToGuid(), ColorManagementSettings(GraphicsWhiteLuminance{203.0f}).ToGuid());
    EXPECT_NE(standard.ToGuid(), ColorManagementSettings(GraphicsWhiteLuminance{100.0f}).ToGuid());
    // nextafter gives the closest float above 203, so the Guid has to follow the exact value and
    // not a rounded one.
    EXPECT_NE(standard.ToGuid(),
              ColorManagementSettings(GraphicsWhiteLuminance{std::nextafter(203.0f, 300.0f)}).ToGuid());
    // 0.0 and -0.0 compare equal but differ in the sign bit, so hashing the raw bytes would give
    // two Guids for equal settings. Both are outside the valid range, yet still have a Guid.
    EXPECT_EQ(ColorManagementSettings(GraphicsWhiteLuminance{0.0f}).ToGuid(),
              ColorManagementSettings(GraphicsWhiteLuminance{-0.0f}).ToGuid());
    // Settings Guids do not collide with colour-space Guids of the empty colour space.
    EXPECT_NE(standard.ToGuid(), ColorSpace().ToGuid());
}

}  // namespace
