// SPDX-License-Identifier: BSD-3-Clause
// Transfer curves against the published values of their standards and the camera makers'
// formulas, round trips across each curve's range and branch boundaries, and the odd symmetry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "curves/TransferCurve.h"
#include "curves/TransferFormulas.h"

namespace CSC {
namespace {

// Runs a three-channel curve object on one value (all three channels alike).
float Apply(CurveId id, float x, float gamma = 2.4f) {
    float c[3] = {x, x, x};
    TransferCurveForId(id)(c, gamma);
    if (!std::isnan(c[0])) {
        EXPECT_EQ(c[0], c[1]);
    }
    return c[2];
}

TEST(PqCurve, PublishedValues) {
    // SMPTE ST 2084: code 1.0 is 10000 cd/m², 0 is 0.
    EXPECT_NEAR(Apply(CurveId::kPqEotf, 1.0f), 10000.0f, 0.01f);
    EXPECT_EQ(Apply(CurveId::kPqEotf, 0.0f), 0.0f);
    EXPECT_NEAR(Apply(CurveId::kPqInverseEotf, 10000.0f), 1.0f, 1e-6f);
    // ITU-R BT.2100 / BT.2390: 100 cd/m² is PQ 0.5081; 1000 cd/m² is 0.7518.
    EXPECT_NEAR(Apply(CurveId::kPqInverseEotf, 100.0f), 0.50808f, 5e-5f);
    EXPECT_NEAR(Apply(CurveId::kPqInverseEotf, 1000.0f), 0.75183f, 5e-5f);
    // ITU-R BT.2408: reference white 203 cd/m² is 58 % PQ (0.5807), 10-bit narrow code 509.
    const float white = Apply(CurveId::kPqInverseEotf, 203.0f);
    EXPECT_NEAR(white, 0.58069f, 5e-5f);
    EXPECT_EQ(std::lround(876.0f * white), 509);
}

TEST(PqCurve, CodesAboveTheNominalRangeSaturateBelowThePole) {
    // Above 1 the formula rises to its pole near 1.9916, where c2 - c3 p reaches 0, and r turns
    // negative beyond it. The domain ends at the code of 2^32 cd/m²: every code above it decodes
    // to that light, neither to infinity nor, beyond the pole, to black.
    EXPECT_GT(Apply(CurveId::kPqEotf, 1.5f), 10000.0f);
    const float top = Apply(CurveId::kPqEotf, 1.81878471f);
    EXPECT_LE(top, 4294967296.0f);
    EXPECT_GT(top, 0.999f * 4294967296.0f);
    for (float code : {1.9f, 1.9916f, 2.0f, 1e6f, INFINITY}) {
        EXPECT_EQ(Apply(CurveId::kPqEotf, code), top) << code;
        EXPECT_EQ(Apply(CurveId::kPqEotf, -code), -top) << code;
    }
}

TEST(PqCurve, NanPropagates) {
    EXPECT_TRUE(std::isnan(Apply(CurveId::kPqEotf, NAN)));
    EXPECT_TRUE(std::isnan(Apply(CurveId::kPqInverseEotf, NAN)));
}

TEST(PqCurve, OotfMatchesBt2100) {
    // ITU-R BT.2100 Table 4: F_D = G1886(G709(E)), G709 with the 59.5208 scale, 100 cd/m² peak.
    auto ootf = [](double e) {
        const double s = 59.5208 * e;
        const double v = s <= 0.018 ? 4.5 * s : 1.099 * std::pow(s, 0.45) - 0.099;
        return 100.0 * std::pow(v, 2.4);
    };
    for (double e : {0.001, 0.01, 0.18, 0.5, 1.0}) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(Apply(CurveId::kPqOotf, float(e)), ootf(e), ootf(e) * 2e-4);
    }
    // Scene white E = 1 lands at the 10000 cd/m² PQ peak.
    EXPECT_NEAR(Apply(CurveId::kPqSceneEncode, 1.0f), 1.0f, 1e-4f);
}

TEST(PqCurve, OotfKneeIsBt2100s) {
    // ITU-R BT.2100 Table 4: E' = 267.84 E for E <= 0.0003024, else 1.099 (59.5208 E)^0.45 - 0.099;
    // F_D = 100 E'^2.4. Scene light between that knee and 0.00033608 takes the power segment.
    auto ootf = [](double e) {
        const double v = e <= 0.0003024 ? 267.84 * e : 1.099 * std::pow(59.5208 * e, 0.45) - 0.099;
        return 100.0 * std::pow(v, 2.4);
    };
    for (double e : {0.0001, 0.0003, 0.0003024, 0.000305, 0.00032, 0.000336, 0.0004}) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(Apply(CurveId::kPqOotf, float(e)), ootf(e), ootf(e) * 2e-4);
    }
    // The way back keeps the knee at 267.84 x 0.0003024, about 0.081 of the BT.709 signal.
    for (double e : {0.0002, 0.0003, 0.00031, 0.00033}) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(Apply(CurveId::kPqInverseOotf, float(ootf(e))), e, e * 2e-4);
    }
}

