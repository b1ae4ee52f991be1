// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "CSC/ColorSpaceNames.h"
#include "CSC/ColorSpaceQueries.h"
#include "krow.h"

namespace {

// Checks queries that turn one colour space into another: its ICC equivalent, its linear form, the
// one a name stands for, and the one of the main display. Most tests start from a predefined name,
// which this helper turns into a colour space, and compare the answer with a profile built into
// KROW. Results are compared by Guid, by identifier or with KROProfilesMatch, depending on what
// the query promises to keep. The display test also changes a process-wide setting and a temporary
// file, so its steps depend on their order.
zel::ColorSpace Named(const std::string& name) { return zel::ZELColorSpaceFromSDKPredefinedColorSpace(name); }

// The rows pin down a search for name fragments. "BT.709 RGB Full" contains "BT.709" and so gets
// that profile, while "BT.2020 RGB" gets nothing although "BT.2020 RGB Full" has an equivalent.
// Likewise "BT.2100 PQ" matches but "BT.2100 ICtCp PQ" does not, because its words are not
// adjacent.
TEST(ICCEquivalentColorSpace, FragmentTableIsSearchedInItsOrder) {
    struct Case {
        const char* name;
        KROW::ProfileHandle (*expected)();  // null: no ICC equivalent
    };
    const Case cases[] = {
        {"BT.709 RGB Full", KROW::GetOR709KROProfile},  // "BT.709" wins before any later row
        {"BT.709", KROW::GetOR709KROProfile},
        {"BT.2020 RGB Full", KROW::GetOR2020KROProfile},
        {"sRGB", KROW::GetSRGBKroProfile},
        {"Image P3", KROW::GetImageP3KROProfile},
        {"BT.2100 HLG RGB", KROW::GetRec2100HLGKROProfile},
        {"BT.2100 PQ", KROW::GetRec2100PQKROProfile},
        {"DCDM X'Y'Z'", KROW::GetDCDMD65KROProfile},
        {"BT.2020 RGB", nullptr},
        {"BT.2100 ICtCp PQ", nullptr},
        {"P3D65 PQ", nullptr},
        {"xvYCC709", nullptr},
        {"Sony S-Log3/S-Gamut3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zel::ColorSpace model = Named(c.name);
        ASSERT_TRUE(model.IsModel());
        std::shared_ptr<zel::ColorSpace> icc = CSC::ICCEquivalentColorSpaceForColorSpace(model);
        // A row without a getter expects a null pointer, so the loop has to go on to the next row
        // before the checks below dereference the result.
        if (!c.expected) {
            EXPECT_FALSE(icc);
            continue;
        }
        // ASSERT leaves the test at once, which keeps a null result from being dereferenced in the
        // lines that follow.
        ASSERT_TRUE(icc);
        EXPECT_TRUE(icc->IsICC());
        EXPECT_EQ(KROW::KROProfileToColorSpace(c.expected())->identifier, icc->identifier);
        // Equal identifiers only show equal names, so the profile itself is compared as well.
        EXPECT_TRUE(KROW::KROProfilesMatch(KROW::GetKROProfileFromColorSpace(*icc), c.expected()));
    }
    // The search is byte-wise and case-sensitive.
    EXPECT_FALSE(CSC::ICCEquivalentColorSpaceForColorSpace(zel::ColorSpace::Model("bt.709")));
    EXPECT_TRUE(CSC::ICCEquivalentColorSpaceForColorSpace(zel::WorkingSpace::OR709()));
}

TEST(ICCEquivalentColorSpace, KeepsTheLinearFlagAndCopiesICCColourSpaces) {
    zel::ColorSpace icc = *KROW::KROProfileToColorSpace(KROW::GetImageP3KROProfile());
    // The flag is set by hand on a colour space that is already ICC. The query must then hand back
    // an equal colour space with the flag still set, not the plain built-in profile.
    icc.isLinear = 1;
    std::shared_ptr<zel::ColorSpace> copy = CSC::ICCEquivalentColorSpaceForColorSpace(icc);
    ASSERT_TRUE(copy);
    EXPECT_EQ(icc.ToGuid(), copy->ToGuid());
    EXPECT_EQ(1, copy->isLinear);

    // Here the result is looked up from the name instead of copied, so the flag has to be carried
    // over from the model colour space to the ICC one.
    zel::ColorSpace model = Named("sRGB");
    model.isLinear = 1;
    ASSERT_TRUE(CSC::ICCEquivalentColorSpaceForColorSpace(model));
    EXPECT_EQ(1, CSC::ICCEquivalentColorSpaceForColorSpace(model)->isLinear);

    // An empty colour space, ACES and the non-colour-managed one each give a null pointer, which
    // callers have to check for.
    EXPECT_FALSE(CSC::ICCEquivalentColorSpaceForColorSpace(zel::ColorSpace()));
    EXPECT_FALSE(CSC::ICCEquivalentColorSpaceForColorSpace(Named("ACES")));
    EXPECT_FALSE(CSC::ICCEquivalentColorSpaceForColorSpace(zel::ColorSpace::NonColorManaged()));
}

TEST(LinearEquivalentColorSpace, ModelColourSpaceGetsTheLinearTransferCharacteristic) {
    const zel::ColorSpace bt2020 = Named("BT.2020 RGB Full");
    // The linear form is still a model colour space. Its SEI codes are read next to those of the
    // source to show that the transfer code becomes 8 while primaries, matrix and range stay the
    // same.
    const zel::ColorSpace linear = CSC::ZELColorSpaceToEquivalentLinearColorSpace(bt2020);
    EXPECT_TRUE(linear.IsModel());
    EXPECT_EQ(1, linear.isLinear);
    zel::SEIColorCodesRec before, after;
    ASSERT_TRUE(zel::ZELColorSpaceToSEIColorCodes(bt2020, before, false));
    ASSERT_TRUE(zel::ZELColorSpaceToSEIColorCodes(linear, after, false));
    EXPECT_EQ(8u, after.transferCharacteristics);  // ITU-T H.273: linear
    EXPECT_EQ(before.colorPrimaries, after.colorPrimaries);
    EXPECT_EQ(before.matrixCoefficients, after.matrixCoefficients);
    EXPECT_EQ(before.fullRange, after.fullRange);
    // Registered, so it can be found again by its Guid.
    zel::ColorSpace found;
    EXPECT_TRUE(zel::FindColorSpaceInCache(linear.ToGuid(), found));
}

TEST(LinearEquivalentColorSpace, OtherKindsAsTheRulesSay) {
    // ACES comes back with the same Guid, and an empty colour space stays empty, so callers get a
    // colour space by value and need no null check.
    const zel::ColorSpace aces = Named("ACES");
    EXPECT_EQ(aces.ToGuid(), CSC::ZELColorSpaceToEquivalentLinearColorSpace(aces).ToGuid());
    EXPECT_TRUE(CSC::ZELColorSpaceToEquivalentLinearColorSpace(zel::ColorSpace()).empty());

    // For an ICC colour space the linear form is again ICC, and its profile must match the one
    // KROW derives from the same sRGB profile.
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    const zel::ColorSpace linear = CSC::ZELColorSpaceToEquivalentLinearColorSpace(srgb);
    ASSERT_TRUE(linear.IsICC());
    EXPECT_TRUE(KROW::KROProfilesMatch(KROW::GetKROProfileFromColorSpace(linear),
                                       KROW::GetLinearRGBProfile(KROW::GetSRGBKroProfile())));

    // Bytes that are no profile have no linear form: the colour space comes back as it was.
    const char junk[] = "not a profile at all, not even close to one";
    const zel::ColorSpace broken = zel::ColorSpace::ICC(junk, sizeof junk, "junk");
    EXPECT_EQ(broken.ToGuid(), CSC::ZELColorSpaceToEquivalentLinearColorSpace(broken).ToGuid());
}

TEST(ColorSpaceFromString, NamesWithAndWithoutICCEquivalent) {
    // The last argument chooses the kind of result: false keeps the model colour space of that
    // name, true asks for its ICC equivalent.
    const zel::ColorSpace model =
        CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string("sRGB")), false);
    EXPECT_TRUE(model.IsModel());
    EXPECT_EQ("sRGB", model.identifier);

