// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "krow.h"
#include "support/lcms_profiles.h"

namespace {

using KROW::ProfileHandle;

using lcms_profiles::Serialise;

// Exercises a colour-management wrapper built on LittleCMS by comparing profiles, running pixels
// through transforms and checking the numbers against published constants. Foreign ICC bytes enter
// through FromBytes, while Convert builds a transform and pushes one float pixel through it.
// SRGBDecode and SRGBEncode compute expected values separately from the wrapper, so an error in
// its curves cannot cancel out. The monitor tests share one path setting that outlives each call,
// so they put it back to empty before they end.
ProfileHandle FromBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "test") {
    return KROW::GetKROProfileFromColorSpace(zel::ColorSpace::ICC(bytes.data(), bytes.size(), name));
}

// LittleCMS's own sRGB profile: a different construction and tag layout from the wrapper's.
std::vector<std::uint8_t> LittleCMSSRGB() { return Serialise(cmsCreate_sRGBProfile()); }

// An sRGB profile in the style of the classic v2 files: the D50-adapted colorants published with
// IEC 61966-2-1 and a 1024-entry sampled curve.
std::vector<std::uint8_t> ClassicV2SRGB() {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    // LittleCMS consults the profile version when it picks the stored type of a tag, so the
    // version has to be set before the first tag is written.
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigDisplayClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigXYZData);
    lcms_profiles::WritePublishedSRGBColorants(p);
    cmsToneCurve* curve = lcms_profiles::SampledSRGBCurve(1024);
    cmsWriteTag(p, cmsSigRedTRCTag, curve);
    cmsWriteTag(p, cmsSigGreenTRCTag, curve);
    cmsWriteTag(p, cmsSigBlueTRCTag, curve);
    // cmsWriteTag stores its own copy of the curve. That is why one curve can serve three tags and
    // be freed before the profile is serialised.
    cmsFreeToneCurve(curve);
    lcms_profiles::Describe(p, "sRGB IEC61966-2.1 (v2 style)");
    return Serialise(p);
}

// The field order is the memory order of kPacking_BGRA, so the address of one struct can be passed
// as a 16-byte pixel.
struct BGRAf {
    float b, g, r, a;
};

// Applies the transform to one float BGRA pixel given as R, G, B.
BGRAf Convert(const ProfileHandle& from, const ProfileHandle& to, float r, float g, float b, float a = 0.25f) {
    KROW::TransformHandle t = KROW::GetKROTransform(from, to);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. With an empty transform the code carries on to the apply call, which then
    // reports a non-zero error as well.
    EXPECT_TRUE(t);
    // The arguments arrive as R, G, B and are stored as B, G, R: a call with 1.5, 0.5, -0.1 fills
    // the struct with -0.1, 0.5, 1.5 and the alpha.
    BGRAf px{b, g, r, a};
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    // One pixel in one row, 4 bytes per channel, with the struct size as the row stride. The
    // conversion is in place, so px holds the result afterwards.
    EXPECT_EQ(0, KROW::ApplyKROTransform(t, &px, sizeof px, 4, 1, 1, KROW::kPacking_BGRA, &options));
    return px;
}