TEST(HlgCurve, PublishedValues) {
    // ITU-R BT.2100 Table 5: E' = sqrt(3E) up to E = 1/12, where E' = 0.5; E = 1 gives E' = 1.
    EXPECT_NEAR(Apply(CurveId::kHlgOetf, 1.0f / 12.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kHlgOetf, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kHlgOetf, 1.0f / 48.0f), 0.25f, 1e-6f);
    // The inverse OETF tests a < 0.5, so 0.5 takes the exponential branch and still gives 1/12.
    EXPECT_NEAR(Apply(CurveId::kHlgInverseOetf, 0.5f), 1.0f / 12.0f, 1e-7f);
    EXPECT_NEAR(Apply(CurveId::kHlgInverseOetf, 1.0f), 1.0f, 1e-6f);
    // ITU-R BT.2408: HLG reference white 203 cd/m² (1000 cd/m² display) is 75 % signal.
    EXPECT_NEAR(Apply(CurveId::kHlgDisplayEncode, 203.0f), 0.75f, 1e-3f);
    // Signal 1.0 on every channel is the nominal peak of 1000 cd/m².
    EXPECT_NEAR(Apply(CurveId::kHlgDisplayDecode, 1.0f), 1000.0f, 0.01f);
}

TEST(HlgCurve, OetfOfTheDoubleOneTwelfthTakesTheSquareRootBranch) {
    // The double 1/12 lies below the single-precision 1/12 the branch compares against.
    EXPECT_LT(1.0 / 12.0, curves::kHlgOetfBreak);
    EXPECT_NEAR(curves::HlgOetf(1.0 / 12.0), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(curves::HlgOetf(1.0 / 12.0), std::sqrt(3.0 / 12.0));
}

TEST(HlgCurve, OotfKeepsBlackBlack) {
    float black[3] = {0.0f, 0.0f, 0.0f};
    TransferCurveForId(CurveId::kHlgDisplayDecode)(black, 2.4f);
    EXPECT_EQ(black[0], 0.0f);
    EXPECT_EQ(black[1], 0.0f);
    EXPECT_EQ(black[2], 0.0f);
    float display[3] = {0.0f, 0.0f, 0.0f};
    TransferCurveForId(CurveId::kHlgDisplayEncode)(display, 2.4f);
    EXPECT_EQ(display[2], 0.0f);
}

TEST(HlgCurve, OotfScalesByLuminanceOfBgrChannels) {
    // BT.2100: F_D = alpha * Y_S^(gamma - 1) * E with BT.2020 weights, gamma 1.2, alpha 1000.
    float c[3] = {0.1f, 0.2f, 0.3f};  // B, G, R scene light
    float e[3] = {c[0], c[1], c[2]};
    for (float& v : e) v = float(curves::HlgOetf(v));
    TransferCurveForId(CurveId::kHlgDisplayDecode)(e, 2.4f);
    const double ys = 0.0593 * 0.1 + 0.678 * 0.2 + 0.2627 * 0.3;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], 1000.0 * std::pow(ys, 0.2) * c[i], 1e-3);
}

