// SPDX-License-Identifier: BSD-3-Clause
// The fast float path between matrix-shaper profiles, against LittleCMS's own float transform.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "krow.h"
#include "krow/engine.h"
#include "krow/matrix_shaper_plan.h"
#include "support/lcms_profiles.h"
#include "zelcore.h"

namespace {

using KROW::ProfileHandle;
using Bytes = std::vector<std::uint8_t>;

using lcms_profiles::RGBProfile;
using lcms_profiles::Serialise;

Bytes BytesOf(const ProfileHandle& profile) {
    const auto colorSpace = KROW::KROProfileToColorSpace(profile);
    return Bytes(colorSpace->iccProfile->data(), colorSpace->iccProfile->data() + colorSpace->iccProfile->size());
}

ProfileHandle FromBytes(const Bytes& bytes) {
    return KROW::GetKROProfileFromColorSpace(zel::ColorSpace::ICC(bytes.data(), bytes.size(), "test"));
}

// opRGB (IEC 61966-2-5): its primaries, D65, gamma 563/256 written as a v2 single-value curve.
Bytes OpRGB() {
    return Serialise(RGBProfile(2.1, lcms_profiles::kOpRGBPrimaries, cmsBuildGamma(nullptr, 563.0 / 256.0), "opRGB"));
}

// A v2 profile with sampled curves (the IEC 61966-2-1 decoding in the given number of entries).
Bytes TabulatedV2(const cmsCIExyYTRIPLE& primaries, int entries, const char* name) {
    return Serialise(RGBProfile(2.1, primaries, lcms_profiles::SampledSRGBCurve(entries), name));
}

// A v4 profile whose curves lift black (ICC type 5 parameters with offsets): LittleCMS applies
// black-point compensation in the perceptual intent, an offset the plan does not take.
Bytes LiftedBlackV4() {
    const double params[] = {2.2, 0.95, 0.05, 0.1, 0.02, 0.01, 0.002};
    return Serialise(RGBProfile(4.3, lcms_profiles::kSRGBPrimaries, cmsBuildParametricToneCurve(nullptr, 5, params),
                                "lifted black"));
}

// LittleCMS's own float transform of the pair, built as the engine builds its transforms.
struct Reference {
    cmsHPROFILE source, destination;
    cmsHTRANSFORM transform;
    Reference(const Bytes& s, const Bytes& d, cmsUInt32Number format, cmsUInt32Number intent)
        : source(cmsOpenProfileFromMem(s.data(), cmsUInt32Number(s.size()))),
          destination(cmsOpenProfileFromMem(d.data(), cmsUInt32Number(d.size()))),
          transform(cmsCreateTransform(source, format, destination, format, intent,
                                       cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE)) {}
    ~Reference() {
        if (transform) cmsDeleteTransform(transform);
        cmsCloseProfile(source);
        cmsCloseProfile(destination);
    }
};

// A dense sweep: every channel over [-0.25, 1.25] in 61 steps (a 61^3 grid), values at the
// boundaries between 16-bit words (where a table curve's lookup turns), then values far outside and
// the non-finite ones; alpha varies too.
std::vector<float> SweepPixels() {
    std::vector<float> pixels;
    constexpr int kSteps = 61;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b) {
                const auto level = [](int i) { return -0.25f + 1.5f * float(i) / float(kSteps - 1); };
                pixels.insert(pixels.end(), {level(b), level(g), level(r), float(r + g + b) / 180.0f});
            }
    for (int word = 0; word < 65535; word += 257) {
        const float boundary = float((word + 0.5) / 65535.0);
        pixels.insert(pixels.end(), {std::nextafter(boundary, 0.0f), boundary, std::nextafter(boundary, 2.0f), 1.0f});
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float v : {-1e30f, -1000.0f, -3.0f, -1e-20f, 1e-38f, 1e-10f, 2.0f, 10.0f, 1000.0f, 1e30f, nan, inf, -inf})
        pixels.insert(pixels.end(), {v, 0.5f, -v, 0.75f});
    return pixels;
}

// Within 1e-5 (relative above 1); non-finite results identical.
::testing::AssertionResult Near(const std::vector<float>& actual, const std::vector<float>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const float a = actual[i], e = expected[i];
        const bool same = std::isnan(e)   ? std::isnan(a)
                          : std::isinf(e) ? a == e
                                          : std::fabs(a - e) <= 1e-5f * std::fmax(1.0f, std::fabs(e));
        if (!same)
            return ::testing::AssertionFailure() << "sample " << i << " (pixel " << i / 4 << ", channel " << i % 4
                                                 << "): " << a << " instead of " << e;
    }
    return ::testing::AssertionSuccess();
}

struct Pair {
    const char* name;
    Bytes source, destination;
};