    const zel::ColorSpace icc =
        CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string("sRGB")), true);
    ASSERT_TRUE(icc.IsICC());
    EXPECT_TRUE(KROW::KROProfilesMatch(KROW::GetKROProfileFromColorSpace(icc), KROW::GetSRGBKroProfile()));

    // A camera log has no ICC equivalent: the engine's OR709 colour space stands in.
    const zel::ColorSpace log =
        CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(CSC::kColorSpaceName_SonySLog3_SGamut3), true);
    ASSERT_TRUE(log.IsICC());
    EXPECT_TRUE(KROW::KROProfilesMatch(KROW::GetKROProfileFromColorSpace(log), KROW::GetOR709KROProfile()));
}

TEST(ColorSpaceNames, The45ConstantsAreThePredefinedNames) {
    const zel::UTF8String* constants[] = {
        &CSC::kColorSpaceName_ACES,
        &CSC::kColorSpaceName_NonColorManaged,
        &CSC::kColorSpaceName_BT2020LinearRGBFull,
        &CSC::kColorSpaceName_BT2020RGBFull,
        &CSC::kColorSpaceName_BT2100HLGRGBFull,
        &CSC::kColorSpaceName_BT2100PQRGBFull,
        &CSC::kColorSpaceName_BT709RGBFull,
        &CSC::kColorSpaceName_BT2020NCL,
        &CSC::kColorSpaceName_BT2020RGB,
        &CSC::kColorSpaceName_BT2100HLGRGB,
        &CSC::kColorSpaceName_BT2100HLG,
        &CSC::kColorSpaceName_BT2100ICtCpHLG,
        &CSC::kColorSpaceName_BT2100ICtCpPQ,
        &CSC::kColorSpaceName_BT2100PQRGB,
        &CSC::kColorSpaceName_BT2100PQ,
        &CSC::kColorSpaceName_BT601525RGB,
        &CSC::kColorSpaceName_BT601525,
        &CSC::kColorSpaceName_BT601625RGB,
        &CSC::kColorSpaceName_BT601625,
        &CSC::kColorSpaceName_BT709RGB,
        &CSC::kColorSpaceName_BT709,
        &CSC::kColorSpaceName_CanonLog2_Rec2020,
        &CSC::kColorSpaceName_CanonLog3_Rec2020,
        &CSC::kColorSpaceName_CanonLog_Rec2020,
        &CSC::kColorSpaceName_CanonLog2_Rec709,
        &CSC::kColorSpaceName_CanonLog3_Rec709,
        &CSC::kColorSpaceName_CanonLog_Rec709,
        &CSC::kColorSpaceName_CanonLog2_CinemaGamut,
        &CSC::kColorSpaceName_CanonLog3_CinemaGamut,
        &CSC::kColorSpaceName_CanonLog_CinemaGamut,
        &CSC::kColorSpaceName_CanonLog2_DCIP3,
        &CSC::kColorSpaceName_CanonLog3_DCIP3,
        &CSC::kColorSpaceName_CanonLog_DCIP3,
        &CSC::kColorSpaceName_CinemaMezzanine,
        &CSC::kColorSpaceName_DCDMXYZ,
        &CSC::kColorSpaceName_ImageP3,
        &CSC::kColorSpaceName_P3D65PQFull,
        &CSC::kColorSpaceName_P3D65PQ,
        &CSC::kColorSpaceName_PanasonicVLog_VGamut,
        &CSC::kColorSpaceName_sRGB,
        &CSC::kColorSpaceName_SonySLog3_Rec2020,
        &CSC::kColorSpaceName_SonySLog3_SGamut3Cine,
        &CSC::kColorSpaceName_SonySLog3_SGamut3,
        &CSC::kColorSpaceName_SonySLog2_SGamut,
        &CSC::kColorSpaceName_xvYCC709,
    };
    std::set<std::string> ours;
    // The length is passed along with the pointer, so the whole constant is compared and not just
    // the part before a zero byte.
    for (const zel::UTF8String* c : constants) ours.emplace(c->data(), c->size());
    const std::vector<std::string>& known = zel::PredefinedColorSpaceNames();
    // A set drops duplicates, so two constants with the same text would leave fewer than 45
    // entries. The comparison after it then fails for a name missing on either side.
    EXPECT_EQ(45u, ours.size());
    EXPECT_EQ(std::set<std::string>(known.begin(), known.end()), ours);
    EXPECT_EQ("DCDM X'Y'Z'", std::string(CSC::kColorSpaceName_DCDMXYZ.c_str()));
    EXPECT_EQ("Canon Log2/Rec. 709", std::string(CSC::kColorSpaceName_CanonLog2_Rec709.c_str()));
}