TEST(SrgbCurve, BreakpointsOfIec61966) {
    // IEC 61966-2-1: 0.0031308 linear encodes to 0.04045, 1 to 1, 0.5 to 0.7354.
    EXPECT_NEAR(Apply(CurveId::kSrgbEncode, 0.0031308f), 0.04045f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kSrgbEncode, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kSrgbEncode, 0.5f), 0.735357f, 1e-5f);
    EXPECT_NEAR(Apply(CurveId::kSrgbDecode, 0.04045f), 0.0031308f, 1e-8f);
    EXPECT_NEAR(Apply(CurveId::kSrgbDecode, 0.5f), 0.214041f, 1e-6f);
    // With a gamma other than 2.4 the two branches part, showing which one each boundary takes:
    // decode at exactly 0.04045 is the power branch, encode at exactly 0.0031308 the linear one.
    EXPECT_NEAR(Apply(CurveId::kSrgbDecode, 0.04045f, 2.2f), std::pow(0.09545 / 1.055, 2.2), 1e-7);
    EXPECT_NEAR(Apply(CurveId::kSrgbEncode, 0.0031308f, 2.2f), 12.92 * 0.0031308, 1e-7);
    EXPECT_NEAR(Apply(CurveId::kSrgbDecode, 0.04f, 2.2f), 0.04 / 12.92, 1e-8);
}

TEST(PowerCurve, OddSymmetryAndZero) {
    EXPECT_FLOAT_EQ(Apply(CurveId::kPowerDecode, -0.5f, 2.4f), -std::pow(0.5f, 2.4f));
    EXPECT_EQ(Apply(CurveId::kPowerEncode, 0.0f, 2.4f), 0.0f);
    EXPECT_FLOAT_EQ(Apply(CurveId::kPowerEncode, -0.25f, 2.0f), -0.5f);
    EXPECT_FLOAT_EQ(Apply(CurveId::kPowerDecode, 0.5f, 2.0f), 0.25f);
}

TEST(St428Curve, PeakIsThe52Point37Over48Scale) {
    // SMPTE ST 428-1: X' = (48 X / 52.37)^(1/2.6), so code 1.0 is 52.37/48 of nominal white.
    EXPECT_NEAR(Apply(CurveId::kSt428Decode, 1.0f, 2.6f), 52.37 / 48.0, 1e-6);
    EXPECT_NEAR(Apply(CurveId::kSt428Encode, 1.0f, 2.6f), std::pow(48.0 / 52.37, 1.0 / 2.6), 1e-6);
}

TEST(CameraLogCurves, SonySLog3ReferencePoints) {
    // Sony S-Log3 technical summary: 0 -> code 95, 18 % grey -> 420, 90 % white -> 598 (of 1023).
    EXPECT_NEAR(Apply(CurveId::kSLog3Encode, 0.0f), 95.0f / 1023.0f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kSLog3Encode, 0.18f), 420.0f / 1023.0f, 1e-6f);
    EXPECT_NEAR(1023.0f * Apply(CurveId::kSLog3Encode, 0.9f), 598.0f, 0.5f);
    EXPECT_NEAR(Apply(CurveId::kSLog3Decode, 420.0f / 1023.0f), 0.18f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kSLog3Decode, 95.0f / 1023.0f), 0.0f, 1e-7f);
    // The linear segment ends at code 171.2102946929, linear 0.01125.
    EXPECT_NEAR(Apply(CurveId::kSLog3Decode, 171.2102946929f / 1023.0f), 0.01125f, 1e-7f);
}