std::vector<Pair> MatrixShaperPairs() {
    const Bytes srgb = BytesOf(KROW::GetSRGBKroProfile());
    const Bytes p3 = BytesOf(KROW::GetImageP3KROProfile());
    const Bytes tabulatedSRGB = TabulatedV2(lcms_profiles::kSRGBPrimaries, 1024, "v2 sRGB, 1024 entries");
    return {
        {"sRGB -> Display P3", srgb, p3},
        {"opRGB (v2 gamma) -> sRGB", OpRGB(), srgb},
        {"v2 tabulated sRGB -> Display P3", tabulatedSRGB, p3},
        {"v2 tabulated sRGB -> v2 tabulated P3", tabulatedSRGB,
         TabulatedV2(lcms_profiles::kP3Primaries, 256, "v2 P3, 256 entries")},
        {"sRGB -> XYZ D65", srgb, BytesOf(KROW::GetXYZD65KROProfile())},
        {"XYZ D65 -> Rec2100 PQ (tables)", BytesOf(KROW::GetXYZD65KROProfile()),
         BytesOf(KROW::GetRec2100PQKROProfile())},
        {"Rec2100 HLG -> XYZ D65", BytesOf(KROW::GetRec2100HLGKROProfile()), BytesOf(KROW::GetXYZD65KROProfile())},
        {"OR709 -> linear OR2020", BytesOf(KROW::GetOR709KROProfile()),
         BytesOf(KROW::GetLinearRGBProfile(KROW::GetOR2020KROProfile()))},
        {"LittleCMS sRGB -> sRGB (identity product)", Serialise(cmsCreate_sRGBProfile()), srgb},
        {"DCDM X'Y'Z' -> Image P3", BytesOf(KROW::GetDCDMD65KROProfile()), p3},
        // Pure powers written as ICC type 4 with no linear segment: the inverse meets Y = 0 at its
        // threshold.
        {"sRGB -> OR709", srgb, BytesOf(KROW::GetOR709KROProfile())},
        {"Image P3 -> DCDM X'Y'Z'", p3, BytesOf(KROW::GetDCDMD65KROProfile())},
    };
}

KROW::TransformHandle TransformOf(const Pair& pair) {
    return KROW::GetKROTransform(FromBytes(pair.source), FromBytes(pair.destination));
}

class KROWMatrixShaperPath : public testing::TestWithParam<zel::InstructionSet> {
protected:
    void SetUp() override { zel::CapInstructionSet(GetParam()); }
    void TearDown() override { zel::CapInstructionSet(zel::InstructionSet::kAVX512); }
};

