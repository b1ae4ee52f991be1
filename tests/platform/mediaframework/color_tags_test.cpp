// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <set>

#include "mediaframework.h"

namespace {

using namespace zel;

// Checks that predefined colour space names, tags, SEI colour codes and identifiers translate into
// one another without loss. The table holds the expected codes of the model names, and the tests
// compare the library with it or walk the library's own name list. The main path runs from a name
// to a ColorSpace, from its identifier to tags, then to codes and back to an identifier that must
// equal the name. Other tests cover combinations without a name, unreadable text, spaces that are
// not models and codes too large to hold. The tests share nothing but constant data, so their
// order does not matter.
struct NameTags {
    // Serves both as the lookup key and as the expected identifier, so it has to match the
    // library's spelling exactly, including case and spaces.
    const char* name;
    // Rows may share two of the three codes and differ in the third: BT.709 is 1, 1, 1 and its RGB
    // form is 1, 1, 0.
    std::int32_t primaries, transfer, matrix;
    bool fullRange;
    // The value 1 sets the sceneReferred flag in the SEI codes. The value 2, carried by the rows
    // that are not camera logs, comes out as flag 0.
    std::uint8_t referred;
    // Takes no part in choosing a name: tags with a depth of 12 still become "BT.709", which reads
    // back as 8.
    std::uint8_t bitDepth;
};

// ITU-T H.273 codes: primaries (Table 2), transfer (Table 3), matrix (Table 4, 0 = RGB); vendor
// codes from 1000 for camera-log curves and gamuts. Camera logs are scene-referred.
const NameTags kModelNames[] = {
    {"BT.709", 1, 1, 1, false, 2, 8},
    {"BT.709 RGB", 1, 1, 0, false, 2, 8},
    {"BT.709 RGB Full", 1, 1, 0, true, 2, 8},
    {"BT.601 525", 6, 6, 6, false, 2, 8},
    {"BT.601 525 RGB", 6, 6, 0, false, 2, 8},
    {"BT.601 625", 5, 6, 5, false, 2, 8},
    {"BT.601 625 RGB", 5, 6, 0, false, 2, 8},
    {"xvYCC709", 1, 11, 1, false, 2, 8},
    {"sRGB", 1, 13, 0, true, 2, 8},
    {"BT.2020 NCL", 9, 14, 9, false, 2, 10},
    {"BT.2020 RGB", 9, 14, 0, false, 2, 10},
    {"BT.2020 RGB Full", 9, 14, 0, true, 2, 10},
    {"BT.2020 Linear RGB Full", 9, 8, 0, true, 2, 10},
    {"BT.2100 PQ", 9, 16, 9, false, 2, 10},
    {"BT.2100 PQ RGB", 9, 16, 0, false, 2, 10},
    {"BT.2100 PQ RGB Full", 9, 16, 0, true, 2, 10},
    {"BT.2100 HLG", 9, 18, 9, false, 2, 10},
    {"BT.2100 HLG RGB", 9, 18, 0, false, 2, 10},
    {"BT.2100 HLG RGB Full", 9, 18, 0, true, 2, 10},
    {"BT.2100 ICtCp PQ", 9, 16, 14, false, 2, 10},
    {"BT.2100 ICtCp HLG", 9, 18, 14, false, 2, 10},
    {"P3D65 PQ", 12, 16, 0, false, 2, 10},
    {"P3D65 PQ Full", 12, 16, 0, true, 2, 10},
    {"Image P3", 12, 13, 0, true, 2, 8},
    {"DCDM X'Y'Z'", 10, 17, 0, true, 2, 10},
    {"Cinema Mezzanine", 12, 17, 0, true, 2, 10},
    {"Sony S-Log2/S-Gamut", 1010, 1000, 1, false, 1, 10},
    {"Sony S-Log3/S-Gamut3", 1011, 1001, 1, false, 1, 10},
    {"Sony S-Log3/S-Gamut3.Cine", 1012, 1001, 1, false, 1, 10},
    {"Sony S-Log3/Rec. 2020", 9, 1001, 9, false, 1, 10},
    {"Panasonic V-Log/V-Gamut", 1020, 1010, 1, false, 1, 10},
    {"Canon Log/Rec. 709", 1, 1022, 1, false, 1, 10},
    {"Canon Log2/Rec. 709", 1, 1020, 1, false, 1, 10},
    {"Canon Log3/Rec. 709", 1, 1021, 1, false, 1, 10},
    {"Canon Log/Rec. 2020", 9, 1022, 9, false, 1, 10},
    {"Canon Log2/Rec. 2020", 9, 1020, 9, false, 1, 10},
    {"Canon Log3/Rec. 2020", 9, 1021, 9, false, 1, 10},
    {"Canon Log/Cinema Gamut", 1030, 1022, 1, false, 1, 10},
    {"Canon Log2/Cinema Gamut", 1030, 1020, 1, false, 1, 10},
    {"Canon Log3/Cinema Gamut", 1030, 1021, 1, false, 1, 10},
    {"Canon Log/DCI-P3", 11, 1022, 1, false, 1, 10},
    {"Canon Log2/DCI-P3", 11, 1020, 1, false, 1, 10},
    {"Canon Log3/DCI-P3", 11, 1021, 1, false, 1, 10},
};

// Code 2 means unspecified in H.273, and referred uses the same number. Range and bit depth are
// not checked here, so a caller that cares about them has to test them itself.
void ExpectUnspecified(const TaggedColorSpace& tags) {
    EXPECT_EQ(tags.primaries, 2);
    EXPECT_EQ(tags.transfer, 2);
    EXPECT_EQ(tags.matrix, 2);
    EXPECT_EQ(tags.referred, 2);
}

// The count is the 43 rows of the table plus the two names that are not models. Adding a
// predefined name means changing the table and this number together.
TEST(PredefinedNames, FortyFiveDistinctNames) {
    const std::vector<std::string>& names = PredefinedColorSpaceNames();
    EXPECT_EQ(names.size(), 45u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Comparing addresses shows that repeated calls return one list and not a fresh copy.
    EXPECT_EQ(&names, &PredefinedColorSpaceNames());
    // Every model name of the table is predefined, and the two others are ACES and unmanaged.
    std::set<std::string> rest(names.begin(), names.end());
    // erase returns how many entries it removed, so a 0 means the library lacks the name or the
    // table lists it twice.
    for (const NameTags& n : kModelNames) EXPECT_EQ(rest.erase(n.name), 1u) << n.name;
    EXPECT_EQ(rest, (std::set<std::string>{"ACES", "Non Color Managed"}));
}

TEST(PredefinedNames, ModelNamesCarryTheirCodes) {
    for (const NameTags& n : kModelNames) {
        SCOPED_TRACE(n.name);
        const ColorSpace cs = ZELColorSpaceFromSDKPredefinedColorSpace(n.name);
        // A fatal failure leaves the whole test, so the rows after a failing one are not checked.
        ASSERT_TRUE(cs.IsModel());
        EXPECT_EQ(cs.identifier, n.name);
        // This holds for "BT.2020 Linear RGB Full" too, although its transfer code 8 is linear:
        // the flag does not follow the transfer code.
        EXPECT_EQ(cs.isLinear, 0);
        const TaggedColorSpace tags = TaggedColorSpaceFromID(cs.identifier);
        EXPECT_EQ(tags.primaries, n.primaries);
        EXPECT_EQ(tags.transfer, n.transfer);
        EXPECT_EQ(tags.matrix, n.matrix);
        EXPECT_EQ(tags.fullRange, n.fullRange ? 1 : 0);
        EXPECT_EQ(tags.referred, n.referred);
        EXPECT_EQ(tags.bitDepth, n.bitDepth);
    }
}

// name -> colour space -> tags -> codes -> colour space -> identifier, over every predefined name.
TEST(PredefinedNames, RoundTripThroughColourCodes) {
    for (const std::string& name : PredefinedColorSpaceNames()) {
        SCOPED_TRACE(name);
        const ColorSpace cs = ZELColorSpaceFromSDKPredefinedColorSpace(name);
        ASSERT_FALSE(cs.empty());
        SEIColorCodesRec codes{1, 1, 1, 8, 0, 0, 0};
        const bool described = ZELColorSpaceToSEIColorCodes(cs, codes, false);
        // "ACES" and "Non Color Managed" take this branch. They have no codes to describe them, so
        // the round trip stops at the refusal.
        if (!cs.IsModel()) {
            EXPECT_FALSE(described);
            continue;
        }
        ASSERT_TRUE(described);
        const TaggedColorSpace tags = TaggedColorSpaceFromID(cs.identifier);
        EXPECT_EQ(codes.colorPrimaries, std::uint32_t(tags.primaries));
        EXPECT_EQ(codes.transferCharacteristics, std::uint32_t(tags.transfer));
        EXPECT_EQ(codes.matrixCoefficients, std::uint32_t(tags.matrix));
        EXPECT_EQ(codes.bitDepth, tags.bitDepth);
        EXPECT_EQ(codes.fullRange, tags.fullRange);
        // Three states shrink to one flag here: both 0 and 2 give 0. The way back has to read 0 as
        // 2, or the identifier would no longer be the predefined name.
        EXPECT_EQ(codes.sceneReferred, tags.referred == 1 ? 1u : 0u);
        EXPECT_EQ(TaggedColorSpaceToID(tags), name);

        const ColorSpace back = ZELColorSpaceFromSEIColorCodes(codes, false);
        ASSERT_TRUE(back.IsModel());
        EXPECT_EQ(back.identifier, name);
        EXPECT_EQ(back.ToGuid(), cs.ToGuid());
    }
}

TEST(PredefinedNames, NonModelNames) {
    const ColorSpace aces = ZELColorSpaceFromSDKPredefinedColorSpace("ACES");
    ASSERT_TRUE(aces.IsOCIO());
    EXPECT_EQ(aces.ocioConfiguration, "");
    // The short name "ACES" resolves to the full colour space name, so later comparisons see
    // "ACES2065-1".
    EXPECT_EQ(aces.ocioColorSpaceName, "ACES2065-1");
    EXPECT_TRUE(ZELColorSpaceFromSDKPredefinedColorSpace("Non Color Managed").IsNonColorManaged());

    // The lookup is exact: wrong case, a trailing space or an added word finds nothing. The last
    // entry has the shape of an identifier written from codes, which this function does not accept
    // in place of a name.
    for (const char* unknown : {"", "bt.709", "BT.709 ", "BT.709 RGB Full Working", "H273 P1 T1 M1 narrow ref2 d8"}) {
        EXPECT_TRUE(ZELColorSpaceFromSDKPredefinedColorSpace(unknown).empty()) << unknown;
    }
}

// ---------------------------------------------------------------------------------------------
TEST(TaggedColorSpaceID, GarbageGivesUnspecifiedTags) {
    // The code form has fixed parts in a fixed order: H273, P, T, M, the range word, ref and d.
    // Taking "P01" as well as "P1" would let two texts stand for one space, so the number has to
    // be in its shortest form.
    const char* const garbage[] = {
        "",
        "garbage",
        "bt.709",                    // names are case-sensitive
        "BT.709 RGB Full Working ",  // no trailing text
        "H273",
        "H273 P1 T1 M1",                     // incomplete
        "H273 P1 T1 M1 full ref2 d8 extra",  // trailing text
        "H273 P01 T1 M1 full ref2 d8",       // not canonical
        "H273 P1 T1 M1 wide ref2 d8",        // unknown range
        "H273 P1 T1 M1 full ref300 d8",      // out of range
        "h273 P1 T1 M1 full ref2 d8",
    };
    for (const char* text : garbage) {
        SCOPED_TRACE(text);
        ExpectUnspecified(TaggedColorSpaceFromID(text));
    }
}

TEST(TaggedColorSpaceID, CodeTextRoundTripsAndNamesNoPredefinedSpace) {
    // No predefined name fits these rows, so the identifier must carry the codes itself. The last
    // row strains the number handling with a negative code, 70000, which needs more than 16 bits,
    // and 255, the top of a byte.
    const TaggedColorSpace cases[] = {
        {9, 8, 9, 10, 0, 0, 2},    // linear BT.2020 NCL, the linear equivalent of "BT.2020 NCL"
        {9, 16, 14, 32, 0, 0, 1},  // scene-referred ICtCp PQ working space
        {1, 1, 1, 8, 1, 0, 2},     // full-range BT.709 YUV
        {2, 2, 2, 10, 0, 0, 2},    // all unspecified
        {1, 1, 1, 8, 0, 0, 0},     // display-referred BT.709: referred 0 is not a name's
        {-5, 70000, 255, 255, 1, 0, 1},
    };
    for (const TaggedColorSpace& tags : cases) {
        const std::string id = TaggedColorSpaceToID(tags);
        SCOPED_TRACE(id);
        for (const std::string& name : PredefinedColorSpaceNames()) {
            // A substring search is stricter than a comparison: a predefined name may not even
            // appear inside the code text.
            EXPECT_EQ(id.find(name), std::string::npos) << name;
        }
        const TaggedColorSpace back = TaggedColorSpaceFromID(id);
        EXPECT_EQ(back.primaries, tags.primaries);
        EXPECT_EQ(back.transfer, tags.transfer);
        EXPECT_EQ(back.matrix, tags.matrix);
        EXPECT_EQ(back.bitDepth, tags.bitDepth);
        EXPECT_EQ(back.fullRange, tags.fullRange);
        EXPECT_EQ(back.referred, tags.referred);
    }
}

TEST(TaggedColorSpaceID, NamesIgnoreBitDepthAndNormaliseRange) {
    TaggedColorSpace tags{1, 1, 1, 12, 0, 0, 2};
    // The depth of 12 is lost in the name, so a caller that needs the depth cannot rely on the
    // identifier alone.
    EXPECT_EQ(TaggedColorSpaceToID(tags), "BT.709");
    tags.matrix = 0;
    tags.fullRange = 7;  // any non-zero byte is full range
    EXPECT_EQ(TaggedColorSpaceToID(tags), "BT.709 RGB Full");
    // Codes 1, 8, 0 at full range have no name, so the identifier switches to the code form. The 7
    // must still read back as 1.
    tags.transfer = 8;
    EXPECT_EQ(TaggedColorSpaceFromID(TaggedColorSpaceToID(tags)).fullRange, 1);
}

// ---------------------------------------------------------------------------------------------
TEST(ColourCodes, OtherKindsLeaveTheRecordAlone) {
    const std::uint8_t profile[] = {9, 9};
    for (const ColorSpace& cs : {ColorSpace(), ColorSpace::ICC(profile, 2, "p"), ColorSpace::OCIO("", "ACEScg"),
                                 ColorSpace::NonColorManaged()}) {
        // Known values go in so that a refusal which had already written some fields would show up
        // below.
        SEIColorCodesRec codes{1, 1, 1, 8, 0, 0, 0};
        EXPECT_FALSE(ZELColorSpaceToSEIColorCodes(cs, codes, false));
        EXPECT_EQ(codes.colorPrimaries, 1u);
        EXPECT_EQ(codes.transferCharacteristics, 1u);
        EXPECT_EQ(codes.matrixCoefficients, 1u);
        EXPECT_EQ(codes.bitDepth, 8u);
        EXPECT_EQ(codes.fullRange, 0u);
        EXPECT_EQ(codes.reservedFlag, 0u);
        EXPECT_EQ(codes.sceneReferred, 0u);
    }
}

TEST(ColourCodes, ModelWithUnreadableIdentifierIsUnspecified) {
    // The codes start at 1 and so do the flags, so the 2s and 0s expected below can come only from
    // the call.
    SEIColorCodesRec codes{1, 1, 1, 8, 1, 1, 1};
    // A model with unreadable text still counts as described and returns true, unlike the other
    // kinds, which return false and leave the record as it was.
    EXPECT_TRUE(ZELColorSpaceToSEIColorCodes(ColorSpace::Model("nonsense"), codes, false));
    EXPECT_EQ(codes.colorPrimaries, 2u);
    EXPECT_EQ(codes.transferCharacteristics, 2u);
    EXPECT_EQ(codes.matrixCoefficients, 2u);
    EXPECT_EQ(codes.sceneReferred, 0u);
    EXPECT_EQ(codes.fullRange, 0u);
}

TEST(ColourCodes, LinearEquivalentOfBT2020) {
    SEIColorCodesRec codes{1, 1, 1, 8, 0, 0, 0};
    ASSERT_TRUE(ZELColorSpaceToSEIColorCodes(ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 NCL"), codes, false));
    codes.transferCharacteristics = 8;  // ITU-T H.273: linear
    const ColorSpace linear = ZELColorSpaceFromSEIColorCodes(codes, false);
    ASSERT_TRUE(linear.IsModel());
    const TaggedColorSpace tags = TaggedColorSpaceFromID(linear.identifier);
    // Codes 9, 8, 9 match no predefined name, so these values, and the depth of 10, have travelled
    // through the code form of the identifier.
    EXPECT_EQ(tags.primaries, 9);
    EXPECT_EQ(tags.transfer, 8);
    EXPECT_EQ(tags.matrix, 9);
    EXPECT_EQ(tags.bitDepth, 10);

    // From "BT.2020 RGB Full" the same step lands on a predefined name.
    ASSERT_TRUE(
        ZELColorSpaceToSEIColorCodes(ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 RGB Full"), codes, false));
    // The call above has rewritten the record, so the transfer code must be set again. Codes 9, 8,
    // 0 at full range are a row of the table.
    codes.transferCharacteristics = 8;
    EXPECT_EQ(ZELColorSpaceFromSEIColorCodes(codes, false).identifier, "BT.2020 Linear RGB Full");
}

TEST(ColourCodes, ICtCpWorkingSpaces) {
    // Primaries 9, PQ 16 or HLG 18, ICtCp 14, 32-bit, narrow, scene flag.
    const ColorSpace pq = ZELColorSpaceFromSEIColorCodes({9, 16, 14, 32, 0, 0, 0}, false);
    // The name is found although its own depth is 10 and the codes say 32, because depth is
    // ignored when names are matched.
    EXPECT_EQ(pq.identifier, "BT.2100 ICtCp PQ");
    // With the scene flag set, referred becomes 1 while the name needs 2. The code form is used
    // instead, and that is why the depth of 32 survives.
    const ColorSpace hlgScene = ZELColorSpaceFromSEIColorCodes({9, 18, 14, 32, 0, 0, 1}, false);
    ASSERT_TRUE(hlgScene.IsModel());
    const TaggedColorSpace tags = TaggedColorSpaceFromID(hlgScene.identifier);
    EXPECT_EQ(tags.transfer, 18);
    EXPECT_EQ(tags.matrix, 14);
    EXPECT_EQ(tags.referred, 1);
    EXPECT_EQ(tags.bitDepth, 32);
    SEIColorCodesRec back{};
    ASSERT_TRUE(ZELColorSpaceToSEIColorCodes(hlgScene, back, false));
    EXPECT_EQ(back.sceneReferred, 1u);
    EXPECT_EQ(back.bitDepth, 32u);
}

TEST(ColourCodes, FlagsAreZeroOrOneAndOversizedCodesDescribeNothing) {
    // The fifth value is the range flag and the seventh the scene flag. Both 5 and 9 have to come
    // out as 1.
    const ColorSpace cs = ZELColorSpaceFromSEIColorCodes({1, 1, 0, 8, 5, 0, 9}, false);
    const TaggedColorSpace tags = TaggedColorSpaceFromID(cs.identifier);
    EXPECT_EQ(tags.fullRange, 1);
    EXPECT_EQ(tags.referred, 1);
    // 0x80000000 is 2147483648, one more than a signed 32-bit code can hold, so the result is an
    // empty space and not a negative code.
    EXPECT_TRUE(ZELColorSpaceFromSEIColorCodes({0x80000000u, 1, 1, 8, 0, 0, 0}, false).empty());
    EXPECT_TRUE(ZELColorSpaceFromSEIColorCodes({1, 0xFFFFFFFFu, 1, 8, 0, 0, 0}, false).empty());
    // A depth of 1000 does not fit a byte, yet the codes are not refused. The primaries survive,
    // and nothing is claimed here about the resulting depth.
    EXPECT_EQ(
        TaggedColorSpaceFromID(ZELColorSpaceFromSEIColorCodes({1, 1, 1, 1000, 0, 0, 0}, false).identifier).primaries,
        1);
}

}  // namespace