TEST(MainDisplayColorSpace, FollowsTheDisplayProfileSettingOnEveryCall) {
    // An empty path means that no display profile is set, and the query then returns an empty
    // colour space.
    KROW::SetMainMonitorProfilePath("");
    EXPECT_TRUE(CSC::GetMainDisplayColorSpace().empty());

    const std::string path = testing::TempDir() + "queries_display_test.icc";
    // Replaces the file at the same path with the bytes of another profile. Truncating matters
    // because a shorter profile would otherwise keep the tail of the longer one.
    auto write = [&](const KROW::ProfileHandle& profile) {
        auto cs = KROW::KROProfileToColorSpace(profile);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(cs->iccProfile->data()), std::streamsize(cs->iccProfile->size()));
    };
    write(KROW::GetImageP3KROProfile());
    KROW::SetMainMonitorProfilePath(path);
    zel::ColorSpace display = CSC::GetMainDisplayColorSpace();
    ASSERT_TRUE(display.IsICC());
    EXPECT_EQ("Image P3", display.identifier);

    // Only the contents of the file change here and the path is not set again, so the new name can
    // only appear if the query reads the file anew.
    write(KROW::GetSRGBKroProfile());
    EXPECT_EQ("sRGB IEC61966-2.1", CSC::GetMainDisplayColorSpace().identifier);
    // The path is a setting shared by the whole process, so it is cleared before the file it names
    // is removed.
    KROW::SetMainMonitorProfilePath("");
    std::remove(path.c_str());
}

}  // namespace