// Negative input takes the linear branch, which keeps pow away from a negative base and a NaN
// result: -0.1 gives about -0.0077. An input of 0.5 takes the power branch and gives about 0.214.
double SRGBDecode(double v) {  // IEC 61966-2-1, extended to all reals as the wrapper does
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// Inverse of SRGBDecode. The two thresholds meet, since 0.04045 / 12.92 is about 0.0031308, and
// negative values stay on the linear branch here too.
double SRGBEncode(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

TEST(KROWBuiltinProfiles, EveryBuiltinBecomesAnICCColourSpaceNamedAfterItsDescription) {
    struct Case {
        // A function pointer, not a handle, so that each profile is created inside the loop, where
        // the trace already names the case if it fails.
        ProfileHandle (*get)();
        const char* description;
    };
    const Case cases[] = {{KROW::GetOR709KROProfile, "OR709"},
                          {KROW::GetOR2020KROProfile, "OR2020"},
                          {KROW::GetSRGBKroProfile, "sRGB IEC61966-2.1"},
                          {KROW::GetImageP3KROProfile, "Image P3"},
                          {KROW::GetRec2100HLGKROProfile, "Rec2100 HLG"},
                          {KROW::GetRec2100PQKROProfile, "Rec2100 PQ"},
                          {KROW::GetDCDMD65KROProfile, "DCDM X'Y'Z' D65"},
                          {KROW::GetXYZD65KROProfile, "XYZ D65"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ProfileHandle profile = c.get();
        // The fatal assertions guard the dereferences further down, so the first builtin that
        // fails ends the test and later ones are not tried.
        ASSERT_TRUE(profile);
        auto colorSpace = KROW::KROProfileToColorSpace(profile);
        ASSERT_TRUE(colorSpace);
        EXPECT_TRUE(colorSpace->IsICC());
        // The description must survive unchanged as the colour space identifier, so renaming a
        // builtin means changing the table above.
        EXPECT_EQ(c.description, colorSpace->identifier);
        ASSERT_TRUE(colorSpace->iccProfile);
        // The colour space's bytes are a complete profile of the same colour.
        ProfileHandle again = KROW::GetKROProfileFromColorSpace(*colorSpace);
        ASSERT_TRUE(again);
        EXPECT_TRUE(KROW::KROProfilesMatch(profile, again));
    }
}

TEST(KROWProfilesMatch, ComparesColorimetryNotBytes) {
    const ProfileHandle builtin = KROW::GetSRGBKroProfile();
    // The builtin is the first argument here and the second on the next line, so a match is shown
    // with it on either side.
    EXPECT_TRUE(KROW::KROProfilesMatch(builtin, FromBytes(LittleCMSSRGB())));
    // A curve of 1024 samples only approximates the analytic one, so the comparison has to
    // tolerate small differences to accept this pair.
    EXPECT_TRUE(KROW::KROProfilesMatch(FromBytes(ClassicV2SRGB()), builtin));
    EXPECT_FALSE(KROW::KROProfilesMatch(builtin, KROW::GetImageP3KROProfile()));
    EXPECT_FALSE(KROW::KROProfilesMatch(builtin, KROW::GetOR709KROProfile()));  // same primaries, other curve
    EXPECT_FALSE(KROW::KROProfilesMatch(KROW::GetOR709KROProfile(), KROW::GetOR2020KROProfile()));
    // The linear profile keeps the colorants, so only the curves can tell these two apart.
    EXPECT_FALSE(KROW::KROProfilesMatch(builtin, KROW::GetLinearRGBProfile(builtin)));
    EXPECT_FALSE(KROW::KROProfilesMatch(builtin, ProfileHandle()));
    // Two empty handles do not match either: no profile is not treated as a colour of its own.
    EXPECT_FALSE(KROW::KROProfilesMatch(ProfileHandle(), ProfileHandle()));
}

// The intents of _t_KRO_Options: perceptual 0, relative colorimetric 1, saturation 2, absolute 3.
TEST(KROWProfilesMatch, UnderAnIntentLUTProfilesAreSampledInIt) {
    const ProfileHandle builtin = KROW::GetSRGBKroProfile();
    const auto& bytes = *KROW::KROProfileToColorSpace(builtin)->iccProfile;
    cmsHPROFILE reference = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    const ProfileHandle rotated = FromBytes(lcms_profiles::RotatedPerceptualLUTProfile(reference));
    // The reference is needed only while the LUT profile's bytes are built, so it can be closed
    // before the comparisons.
    cmsCloseProfile(reference);
    ASSERT_TRUE(rotated);
    // Its colorimetric tables are sRGB's, its perceptual ones are not.
    EXPECT_TRUE(KROW::KROProfilesMatch(builtin, rotated));
    EXPECT_TRUE(KROW::KROProfilesMatch(builtin, rotated, 1));
    // Intent 0 selects the perceptual tables, where the two profiles differ. The next line swaps
    // the arguments, because the answer must not depend on which side holds the LUT.
    EXPECT_FALSE(KROW::KROProfilesMatch(builtin, rotated, 0));
    EXPECT_FALSE(KROW::KROProfilesMatch(rotated, builtin, 0));
    // Matching itself under intent 0 shows that the two mismatches above come from the table
    // contents and not from LUT profiles being refused under that intent.
    EXPECT_TRUE(KROW::KROProfilesMatch(rotated, rotated, 0));
    // Matrix-shaper pairs answer as they do without an intent, under every intent.
    for (std::uint32_t intent = 0; intent < 4; ++intent) {
        SCOPED_TRACE(intent);
        EXPECT_TRUE(KROW::KROProfilesMatch(builtin, FromBytes(LittleCMSSRGB()), intent));
        EXPECT_TRUE(KROW::KROProfilesMatch(FromBytes(ClassicV2SRGB()), builtin, intent));
        EXPECT_FALSE(KROW::KROProfilesMatch(builtin, KROW::GetImageP3KROProfile(), intent));
        EXPECT_FALSE(KROW::KROProfilesMatch(builtin, KROW::GetOR709KROProfile(), intent));
    }
    // Both sides are the same handle, so the false can only come from the intent: the range check
    // has to win over any shortcut for identical profiles.
    EXPECT_FALSE(KROW::KROProfilesMatch(builtin, builtin, 4));  // no such intent
}

TEST(KROWProfiles, BadBytesGiveNoProfileAndPrintNothing) {
    std::vector<std::uint8_t> valid = LittleCMSSRGB();
    std::vector<std::uint8_t> garbage(600);
    // A repeatable pattern, starting 11, 48, 85, that lacks the ICC signature: byte 36, where a
    // header has the 'a' of 'acsp', is 36 * 37 + 11 = 1343, which wraps to 63.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // 200 bytes hold the 128-byte header, the 4-byte tag count and five whole 12-byte tag entries,
    // but none of the tag data they refer to.
    std::vector<std::uint8_t> truncated(valid.begin(), valid.begin() + 200);
    // Exactly the ICC header, ending before the tag count.
    std::vector<std::uint8_t> header(valid.begin(), valid.begin() + 128);
    std::vector<std::uint8_t> badTags = valid;
    // Offset 132 skips the header and the tag count, so the count stays plausible while five
    // entries and the signature of the sixth are overwritten.
    std::memset(badTags.data() + 132, 0xFF, 64);  // tag table pointing far outside the data

    // Capturing runs until GetCapturedStderr below, so a message printed by any call in between
    // fails the test. The checks after that point look only at return values.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FromBytes(garbage));
    EXPECT_FALSE(FromBytes(header));
    EXPECT_FALSE(FromBytes({}));
    // Whatever profile parses from damaged bytes must not yield a working transform by accident.
    for (const auto* damaged : {&truncated, &badTags}) {
        ProfileHandle p = FromBytes(*damaged);
        // Either outcome is accepted for the parse itself. If a profile does come back, the
        // refusal has to happen when the transform is built.
        if (p) {
            EXPECT_FALSE(KROW::GetKROTransform(p, KROW::GetSRGBKroProfile()));
        }
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    EXPECT_FALSE(KROW::GetKROProfileFromColorSpace(zel::ColorSpace()));
    // A model colour space is refused even when its name is that of a builtin, so names are not
    // looked up here.
    EXPECT_FALSE(KROW::GetKROProfileFromColorSpace(zel::ColorSpace::Model("sRGB")));
    // Empty handles must pass through each of these entry points as an empty result, which lets
    // callers chain them and test only the last one.
    EXPECT_FALSE(KROW::GetKROTransform(ProfileHandle(), KROW::GetSRGBKroProfile()));
    EXPECT_FALSE(KROW::KROProfileToColorSpace(ProfileHandle()));
    EXPECT_FALSE(KROW::GetLinearRGBProfile(ProfileHandle()));
}

TEST(KROWTransforms, FloatTransformsKeepValuesOutsideZeroToOne) {
    const ProfileHandle srgb = KROW::GetSRGBKroProfile();
    const ProfileHandle linear = KROW::GetLinearRGBProfile(srgb);
    ASSERT_TRUE(linear);
    // IEC 61966-2-1 decoding: 1.5 -> ((1.5 + 0.055) / 1.055)^2.4; -0.1 -> -0.1 / 12.92.
    BGRAf px = Convert(srgb, linear, 1.5f, 0.5f, -0.1f);
    // The expected value is about 2.54, far above 1, so clipping on either side of the transform
    // would show.
    EXPECT_NEAR(SRGBDecode(1.5), px.r, 1e-4);
    EXPECT_NEAR(SRGBDecode(0.5), px.g, 1e-5);
    EXPECT_NEAR(-0.1 / 12.92, px.b, 1e-5);
    // Exact equality is deliberate: alpha has to be carried over, not converted, and 0.25 has an
    // exact float representation.
    EXPECT_EQ(0.25f, px.a);

    // Back again, and across gamuts: P3 green lies outside sRGB, so in linear sRGB it has a
    // negative red and a green above 1, neither clipped.
    BGRAf back = Convert(linear, srgb, px.r, px.g, px.b);
    EXPECT_NEAR(1.5, back.r, 1e-4);
    EXPECT_NEAR(-0.1, back.b, 1e-4);
    BGRAf p3Green = Convert(KROW::GetImageP3KROProfile(), linear, 0.0f, 1.0f, 0.0f);
    // The true values are near -0.225 for red and 1.042 for green, so the bounds leave room for
    // rounding but not for a clip to 0 or 1.
    EXPECT_LT(p3Green.r, -0.2f);
    EXPECT_GT(p3Green.g, 1.0f);

    // BT.1886 (gamma 2.4) display white doubled: 2^2.4.
    BGRAf bright =
        Convert(KROW::GetOR709KROProfile(), KROW::GetLinearRGBProfile(KROW::GetOR709KROProfile()), 2.0f, 1.0f, 0.5f);
    // About 5.28. The blue channel below checks the same curve inside the normal range, at about
    // 0.19.
    EXPECT_NEAR(std::pow(2.0, 2.4), bright.r, 1e-3);
    EXPECT_NEAR(std::pow(0.5, 2.4), bright.b, 1e-5);
}

TEST(KROWTransforms, SRGBToP3FollowsThePublishedLinearMatrix) {
    // Linear sRGB to linear Display P3 (both D65), from the primaries of IEC 61966-2-1 and
    // SMPTE EG 432-1: rows (0.8225, 0.1774, 0.0000), (0.0332, 0.9669, 0.0000), (0.0171, 0.0724, 0.9108).
    const double m[3][3] = {{0.8225, 0.1774, 0.0}, {0.0332, 0.9669, 0.0}, {0.0171, 0.0724, 0.9108}};
    const double rgb[3] = {0.9, 0.4, 0.2};
    // The matrix holds only for linear light, so the signal is decoded first and encoded again
    // after the product.
    const double lin[3] = {SRGBDecode(rgb[0]), SRGBDecode(rgb[1]), SRGBDecode(rgb[2])};
    double expected[3];
    // For red, 0.8225 * 0.787 + 0.1774 * 0.133 is about 0.671, which encodes to about 0.839.
    // Skipping the decode would give a visibly different number.
    for (int i = 0; i < 3; ++i) expected[i] = SRGBEncode(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2]);
    BGRAf px = Convert(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile(), 0.9f, 0.4f, 0.2f);
    // The coefficients have four decimals, so the tolerance cannot be much tighter than 1e-3.
    EXPECT_NEAR(expected[0], px.r, 1e-3);
    EXPECT_NEAR(expected[1], px.g, 1e-3);
    EXPECT_NEAR(expected[2], px.b, 1e-3);
}

TEST(KROWTransforms, XYZD65ProfileGivesCIEXYZ) {
    // IEC 61966-2-1: linear sRGB red is XYZ (0.4124, 0.2126, 0.0193); white is D65
    // (0.9505, 1.0000, 1.0890).
    const ProfileHandle srgb = KROW::GetSRGBKroProfile(), xyz = KROW::GetXYZD65KROProfile();
    BGRAf red = Convert(srgb, xyz, 1, 0, 0);
    // With this profile as the destination, the r, g and b fields carry X, Y and Z.
    EXPECT_NEAR(0.4124, red.r, 1e-3);
    EXPECT_NEAR(0.2126, red.g, 1e-3);
    EXPECT_NEAR(0.0193, red.b, 1e-3);
    BGRAf white = Convert(srgb, xyz, 1, 1, 1);
    // The D65 values show that the result is not left relative to the D50 white of the ICC
    // connection space, where Z of white would be about 0.825 instead of 1.089.
    EXPECT_NEAR(0.9505, white.r, 1e-3);
    EXPECT_NEAR(1.0000, white.g, 1e-3);
    EXPECT_NEAR(1.0890, white.b, 1e-3);
}

TEST(KROWTransforms, HDRProfilesPutReferenceWhiteAtTheirPublishedSignal) {
    // ITU-R BT.2408: 203 cd/m² reference white is PQ signal 0.58 and HLG signal 0.75.
    const ProfileHandle srgb = KROW::GetSRGBKroProfile();
    BGRAf pq = Convert(srgb, KROW::GetRec2100PQKROProfile(), 1, 1, 1);
    // sRGB white is placed at 203 cd/m² and not at the 10000 cd/m² peak, so it lands a little
    // above the middle of the PQ range.
    EXPECT_NEAR(0.5807, pq.g, 3e-3);
    BGRAf hlg = Convert(srgb, KROW::GetRec2100HLGKROProfile(), 1, 1, 1);
    EXPECT_NEAR(0.75, hlg.g, 3e-3);
    // PQ peak (10000 cd/m²) is 10000 / 203 times reference white, kept in float.
    BGRAf peak =
        Convert(KROW::GetRec2100PQKROProfile(), KROW::GetLinearRGBProfile(KROW::GetOR2020KROProfile()), 1, 1, 1);
    // About 49.26. The destination has the same BT.2020 primaries, so this depends on the curve
    // and the scaling alone, and 0.05 allows an error of roughly 0.1 percent.
    EXPECT_NEAR(10000.0 / 203.0, peak.g, 0.05);

    // SMPTE ST 428-1: D65 white at 48 cd/m² is X'Y'Z' = (XYZ * 48 / 52.37)^(1 / 2.6).
    BGRAf dcdm = Convert(srgb, KROW::GetDCDMD65KROProfile(), 1, 1, 1);
    // The three results are about 0.948, 0.967 and 0.999: Z of D65 white nearly fills the signal
    // range, so a slightly larger scale would push it past 1.
    EXPECT_NEAR(std::pow(0.9505 * 48 / 52.37, 1 / 2.6), dcdm.r, 1e-3);
    EXPECT_NEAR(std::pow(1.0000 * 48 / 52.37, 1 / 2.6), dcdm.g, 1e-3);
    EXPECT_NEAR(std::pow(1.0890 * 48 / 52.37, 1 / 2.6), dcdm.b, 1e-3);
}

TEST(KROWTransforms, EveryPackingConvertsInPlaceAndLeavesAlphaAlone) {
    const KROW::TransformHandle t = KROW::GetKROTransform(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile());
    ASSERT_TRUE(t);
    // The initialiser is in B, G, R order, so this is R 0.9, G 0.4, B 0.2. Its converted value is
    // the yardstick for the other packings below, which start from the same colour.
    BGRAf reference{0.2f, 0.4f, 0.9f, 0.0f};
    ASSERT_EQ(0, KROW::ApplyKROTransform(t, &reference, 16, 4, 1, 1, KROW::kPacking_BGRA, nullptr));

    // Two rows with padding between them; the second row's pixel is the one checked.
    float argbf[2][8] = {{}, {0.5f, 0.9f, 0.4f, 0.2f}};
    // Each row is 32 bytes but its pixel fills only 16. Stepping by pixel size instead of by the
    // stride would land in the padding of the first row and leave the checked pixel unconverted.
    ASSERT_EQ(0, KROW::ApplyKROTransform(t, argbf, 32, 4, 1, 2, KROW::kPacking_fRGB, nullptr));
    EXPECT_EQ(0.5f, argbf[1][0]);
    EXPECT_NEAR(reference.r, argbf[1][1], 1e-6);
    EXPECT_NEAR(reference.g, argbf[1][2], 1e-6);
    EXPECT_NEAR(reference.b, argbf[1][3], 1e-6);

    std::uint8_t bgra8[4] = {51, 102, 230, 77};  // R 0.9, G 0.4, B 0.2
    ASSERT_EQ(0, KROW::ApplyKROTransform(t, bgra8, 4, 1, 1, 1, KROW::kPacking_bgra, nullptr));
    EXPECT_EQ(77, bgra8[3]);
    // 230 / 255 is 0.902, not 0.9, and the result is rounded to a whole step again, hence a
    // tolerance above one step.
    EXPECT_NEAR(reference.r * 255, bgra8[2], 1.5);
    EXPECT_NEAR(reference.g * 255, bgra8[1], 1.5);
    EXPECT_NEAR(reference.b * 255, bgra8[0], 1.5);

    std::uint8_t argb8[4] = {200, 230, 102, 51};
    ASSERT_EQ(0, KROW::ApplyKROTransform(t, argb8, 4, 1, 1, 1, KROW::kPacking_prgb, nullptr));
    // Alpha comes first in this packing, so byte 0 must stay as it was and red moves to byte 1.
    EXPECT_EQ(200, argb8[0]);
    EXPECT_NEAR(reference.r * 255, argb8[1], 1.5);
    EXPECT_NEAR(reference.b * 255, argb8[3], 1.5);

    // 15u: white is 32768.
    std::uint16_t argb15[4] = {12345, 29491, 13107, 6554};  // 0.9, 0.4, 0.2 of 32768
    ASSERT_EQ(0, KROW::ApplyKROTransform(t, argb15, 8, 2, 1, 1, KROW::kPacking_XRGB, nullptr));
    EXPECT_EQ(12345, argb15[0]);
    // 40 out of 32768 is about 0.12 percent, which covers the rounding of the integer input.
    EXPECT_NEAR(reference.r * 32768, argb15[1], 40);
    EXPECT_NEAR(reference.g * 32768, argb15[2], 40);
    EXPECT_NEAR(reference.b * 32768, argb15[3], 40);
    std::uint16_t white15[4] = {1, 32768, 32768, 32768};
    // White must stay at 32768. Treating the channel as full 16-bit, with white at 65535, would
    // put the input near half signal and miss this value.
    ASSERT_EQ(0, KROW::ApplyKROTransform(t, white15, 8, 2, 1, 1, KROW::kPacking_XRGB, nullptr));
    for (int c = 1; c < 4; ++c) EXPECT_NEAR(32768, white15[c], 2);
}

TEST(KROWTransforms, BadArgumentsAreRefused) {
    const KROW::TransformHandle t = KROW::GetKROTransform(KROW::GetSRGBKroProfile(), KROW::GetImageP3KROProfile());
    float px[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const _t_KRO_Options options{};
    // Everything but the packing is valid here, and each call below likewise breaks one thing, so
    // the error code can be tied to one cause.
    EXPECT_EQ(KROW::kKROErrorUnsupportedPacking, KROW::ApplyKROTransform(t, px, 16, 4, 1, 1, 0x41424344, &options));
    EXPECT_EQ(KROW::kKROErrorBadArgument,
              KROW::ApplyKROTransform(t, nullptr, 16, 4, 1, 1, KROW::kPacking_BGRA, &options));
    EXPECT_EQ(KROW::kKROErrorBadArgument,
              KROW::ApplyKROTransform(KROW::TransformHandle(), px, 16, 4, 1, 1, KROW::kPacking_BGRA, &options));
    // One byte per channel contradicts a float packing.
    EXPECT_EQ(KROW::kKROErrorBadArgument, KROW::ApplyKROTransform(t, px, 16, 1, 1, 1, KROW::kPacking_BGRA, &options));
    // A stride of 8 bytes cannot hold one 16-byte pixel.
    EXPECT_EQ(KROW::kKROErrorBadArgument, KROW::ApplyKROTransform(t, px, 8, 4, 1, 1, KROW::kPacking_BGRA, &options));
    EXPECT_EQ(KROW::kKROErrorBadArgument, KROW::ApplyKROTransform(t, px, 16, 4, -1, 1, KROW::kPacking_BGRA, &options));
    // The first field is the intent, and 7 lies outside 0 to 3.
    const _t_KRO_Options badIntent{7, 0};
    EXPECT_EQ(KROW::kKROErrorBadArgument, KROW::ApplyKROTransform(t, px, 16, 4, 1, 1, KROW::kPacking_BGRA, &badIntent));
    // An empty area is a success that does nothing, unlike the negative width above.
    EXPECT_EQ(0, KROW::ApplyKROTransform(t, px, 16, 4, 0, 0, KROW::kPacking_BGRA, &options));
    // Also shows that none of the refused calls touched the pixel before returning its error.
    EXPECT_EQ(0.1f, px[0]);
}

TEST(KROWLinearProfile, KeepsColorantsAndLinearisesCurves) {
    const ProfileHandle p3 = KROW::GetImageP3KROProfile();
    const ProfileHandle linear = KROW::GetLinearRGBProfile(p3);
    ASSERT_TRUE(linear);
    EXPECT_EQ("Image P3 Linear", KROW::KROProfileToColorSpace(linear)->identifier);
    // Same primaries: a primary stays a primary; mid grey decodes by the sRGB curve.
    BGRAf green = Convert(p3, linear, 0, 1, 0);
    // The curve maps 0 to 0 and 1 to 1, so a pure primary can change only if the colorants differ.
    EXPECT_NEAR(0.0, green.r, 1e-4);
    EXPECT_NEAR(1.0, green.g, 1e-4);
    BGRAf grey = Convert(p3, linear, 0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(SRGBDecode(0.5), grey.r, 1e-4);

    // Only matrix-shaper RGB profiles have a linear counterpart.
    EXPECT_FALSE(KROW::GetLinearRGBProfile(FromBytes(Serialise(cmsCreateLab4Profile(nullptr)))));
}

TEST(KROWMainMonitor, ProfileComesFromTheSetting) {
    KROW::SetMainMonitorProfilePath("");
    // An empty setting means no profile, not a fallback to some default.
    EXPECT_FALSE(KROW::CreateMainMonitorKROProfile());

    const std::string path = testing::TempDir() + "krow_monitor_test.icc";
    auto p3 = KROW::KROProfileToColorSpace(KROW::GetImageP3KROProfile());
    {
        // The inner scope closes the stream, which flushes the file before the wrapper reads it.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(p3->iccProfile->data()), std::streamsize(p3->iccProfile->size()));
    }
    KROW::SetMainMonitorProfilePath(path);
    ProfileHandle monitor = KROW::CreateMainMonitorKROProfile();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(KROW::KROProfilesMatch(monitor, KROW::GetImageP3KROProfile()));

    KROW::SetMainMonitorProfilePath(path + ".missing");
    // The profile loaded a moment ago must not be returned again once the path has changed.
    EXPECT_FALSE(KROW::CreateMainMonitorKROProfile());
    // The setting would otherwise leak into later tests in the same process and name a deleted
    // file.
    KROW::SetMainMonitorProfilePath("");
    std::remove(path.c_str());
}

TEST(KROWMainMonitor, ASettingThatNamesNoProfileFileGivesNoProfile) {
    // An endless device, a pipe nobody writes to, a directory, an empty file: none is read as a
    // profile, none blocks.
    const std::string empty = testing::TempDir() + "krow_monitor_empty.icc";
    std::ofstream(empty).close();
    const std::string fifo = testing::TempDir() + "krow_monitor_fifo.icc";
    // mkfifo fails if the path exists, so a leftover from an aborted run is removed first.
    std::remove(fifo.c_str());
    // A plain blocking open for reading waits until a writer appears, so code that opens the path
    // without checking its type would hang here.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // /dev/zero never reaches an end of file, so reading until the end would not return.
    for (const std::string& path : {std::string("/dev/zero"), fifo, testing::TempDir(), empty}) {
        SCOPED_TRACE(path);
        KROW::SetMainMonitorProfilePath(path);
        EXPECT_FALSE(KROW::CreateMainMonitorKROProfile());
    }
    KROW::SetMainMonitorProfilePath("");
    std::remove(empty.c_str());
    std::remove(fifo.c_str());
}

}  // namespace