// The published target: within 1e-5 of LittleCMS's own float transform on every sample, in both
// float packings and every intent, with the portable and the vector rows.
TEST_P(KROWMatrixShaperPath, AgreesWithLittleCMSOnADenseSweep) {
    const std::vector<float> sweep = SweepPixels();
    const int count = int(sweep.size() / 4);
    for (const Pair& pair : MatrixShaperPairs()) {
        SCOPED_TRACE(pair.name);
        const KROW::TransformHandle transform = TransformOf(pair);
        ASSERT_TRUE(transform);
        for (std::uint32_t intent = 0; intent < 4; ++intent) {
            SCOPED_TRACE("intent " + std::to_string(intent));
            EXPECT_TRUE(KROW::detail::MatrixShaperPlanOf(transform, intent));
            for (const bool argb : {false, true}) {
                std::vector<float> expected = sweep;
                if (argb)  // the same colours in A R G B order
                    for (int i = 0; i < count; ++i)
                        std::reverse(expected.begin() + 4 * i, expected.begin() + 4 * i + 4);
                std::vector<float> actual = expected;
                const Reference reference(pair.source, pair.destination, argb ? TYPE_ARGB_FLT : TYPE_BGRA_FLT, intent);
                ASSERT_TRUE(reference.transform);
                cmsDoTransform(reference.transform, expected.data(), expected.data(), cmsUInt32Number(count));
                const _t_KRO_Options options{intent, 0};
                ASSERT_EQ(0, KROW::ApplyKROTransform(transform, actual.data(), count * 16, 4, count, 1,
                                                     argb ? KROW::kPacking_fRGB : KROW::kPacking_BGRA, &options));
                EXPECT_TRUE(Near(actual, expected)) << (argb ? "A R G B" : "B G R A");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KROWMatrixShaperPath,
                         testing::Values(zel::InstructionSet::kAVX512, zel::InstructionSet::kScalar,
                                         zel::InstructionSet::kAVX2),
                         [](const testing::TestParamInfo<zel::InstructionSet>& info) {
                             return info.param == zel::InstructionSet::kAVX512 ? "Vector"
                                    : info.param == zel::InstructionSet::kAVX2 ? "AVX2"
                                                                               : "Portable";
                         });

// The vector rows against the portable ones (LittleCMS's arithmetic): exact plans give the same
// bits (but for rare halfway cases of the power function, where they have one); fast plans stay
// within 5e-6 (relative above 1), the most a matrix and an output curve's slope of at most 16 make
// of their float powers.
TEST(KROWMatrixShaperPlan, VectorRowsStayWithTheirPortableRows) {
    const std::vector<float> sweep = SweepPixels();
    const int count = int(sweep.size() / 4);
    for (const Pair& pair : MatrixShaperPairs()) {
        SCOPED_TRACE(pair.name);
        const KROW::TransformHandle transform = TransformOf(pair);
        const KROW::detail::MatrixShaperPlan* plan = KROW::detail::MatrixShaperPlanOf(transform, 0);
        ASSERT_TRUE(plan);
        if (!plan->avx2Rows[0]) GTEST_SKIP() << "no AVX2 on this processor";
        std::vector<float> portable = sweep;
        plan->portableRows[0](*plan, portable.data(), count);
        for (const KROW::detail::MatrixShaperRow rows : {plan->avx2Rows[0], plan->avx512Rows[0]}) {
            if (!rows) continue;  // no AVX-512 on this processor
            SCOPED_TRACE(rows == plan->avx2Rows[0] ? "AVX2" : "AVX-512");
            std::vector<float> vector = sweep;
            rows(*plan, vector.data(), count);
            int differing = 0;
            double largest = 0;
            for (std::size_t i = 0; i < sweep.size(); ++i) {
                if (std::memcmp(&portable[i], &vector[i], sizeof(float)) != 0) ++differing;
                if (std::isfinite(portable[i]))
                    largest = std::fmax(largest,
                                        std::fabs(portable[i] - vector[i]) / std::fmax(1.0, std::fabs(portable[i])));
                else
                    EXPECT_EQ(std::isnan(portable[i]) ? 0 : portable[i], std::isnan(vector[i]) ? 0 : vector[i]) << i;
            }
            if (plan->exact) {
                const bool powers = plan->inputKind == KROW::detail::CurveKind::kParametric ||
                                    plan->outputKind == KROW::detail::CurveKind::kParametric;
                EXPECT_LE(differing, powers ? 8 : 0);
            } else {
                EXPECT_LE(largest, 5e-6);
            }
        }
    }
}

// A plan runs only once LittleCMS has confirmed it on the probe colours: a plan that computes
// something else (here: another pair's) is refused, and so the pair stays with LittleCMS.
TEST(KROWMatrixShaperPlan, TheProbeCheckRefusesAPlanThatDisagreesWithLittleCMS) {
    const Bytes srgb = BytesOf(KROW::GetSRGBKroProfile()), p3 = BytesOf(KROW::GetImageP3KROProfile());
    const Reference srgbToP3(srgb, p3, TYPE_BGRA_FLT, 0);
    const Reference srgbToSRGB(srgb, srgb, TYPE_BGRA_FLT, 0);
    const Reference p3ToSRGB(p3, srgb, TYPE_BGRA_FLT, 0);
    const auto plan = KROW::detail::PlanMatrixShaperTransform(srgbToP3.source, srgbToP3.destination, 0);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(KROW::detail::PlanAgreesWithTransform(*plan, srgbToP3.transform));
    EXPECT_FALSE(KROW::detail::PlanAgreesWithTransform(*plan, srgbToSRGB.transform));
    EXPECT_FALSE(KROW::detail::PlanAgreesWithTransform(*plan, p3ToSRGB.transform));
}

// Pairs that are not curves, a matrix and curves in LittleCMS's pipeline have no plan; they give
// exactly LittleCMS's results.
TEST(KROWMatrixShaperPlan, OtherPairsStayWithLittleCMS) {
    const Bytes srgb = BytesOf(KROW::GetSRGBKroProfile());
    struct Case {
        const char* name;
        Bytes source, destination;
        std::uint32_t intent;
        cmsUInt32Number format;
    };
    const Case cases[] = {
        {"black-point compensation (v4, perceptual)", LiftedBlackV4(), srgb, 0, TYPE_BGRA_FLT},
        {"Lab profile", Serialise(cmsCreateLab4Profile(nullptr)), srgb, 0, TYPE_BGRA_FLT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileHandle source = FromBytes(c.source);
        ASSERT_TRUE(source);
        const KROW::TransformHandle transform = KROW::GetKROTransform(source, FromBytes(c.destination));
        if (!transform) continue;  // a Lab profile cannot take B G R A pixels
        EXPECT_FALSE(KROW::detail::MatrixShaperPlanOf(transform, c.intent));
        std::vector<float> expected = SweepPixels(), actual = expected;
        const int count = int(expected.size() / 4);
        const Reference reference(c.source, c.destination, c.format, c.intent);
        cmsDoTransform(reference.transform, expected.data(), expected.data(), cmsUInt32Number(count));
        const _t_KRO_Options options{c.intent, 0};
        ASSERT_EQ(0, KROW::ApplyKROTransform(transform, actual.data(), count * 16, 4, count, 1, KROW::kPacking_BGRA,
                                             &options));
        EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)));
    }
}

}  // namespace
