// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <set>

#include "mediaframework.h"

namespace {

using namespace zel;

// Checks how colour spaces are classified, adapted to a pixel format, compared and turned into
// text. Inputs come from predefined names through Named or from numeric tags through FromTags,
// which builds the identifier text that the code under test also reads and writes. The tests are
// mostly tables of cases, each traced by its description. Results are compared by identifier or by
// GUID, so an expected value has to be built with the same tags, bit depth included.
ColorSpace Named(const char* name) { return ZELColorSpaceFromSDKPredefinedColorSpace(name); }

// Fields not set here keep the defaults of TaggedColorSpace. The bit depth is part of the
// identifier text, so cases that start from an 8-bit space pass 8 explicitly.
ColorSpace FromTags(std::int32_t p, std::int32_t t, std::int32_t m, bool full, std::uint8_t bitDepth = 10) {
    TaggedColorSpace tags;
    tags.bitDepth = bitDepth;
    tags.primaries = p;
    tags.transfer = t;
    tags.matrix = m;
    tags.fullRange = full ? 1 : 0;
    return ColorSpace::Model(TaggedColorSpaceToID(tags));
}

TEST(WorkingSpaceOR709, BT709FullRangeRGBOfItsOwn) {
    const ColorSpace or709 = WorkingSpace::OR709();
    ASSERT_TRUE(or709.IsModel());
    EXPECT_NE(or709.identifier.find("BT.709"), std::string::npos);
    // The tags below equal those of BT.709 RGB Full, yet the GUID must differ, so code that
    // compares GUIDs can tell the working space from the predefined one.
    EXPECT_NE(or709.ToGuid(), Named("BT.709 RGB Full").ToGuid());
    // Separate calls must give the same GUID, or it could not serve as a key.
    EXPECT_EQ(or709.ToGuid(), WorkingSpace::OR709().ToGuid());
    const TaggedColorSpace tags = TaggedColorSpaceFromID(or709.identifier);
    // These are ITU-T H.273 codes: primaries 1 and transfer 1 are BT.709, and matrix 0 is
    // identity, meaning RGB.
    EXPECT_EQ(tags.primaries, 1);
    EXPECT_EQ(tags.transfer, 1);
    EXPECT_EQ(tags.matrix, 0);
    EXPECT_EQ(tags.fullRange, 1);
    EXPECT_EQ(tags.referred, 2);
    SEIColorCodesRec codes{};
    EXPECT_TRUE(ZELColorSpaceToSEIColorCodes(or709, codes, false));
    // Matrix 0 has to survive the conversion to SEI codes, otherwise RGB samples would be labelled
    // as YUV.
    EXPECT_EQ(codes.matrixCoefficients, 0u);
}

TEST(ColorSpaceFamilies, Rec709AndRec601Sets) {
    const std::set<std::string> rec709 = {"BT.709", "BT.709 RGB", "BT.709 RGB Full"};
    const std::set<std::string> rec601 = {"BT.601 525", "BT.601 525 RGB", "BT.601 625", "BT.601 625 RGB"};
    // The loop runs over the whole predefined list, so a name added to it is expected to be in
    // neither family until it is put in one of the sets above.
    for (const std::string& name : PredefinedColorSpaceNames()) {
        const ColorSpace cs = ZELColorSpaceFromSDKPredefinedColorSpace(name);
        // The count is 1 or 0 for a set, so it gives the expected answer for members and
        // non-members alike.
        EXPECT_EQ(IsRec709ColorSpace(cs), rec709.count(name) == 1) << name;
        EXPECT_EQ(IsRec601ColorSpace(cs), rec601.count(name) == 1) << name;
    }
    // The working space belongs to the family although its name is not in the set above.
    EXPECT_TRUE(IsRec709ColorSpace(WorkingSpace::OR709()));
    EXPECT_FALSE(IsRec601ColorSpace(WorkingSpace::OR709()));
    // Only model colour spaces belong to the families; an ICC profile named so does not.
    EXPECT_FALSE(IsRec709ColorSpace(ColorSpace::ICC(nullptr, 0, "BT.709")));
    EXPECT_FALSE(IsRec709ColorSpace(ColorSpace()));
    // BT.709 tags under another identifier (display-referred code text) are not the family.
    EXPECT_FALSE(IsRec709ColorSpace(ColorSpace::Model(TaggedColorSpaceToID({1, 1, 1, 8, 0, 0, 0}))));
}

// ---------------------------------------------------------------------------------------------
struct SyncCase {
    const char* what;
    ColorSpace colorSpace;
    PixelFormat format;
    // Compared in full, so it must state the range and bit depth that the input is expected to
    // keep.
    ColorSpace expected;
};

TEST(SynchronizeColorSpace, YUVFormatsLendTheirMatrix) {
    // Only the matrix changes: BT.709 RGB, with tags 1, 1, 0, becomes 1, 1, 6 on a 601 format.
    // Where the new tags equal a predefined space the result takes its name, as with BT.709;
    // otherwise it is code text. An unreadable identifier counts as 2, unspecified, for primaries
    // and transfer and still receives the matrix.
    const SyncCase cases[] = {
        {"RGB 709 on a 709 YUV format", Named("BT.709 RGB"), kPixelFormat_VUYA_4444_8u_709, Named("BT.709")},
        {"RGB 709 on a 601 YUV format", Named("BT.709 RGB"), kPixelFormat_VUYA_4444_8u, FromTags(1, 1, 6, false, 8)},
        {"RGB 525 on a 601 format", Named("BT.601 525 RGB"), kPixelFormat_VUYA_4444_32f, Named("BT.601 525")},
        {"RGB 625 on a 601 format", Named("BT.601 625 RGB"), kPixelFormat_UYVY_422_8u, FromTags(5, 6, 6, false, 8)},
        {"BT.2020 RGB on float 709", Named("BT.2020 RGB"), kPixelFormat_VUYA_4444_32f_709, FromTags(9, 14, 1, false)},
        {"OR709 on float 709", WorkingSpace::OR709(), kPixelFormat_VUYA_4444_32f_709, FromTags(1, 1, 1, true, 8)},
        {"unspecified matrix", ColorSpace::Model("unreadable"), kPixelFormat_VUYA_4444_8u_709,
         FromTags(2, 2, 1, false)},
        {"DV is YUV with the 601 matrix", Named("sRGB"), kPixelFormat_NTSCDV25, FromTags(1, 13, 6, true, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColorSpace synced = SynchronizeColorSpaceWithPixelFormat(c.colorSpace, c.format);
        // Checking the text as well as the GUID pins the choice between a predefined name and code
        // text, and makes a failure readable.
        EXPECT_EQ(synced.identifier, c.expected.identifier);
        EXPECT_EQ(synced.ToGuid(), c.expected.ToGuid());
    }
}

TEST(SynchronizeColorSpace, EverythingElseComesBackUnchanged) {
    // Arbitrary bytes are enough, as the profile only has to come back the same and is not used as
    // a real ICC profile.
    const std::uint8_t profile[] = {1, 2, 3};
    // Each case gives a different reason to leave the space alone: it already has a YUV matrix,
    // the format is not YUV, or the space is not described by tags at all.
    const SyncCase cases[] = {
        {"YUV colour space on a 601 format keeps its matrix", Named("BT.709"), kPixelFormat_VUYA_4444_8u,
         Named("BT.709")},
        {"BT.2100 PQ", Named("BT.2100 PQ"), kPixelFormat_VUYA_4444_8u_709, Named("BT.2100 PQ")},
        {"ICtCp", Named("BT.2100 ICtCp HLG"), kPixelFormat_VUYA_4444_32f, Named("BT.2100 ICtCp HLG")},
        {"RGB format", Named("BT.709 RGB"), kPixelFormat_BGRA_4444_32f, Named("BT.709 RGB")},
        {"ARGB format", Named("BT.2020 RGB Full"), kPixelFormat_ARGB_4444_8u, Named("BT.2020 RGB Full")},
        {"10-bit RGB", Named("sRGB"), kPixelFormat_RGB_444_10u, Named("sRGB")},
        {"Any is no YUV format", Named("BT.709 RGB"), kPixelFormat_Any, Named("BT.709 RGB")},
        {"ICC on YUV", ColorSpace::ICC(profile, 3, "p"), kPixelFormat_VUYA_4444_8u_709,
         ColorSpace::ICC(profile, 3, "p")},
        {"OCIO on YUV", Named("ACES"), kPixelFormat_VUYA_4444_32f, Named("ACES")},
        {"empty", ColorSpace(), kPixelFormat_VUYA_4444_32f, ColorSpace()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SynchronizeColorSpaceWithPixelFormat(c.colorSpace, c.format).ToGuid(), c.expected.ToGuid());
    }
}

TEST(SynchronizeColorSpace, KeepsTheLinearFlag) {
    ColorSpace linear = Named("BT.2020 Linear RGB Full");
    // Set by hand on a copy so that the test can see whether the flag is carried over when the
    // identifier is rebuilt.
    linear.isLinear = 1;
    const ColorSpace synced = SynchronizeColorSpaceWithPixelFormat(linear, kPixelFormat_VUYA_4444_32f_709);
    EXPECT_EQ(synced.isLinear, 1);
    // Matrix 1 comes from the 709 format, while transfer 8, linear in H.273, is kept from the
    // input.
    EXPECT_EQ(TaggedColorSpaceFromID(synced.identifier).matrix, 1);
    EXPECT_EQ(TaggedColorSpaceFromID(synced.identifier).transfer, 8);
}

// ---------------------------------------------------------------------------------------------
struct MatchCase {
    const char* what;
    ColorSpace a, b;
    // A sum of bits that select the tags to compare. The cases below show primaries as 1, transfer
    // as 2, matrix as 4 and range as 8.
    MatchColorSpaceFlag flag;
    bool match;
};

TEST(DoColorSpacesMatch, ModelSpacesCompareTheSelectedTags) {
    ColorSpace linear709 = Named("BT.709 RGB Full");
    // From here on this space differs from BT.709 RGB Full in the flag alone, which is what the
    // case with a zero mask relies on.
    linear709.isLinear = 1;
    // Most cases come in pairs: one difference fails when all tags are asked for and passes once
    // its bit is left out. For example, 1 | 2 | 8 drops the matrix, so BT.709 and BT.709 RGB
    // match. With a mask of 0 any two model spaces match unless their linear flags differ.
    const MatchCase cases[] = {
        {"same name", Named("BT.2100 PQ"), Named("BT.2100 PQ"), kMatchColorSpace_All, true},
        {"matrix differs", Named("BT.709"), Named("BT.709 RGB"), kMatchColorSpace_All, false},
        {"matrix not asked", Named("BT.709"), Named("BT.709 RGB"), 1 | 2 | 8, true},
        {"range differs", Named("BT.709 RGB"), Named("BT.709 RGB Full"), kMatchColorSpace_All, false},
        {"range not asked", Named("BT.709 RGB"), Named("BT.709 RGB Full"), 1 | 2 | 4, true},
        {"transfer differs", Named("sRGB"), Named("BT.709 RGB Full"), kMatchColorSpace_All, false},
        {"transfer not asked", Named("sRGB"), Named("BT.709 RGB Full"), 1 | 4 | 8, true},
        {"primaries differ", Named("BT.2100 PQ RGB"), Named("P3D65 PQ"), kMatchColorSpace_All, false},
        {"primaries not asked", Named("BT.2100 PQ RGB"), Named("P3D65 PQ"), 2 | 4 | 8, true},
        {"OR709 has the tags of BT.709 RGB Full", WorkingSpace::OR709(), Named("BT.709 RGB Full"), kMatchColorSpace_All,
         true},
        {"name and equal code text", Named("BT.709"), ColorSpace::Model("H273 P1 T1 M1 narrow ref2 d8"),
         kMatchColorSpace_All, true},
        {"linear flag always counts", linear709, Named("BT.709 RGB Full"), 0, false},
        {"nothing asked", Named("BT.709"), Named("Sony S-Log3/S-Gamut3"), 0, true},
        {"scene reference is not compared", Named("Canon Log/Rec. 709"), FromTags(1, 1022, 1, false),
         kMatchColorSpace_All, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DoColorSpacesMatch(c.a, c.b, c.flag), c.match);
        // Repeated with the sides swapped, since a match must not depend on argument order.
        EXPECT_EQ(DoColorSpacesMatch(c.b, c.a, c.flag), c.match);
    }
}

TEST(DoColorSpacesMatch, OtherKindsCompareGuids) {
    const std::uint8_t profile[] = {4, 5, 6};
    // Same length and same name as the first profile, with only the last byte changed, so the
    // mismatch must come from the contents.
    const std::uint8_t other[] = {4, 5, 7};
    // The mask has no say for these kinds: a model and an ICC space fail to match even with 0,
    // which would let two model spaces through. Two empty spaces do match, since neither has
    // anything that differs.
    const MatchCase cases[] = {
        {"equal ICC", ColorSpace::ICC(profile, 3, "p"), ColorSpace::ICC(profile, 3, "p"), kMatchColorSpace_All, true},
        {"different ICC bytes", ColorSpace::ICC(profile, 3, "p"), ColorSpace::ICC(other, 3, "p"), kMatchColorSpace_All,
         false},
        {"equal OCIO", Named("ACES"), ColorSpace::OCIO("", "ACES2065-1"), kMatchColorSpace_All, true},
        {"different OCIO", Named("ACES"), ColorSpace::OCIO("", "ACEScg"), kMatchColorSpace_All, false},
        {"model and ICC", Named("sRGB"), ColorSpace::ICC(profile, 3, "sRGB"), 0, false},
        {"empty and empty", ColorSpace(), ColorSpace(), kMatchColorSpace_All, true},
        {"empty and model", ColorSpace(), Named("BT.709"), kMatchColorSpace_All, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DoColorSpacesMatch(c.a, c.b, c.flag), c.match);
    }
}

// ---------------------------------------------------------------------------------------------
TEST(ColorSpaceToString, NamesAndDescriptions) {
    EXPECT_EQ(ZELColorSpaceToString(ColorSpace(), 1, 0), "Empty");
    EXPECT_EQ(ZELColorSpaceToString(ColorSpace(), 0, 0), "Empty");
    // For a predefined name the second argument makes no difference. It matters for code text
    // below, where 0 returns the identifier and 1 a readable description.
    EXPECT_EQ(ZELColorSpaceToString(Named("BT.2100 HLG"), 1, 0), "BT.2100 HLG");
    EXPECT_EQ(ZELColorSpaceToString(Named("BT.2100 HLG"), 0, 0), "BT.2100 HLG");
    EXPECT_EQ(ZELColorSpaceToString(WorkingSpace::OR709(), 1, 0), WorkingSpace::OR709().identifier);
    EXPECT_EQ(ZELColorSpaceToString(ColorSpace::ICC(nullptr, 0, "Display Profile"), 1, 0), "Display Profile");
    EXPECT_EQ(ZELColorSpaceToString(Named("ACES"), 1, 0), "ACES2065-1");
    EXPECT_EQ(ZELColorSpaceToString(Named("Non Color Managed"), 1, 0), "Non Color Managed");

    // Primaries 9 and matrix 9 are BT.2020 and transfer 8 is linear, so each part of the
    // description can be checked by its own word.
    const ColorSpace coded = FromTags(9, 8, 9, false);
    EXPECT_EQ(ZELColorSpaceToString(coded, 0, 0), coded.identifier);
    const std::string description = ZELColorSpaceToString(coded, 1, 0);
    // Guards against the raw identifier being returned as the description. The checks after it
    // look for fragments, so the wording around them may change.
    EXPECT_NE(description, coded.identifier);
    EXPECT_NE(description.find("BT.2020"), std::string::npos) << description;
    EXPECT_NE(description.find("linear"), std::string::npos) << description;
    EXPECT_NE(description.find("narrow range"), std::string::npos) << description;
    // Unknown codes are still described by number.
    EXPECT_NE(ZELColorSpaceToString(FromTags(77, 1, 0, true), 1, 0).find("77"), std::string::npos);
}

TEST(SupportedColorimetry, NonZeroExactlyForCameraLogs) {
    // Includes values just outside the ranges, such as -1 and 999, so that neither a negative code
    // nor the last one below 1000 counts as a camera log.
    for (int code : {-1, 0, 1, 2, 8, 13, 16, 17, 18, 999}) {
        EXPECT_EQ(GetSupportedColorimetryForTransferCharacteristic(code), 0) << code;
    }
    // Camera log codes start at 1000, outside the standard H.273 numbers; 1022, for instance, is
    // the transfer that matches Canon Log/Rec. 709 in the comparison test. Only a non-zero answer
    // is required, not a particular value.
    for (int code : {1000, 1001, 1010, 1020, 1021, 1022}) {
        EXPECT_NE(GetSupportedColorimetryForTransferCharacteristic(code), 0) << code;
    }
}

}  // namespace