TEST(CameraLogCurves, SonySLog2Continuity) {
    // Sony S-Log2 technical summary, codes of 1023: 0 % black 90, 18 % grey 347, 90 % white 582.
    EXPECT_NEAR(1023.0f * Apply(CurveId::kSLog2Encode, 0.0f), 90.0f, 0.5f);
    EXPECT_NEAR(1023.0f * Apply(CurveId::kSLog2Encode, 0.18f), 347.0f, 0.5f);
    EXPECT_NEAR(1023.0f * Apply(CurveId::kSLog2Encode, 0.9f), 582.0f, 0.5f);
    // Half a code value around grey is 0.0007 of reflection.
    EXPECT_NEAR(Apply(CurveId::kSLog2Decode, 347.0f / 1023.0f), 0.18f, 0.0007f);
    EXPECT_NEAR(Apply(CurveId::kSLog2Decode, 582.0f / 1023.0f), 0.9f, 0.003f);
    // Both segments meet at black, where the log segment's slope is 5 on the full range.
    EXPECT_NEAR(Apply(CurveId::kSLog2Encode, -1e-6f), Apply(CurveId::kSLog2Encode, 0.0f), 1e-5f);
    EXPECT_NEAR(Apply(CurveId::kSLog2Decode, Apply(CurveId::kSLog2Encode, -0.01f)), -0.01f, 1e-6f);
    // Sony's published log segment: (0.432699 log10(155 t / 219 + 0.037584) + 0.616596) + 0.03 on the
    // full range, t = reflection / 0.9, then 64 + 876 v of 1023.
    const double t = 0.2 / 0.9;
    const double v = 0.432699 * std::log10(155.0 * t / 219.0 + 0.037584) + 0.616596 + 0.03;
    EXPECT_NEAR(Apply(CurveId::kSLog2Encode, 0.2f), (64.0 + 876.0 * v) / 1023.0, 1e-6);
}

TEST(CameraLogCurves, PanasonicVLogReferencePoints) {
    // Panasonic V-Log: 0 -> 0.125, 18 % grey -> 0.423311, the segments meet at 0.01 -> 0.181.
    EXPECT_NEAR(Apply(CurveId::kVLogEncode, 0.0f), 0.125f, 1e-7f);
    EXPECT_NEAR(Apply(CurveId::kVLogEncode, 0.18f), 0.423311f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kVLogEncode, 0.01f), 0.181f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kVLogDecode, 0.423311f), 0.18f, 1e-6f);
    EXPECT_NEAR(Apply(CurveId::kVLogDecode, 0.125f), 0.0f, 1e-7f);
}

// Canon's published curves take scene reflectance divided by 0.9.
TEST(CameraLogCurves, CanonLogReferencePoints) {
    // Canon Log: 0.529136 log10(10.1596 x + 1) + 0.0730597 on the legal range (64 to 940 of 1023).
    auto canonLog = [](double r) {
        const double legal = 0.529136 * std::log10(10.1596 * r / 0.9 + 1.0) + 0.0730597;
        return (legal * 876.0 + 64.0) / 1023.0;
    };
    // Canon Log 2: 0.24136077 log10(87.09937546 x + 1) + 0.092864125.
    auto canonLog2 = [](double r) { return 0.24136077 * std::log10(87.09937546 * r / 0.9 + 1.0) + 0.092864125; };
    // Canon Log 3: 0.36726845 log10(14.98325 x + 1) + 0.12240537 above its linear segment.
    auto canonLog3 = [](double r) { return 0.36726845 * std::log10(14.98325 * r / 0.9 + 1.0) + 0.12240537; };
    for (double r : {0.0, 0.18, 0.9, 4.0}) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(Apply(CurveId::kCanonLogEncode, float(r)), canonLog(r), 2e-5);
        EXPECT_NEAR(Apply(CurveId::kCanonLog2Encode, float(r)), canonLog2(r), 2e-5);
        if (r > 0.0126) {
            EXPECT_NEAR(Apply(CurveId::kCanonLog3Encode, float(r)), canonLog3(r), 2e-5);
        }
    }
    // Canon Log 3's linear segment: 1.9754798 x + 0.12512219 (x = r / 0.9).
    EXPECT_NEAR(Apply(CurveId::kCanonLog3Encode, 0.0f), 0.12512219f, 2e-6f);
    EXPECT_NEAR(Apply(CurveId::kCanonLog3Encode, 0.009f), 1.9754798 * 0.01 + 0.12512219, 2e-6);
}

struct RoundTrip {
    std::string name;
    CurveId decode, encode;
    float gamma;
    std::vector<float> linear;  // values on the linear side, branch boundaries included
    float tolerance;            // relative, with the same figure as an absolute floor
};

class CurveRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CurveRoundTrip, DecodeOfEncodeReturnsTheInput) {
    const RoundTrip& t = GetParam();
    for (float x : t.linear) {
        SCOPED_TRACE(x);
        const float y = Apply(t.decode, Apply(t.encode, x, t.gamma), t.gamma);
        EXPECT_NEAR(y, x, t.tolerance * std::max(1.0f, std::fabs(x)));
    }
}

