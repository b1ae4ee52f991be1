// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <string>

#include "CSC/ColorSpaceQueries.h"
#include "CSC/ConvertFrame.h"
#include "krow.h"
#include "qex.h"
#include "support/lcms_profiles.h"
#include "support/scoped_ocio_variable.h"

namespace {

// Puts pairs of colour spaces to CSC::AreColorSpacesEquivalent and checks whether they count as
// the same colours for the given pixel formats. Small builders make the spaces from predefined
// names, ICC profiles or SEI codes, and Equivalent passes them on with one fixed flag. The first
// tests settle the cases decided by empty spaces, the colour-management switch and the formats;
// the later ones compare models, ICC profiles and OpenColorIO spaces. The switch and the
// OpenColorIO variable are state outside the spaces, so tests change them only through scoped
// objects.
constexpr zel::MatchColorSpaceFlag kFlag = zel::kMatchColorSpace_All;

zel::ColorSpace Named(const std::string& name) { return zel::ZELColorSpaceFromSDKPredefinedColorSpace(name); }
// The result is dereferenced at once, so the profile has to be one that converts to a colour
// space.
zel::ColorSpace ICC(const KROW::ProfileHandle& profile) { return *KROW::KROProfileToColorSpace(profile); }

zel::ColorSpace FromCodes(const zel::SEIColorCodesRec& codes) {
    return zel::ZELColorSpaceFromSEIColorCodes(codes, false);
}

// Both formats default to float BGRA, so a test that names none compares the spaces alone and
// stays clear of the rule on mixing RGB and YUV.
bool Equivalent(const zel::ColorSpace& a, const zel::ColorSpace& b,
                zel::PixelFormat fa = zel::kPixelFormat_BGRA_4444_32f,
                zel::PixelFormat fb = zel::kPixelFormat_BGRA_4444_32f) {
    return CSC::AreColorSpacesEquivalent(a, b, fa, fb, kFlag);
}

// Sets the switch for one scope. The old value is read in the initialiser list, before the body
// overwrites it, and the destructor puts it back even when an ASSERT leaves the test early.
class ScopedColorManagement {
public:
    explicit ScopedColorManagement(bool able) : old_(QEX::IsAbleToSupportColorManagement()) {
        QEX::SetAbleToSupportColorManagement(able);
    }
    ~ScopedColorManagement() { QEX::SetAbleToSupportColorManagement(old_); }

private:
    bool old_;
};

TEST(ColorSpaceEquivalence, EdgesAreEquivalentWithoutAskingAnyAuthority) {
    const zel::ColorSpace srgb = Named("sRGB"), p3 = ICC(KROW::GetImageP3KROProfile());
    EXPECT_TRUE(Equivalent(zel::ColorSpace(), p3));
    EXPECT_TRUE(Equivalent(srgb, zel::ColorSpace::NonColorManaged()));
    // The control for the switch below: the same pair has to differ here, or the true answer after
    // it would prove nothing.
    EXPECT_FALSE(Equivalent(srgb, p3));
    // Lives to the end of the test, so both remaining checks run with colour management off.
    ScopedColorManagement off(false);
    EXPECT_TRUE(Equivalent(srgb, p3));
    // Spaces and formats both differ here, RGB against YUV, and still the switch alone decides.
    EXPECT_TRUE(Equivalent(Named("ACES"), Named("BT.2100 PQ"), zel::kPixelFormat_BGRA_4444_8u,
                           zel::kPixelFormat_VUYA_4444_32f));
}

TEST(ColorSpaceEquivalence, BT709AndBT601FamilyIsEquivalentForEveryFormatPair) {
    const zel::PixelFormat formats[] = {zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_VUYA_4444_8u,
                                        zel::kPixelFormat_VUYA_4444_32f_709, zel::kPixelFormat_ARGB_4444_32f,
                                        zel::kPixelFormat_NTSCDV25};
    // Runs all 25 ordered pairs, so each format also meets itself and each mixed pair is asked
    // both ways round.
    for (zel::PixelFormat a : formats)
        for (zel::PixelFormat b : formats) {
            // Some of these pairs mix BGRA with VUYA, which the next test finds not equivalent for
            // sRGB. The answer for this family therefore has to take precedence over the RGB and
            // YUV rule.
            EXPECT_TRUE(Equivalent(Named("BT.709"), Named("BT.601 525"), a, b));
            EXPECT_TRUE(Equivalent(Named("BT.709 RGB Full"), Named("BT.601 625 RGB"), a, b));
        }
}

TEST(ColorSpaceEquivalence, RGBAndYUVOfAddressableFormatsAreNeverEquivalent) {
    // One space stands on both sides, so only the formats can change the answer.
    const zel::ColorSpace srgb = ICC(KROW::GetSRGBKroProfile());
    EXPECT_TRUE(Equivalent(srgb, srgb, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_ARGB_4444_32f));
    EXPECT_FALSE(Equivalent(srgb, srgb, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_VUYA_4444_8u));
    EXPECT_FALSE(Equivalent(srgb, srgb, zel::kPixelFormat_VUYA_4444_32f, zel::kPixelFormat_BGRA_4444_32f));
    // A DV format is not of the addressable kind, so the rule does not apply.
    EXPECT_TRUE(Equivalent(srgb, srgb, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_NTSCDV25));
}

TEST(ColorSpaceEquivalence, KindsDecideWhoIsAsked) {
    struct Case {
        const char* what;
        zel::ColorSpace a, b;
        bool equivalent;
    };
    // Only the flag is changed and the profile bytes stay those of sRGB, so a comparison of the
    // bytes alone would wrongly call the two forms equal.
    zel::ColorSpace linearSRGB = ICC(KROW::GetSRGBKroProfile());
    linearSRGB.isLinear = 1;
    // Pairs of models, models with ICC profiles and pairs of OpenColorIO spaces each have a true
    // and a false row, so a constant answer for one of these kinds cannot pass.
    const Case cases[] = {
        {"model pair, same tags", Named("BT.2100 PQ RGB"), FromCodes({9, 16, 0, 12, 0, 0, 0}), true},
        {"model pair, matrix differs", Named("BT.2100 PQ"), Named("BT.2100 PQ RGB"), false},
        {"model pair, range differs", Named("BT.2020 RGB"), Named("BT.2020 RGB Full"), false},
        {"model and its ICC profile", Named("sRGB"), ICC(KROW::GetSRGBKroProfile()), true},
        {"BT.709 model and OR709", Named("BT.709 RGB Full"), ICC(KROW::GetOR709KROProfile()), true},
        {"model and another gamut", Named("sRGB"), ICC(KROW::GetImageP3KROProfile()), false},
        {"camera log and ICC", Named("Sony S-Log3/S-Gamut3"), ICC(KROW::GetSRGBKroProfile()), false},
        {"camera log and OpenColorIO, by Guid", Named("Sony S-Log3/S-Gamut3"), Named("ACES"), false},
        {"OpenColorIO and a model with an equivalent", Named("ACES"), Named("BT.709 RGB Full"), false},
        {"ICC and its linear form", ICC(KROW::GetSRGBKroProfile()), linearSRGB, false},
        {"OpenColorIO pair, alias", Named("ACES"), zel::ColorSpace::OCIO("", "ACES2065-1"), true},
        {"OpenColorIO pair, different", Named("ACES"), zel::ColorSpace::OCIO("", "ACEScg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equivalent, Equivalent(c.a, c.b));
    }
}

TEST(ColorSpaceEquivalence, OpenColorIOWithoutProviderIsNotEquivalent) {
    {
        const ScopedOCIOVariable missing("/nonexistent/config.ocio");
        // Even a space compared with itself is not equivalent while its configuration cannot be
        // loaded.
        EXPECT_FALSE(Equivalent(Named("ACES"), Named("ACES")));
    }
    // Asked again once the variable's scope has ended: the false answer from the block above must
    // not have been kept.
    EXPECT_TRUE(Equivalent(Named("ACES"), Named("ACES")));
}

// A LUT profile whose colorimetric tables are sRGB's and whose perceptual ones read R G B as G B R:
// the converters transform perceptually, so it is not sRGB, and converting into it moves the
// channels. Judged colorimetrically it had been taken as sRGB and the pixels left alone.
TEST(ColorSpaceEquivalence, ICCProfilesAreJudgedUnderTheIntentThatConverts) {
    const zel::ColorSpace srgb = ICC(KROW::GetSRGBKroProfile());
    cmsHPROFILE reference = cmsOpenProfileFromMem(srgb.iccProfile->data(), cmsUInt32Number(srgb.iccProfile->size()));
    const lcms_profiles::Bytes bytes = lcms_profiles::RotatedPerceptualLUTProfile(reference);
    // Closed only after the rotated profile has been built from it.
    cmsCloseProfile(reference);
    const zel::ColorSpace rotated = zel::ColorSpace::ICC(bytes.data(), bytes.size(), "Rotated perceptual");
    EXPECT_FALSE(Equivalent(srgb, rotated));
    EXPECT_FALSE(Equivalent(rotated, srgb));
    // Shows that a profile of this kind is not refused as such, so the two false answers above
    // come from the difference in colours.
    EXPECT_TRUE(Equivalent(rotated, rotated));

    float pixel[4] = {0.2f, 0.5f, 0.8f, 1.0f};  // B G R A
    // Converts one pixel in place, as source and destination are the same array; a row is 16
    // bytes, four floats of four bytes.
    ASSERT_EQ(CSC::ConvertFrame(pixel, pixel, 1, 1, srgb, zel::kPixelFormat_BGRA_4444_32f, 16, rotated,
                                zel::kPixelFormat_BGRA_4444_32f, 16, zel::ColorManagementSettings()),
              0);
    // sRGB's R G B = (0.8, 0.5, 0.2) is the rotated profile's (0.2, 0.8, 0.5).
    EXPECT_NEAR(pixel[2], 0.2f, 0.01f);
    // Memory order is B G R A, so index 1 is green and index 0 blue. Pixels left alone would still
    // hold 0.5 and 0.2 here.
    EXPECT_NEAR(pixel[1], 0.8f, 0.01f);
    EXPECT_NEAR(pixel[0], 0.5f, 0.01f);
}

// Answers are kept by profile bytes: two profiles with one description and one colour-space name
// but different colours each keep their own answer, asked in either order and again.
TEST(ColorSpaceEquivalence, KeptAnswersBelongToTheProfileBytes) {
    const zel::ColorSpace srgb = ICC(KROW::GetSRGBKroProfile());
    // Version, curve and description are the same for both profiles; only the primaries vary, so
    // nothing but the colours tells them apart.
    auto display = [](const cmsCIExyYTRIPLE& primaries) {
        const lcms_profiles::Bytes bytes = lcms_profiles::Serialise(
            lcms_profiles::RGBProfile(4.3, primaries, lcms_profiles::SampledSRGBCurve(4096), "Display"));
        return zel::ColorSpace::ICC(bytes.data(), bytes.size(), "Display");
    };
    const zel::ColorSpace likeSRGB = display(lcms_profiles::kSRGBPrimaries);
    const zel::ColorSpace wide = display(lcms_profiles::kP3Primaries);
    // The test rests on this: with different identifiers, answers kept by name would pass as well.
    ASSERT_EQ(likeSRGB.identifier, wide.identifier);
    // The first round can fill the store, and the later ones ask when answers for both profiles
    // may already be in it.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(Equivalent(srgb, likeSRGB));
        // Follows the true answer for likeSRGB directly. Kept under the shared name, that answer
        // would come back here.
        EXPECT_FALSE(Equivalent(srgb, wide));
        EXPECT_FALSE(Equivalent(wide, likeSRGB));
        // Fresh blocks of the same bytes are the same question.
        const zel::ColorSpace again = zel::ColorSpace::ICC(wide.iccProfile->data(), wide.iccProfile->size(), "Display");
        EXPECT_FALSE(Equivalent(srgb, again));
        EXPECT_TRUE(Equivalent(again, wide));
    }
}

}  // namespace