std::vector<float> Sweep(float lo, float hi, std::vector<float> extra) {
    for (int i = 0; i <= 40; ++i) extra.push_back(lo + (hi - lo) * float(i) / 40.0f);
    return extra;
}

INSTANTIATE_TEST_SUITE_P(
    AllCurves, CurveRoundTrip,
    ::testing::Values(
        RoundTrip{"Power24", CurveId::kPowerDecode, CurveId::kPowerEncode, 2.4f, Sweep(-1.0f, 2.0f, {0.0f}), 2e-6f},
        RoundTrip{"Power20", CurveId::kPowerDecode, CurveId::kPowerEncode, 2.0f, Sweep(-1.0f, 2.0f, {}), 2e-6f},
        RoundTrip{"St428", CurveId::kSt428Decode, CurveId::kSt428Encode, 2.6f, Sweep(-1.0f, 1.1f, {}), 2e-6f},
        RoundTrip{"Srgb", CurveId::kSrgbDecode, CurveId::kSrgbEncode, 2.4f,
                  Sweep(-1.0f, 1.0f, {0.0031308f, 0.0031309f, 0.0031307f, -0.0031308f}), 2e-6f},
        RoundTrip{"Pq", CurveId::kPqEotf, CurveId::kPqInverseEotf, 2.4f,
                  Sweep(-10000.0f, 10000.0f, {0.001f, 0.1f, 1.0f, 100.0f, 203.0f}), 2e-5f},
        RoundTrip{"PqScene", CurveId::kPqSceneDecode, CurveId::kPqSceneEncode, 2.0f,
                  Sweep(-1.0f, 1.0f, {0.00033608f, 0.0003361f, 0.0003360f, 1e-5f, 0.0015f}), 2e-5f},
        RoundTrip{"HlgScene", CurveId::kHlgInverseOetf, CurveId::kHlgOetf, 2.0f,
                  Sweep(-1.0f, 1.0f, {1.0f / 12.0f, 0.0833333f, 0.0833334f}), 2e-6f},
        RoundTrip{"HlgDisplay", CurveId::kHlgDisplayDecode, CurveId::kHlgDisplayEncode, 2.4f,
                  Sweep(0.0f, 1000.0f, {0.005f, 83.3333f, 1.0f}), 2e-5f},
        RoundTrip{"SLog2", CurveId::kSLog2Decode, CurveId::kSLog2Encode, 2.0f, Sweep(-0.05f, 10.0f, {0.0f}), 2e-5f},
        RoundTrip{"SLog3", CurveId::kSLog3Decode, CurveId::kSLog3Encode, 2.0f,
                  Sweep(-0.01f, 10.0f, {0.01125f, 0.011249f, 0.011251f}), 2e-5f},
        RoundTrip{"VLog", CurveId::kVLogDecode, CurveId::kVLogEncode, 2.0f,
                  Sweep(-0.02f, 10.0f, {0.01f, 0.00999f, 0.01001f}), 2e-5f},
        RoundTrip{"CanonLog2", CurveId::kCanonLog2Decode, CurveId::kCanonLog2Encode, 2.0f, Sweep(-0.05f, 10.0f, {0.0f}),
                  2e-5f},
        RoundTrip{"CanonLog3", CurveId::kCanonLog3Decode, CurveId::kCanonLog3Encode, 2.0f,
                  Sweep(-0.05f, 10.0f, {0.0126f, -0.0126f, 0.0127f, -0.0127f}), 2e-5f},
        RoundTrip{"CanonLog", CurveId::kCanonLogDecode, CurveId::kCanonLogEncode, 2.0f, Sweep(-0.05f, 10.0f, {0.0f}),
                  2e-5f}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST(TransferCurveObject, EmptyCallThrowsTheFunctionLibrarysException) {
    TransferCurve empty;
    EXPECT_TRUE(empty.empty());
    float c[3] = {0.5f, 0.5f, 0.5f};
    try {
        empty(c, 2.4f);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "call to empty boost::function");
    }
    EXPECT_EQ(c[0], 0.5f);
}

}  // namespace
}  // namespace CSC
