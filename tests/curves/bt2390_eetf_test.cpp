// SPDX-License-Identifier: BSD-3-Clause
// The BT.2390 EETF against its formula written out here (ITU-R BT.2390 5.4.1): the knee, the
// spline, the peak and beyond, the black level lift, and the identity when nothing needs mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "curves/Bt2390Eetf.h"
#include "kernels/ToneMapKernels.h"
#include "support/colorimetry.h"

namespace {

using colorimetry::PQInverseEOTF;

// E' to E4 for a source of peak lw and black 0 on a target of peak lmax and black lmin.
double Eetf(double code, double lw, double lmax, double lmin = 0.0) {
    const double black = PQInverseEOTF(0.0), range = PQInverseEOTF(lw) - black;
    const double e1 = (code - black) / range;
    const double minLum = (PQInverseEOTF(lmin) - black) / range, maxLum = (PQInverseEOTF(lmax) - black) / range;
    const double ks = 1.5 * maxLum - 0.5, b = minLum;
    double e2 = e1;
    if (e1 >= ks) {
        const double t = (std::min(e1, 1.0) - ks) / (1.0 - ks);
        e2 = (2 * t * t * t - 3 * t * t + 1) * ks + (t * t * t - 2 * t * t + t) * (1 - ks) +
             (-2 * t * t * t + 3 * t * t) * maxLum;
    }
    const double e3 = e2 + b * std::pow(1.0 - e2, 4.0);
    return e3 * range + black;
}

TEST(Bt2390Eetf, FollowsTheHermiteSpline) {
    const struct {
        double source, target, black;
    } displays[] = {{1000, 203, 0}, {1000, 100, 0}, {4000, 600, 0}, {10000, 203, 0}, {1000, 203, 0.1}};
    for (const auto& d : displays) {
        SCOPED_TRACE(std::to_string(d.source) + " -> " + std::to_string(d.target));
        const CSC::Bt2390Eetf eetf(d.source, d.target, d.black);
        ASSERT_FALSE(eetf.IsIdentity());
        const double black = PQInverseEOTF(0.0), range = PQInverseEOTF(d.source) - black;
        const double knee = eetf.knee() * range + black;
        EXPECT_NEAR(1.5 * (PQInverseEOTF(d.target) - black) / range - 0.5, eetf.knee(), 1e-6);
        // The knee, halfway up the spline, the source peak and above it, and codes below the knee.
        for (double code : {knee, 0.5 * (knee + PQInverseEOTF(d.source)), PQInverseEOTF(d.source),
                            PQInverseEOTF(d.source) + 0.05, 1.0, 0.5 * knee, 0.01})
            EXPECT_NEAR(Eetf(code, d.source, d.target, d.black), eetf(float(code)), 2e-6) << code;
        // Everything at or above the source peak lands on the target peak (without a black lift).
        if (d.black == 0.0) {
            EXPECT_NEAR(PQInverseEOTF(d.target), eetf(1.0f), 2e-6);
        }
    }
}

TEST(Bt2390Eetf, MonotonicAndUnchangedBelowTheKnee) {
    const CSC::Bt2390Eetf eetf(1000, 203);
    float previous = eetf(0.0f);
    for (int i = 1; i <= 4096; ++i) {
        const float code = i / 4096.0f;
        const float mapped = eetf(code);
        EXPECT_GE(mapped, previous) << code;
        previous = mapped;
        const double e1 = (code - PQInverseEOTF(0.0)) / (PQInverseEOTF(1000) - PQInverseEOTF(0.0));
        if (e1 < eetf.knee()) {
            EXPECT_EQ(code, mapped);
        }
    }
    // Below black and NaN pass as they came.
    EXPECT_EQ(-0.25f, eetf(-0.25f));
    EXPECT_TRUE(std::isnan(eetf(std::nanf(""))));
}

TEST(Bt2390Eetf, NothingToMapIsTheIdentity) {
    for (double target : {1000.0, 4000.0}) {
        const CSC::Bt2390Eetf eetf(1000, target);
        EXPECT_TRUE(eetf.IsIdentity());
        for (float code : {0.0f, 0.5f, 0.75f, 1.0f}) EXPECT_EQ(code, eetf(code));
    }
}

// Every kernel gives the scalar kernel's floats, bit for bit, at the edges too (NaN, infinities,
// negative codes, the knee and the peak), and leaves alpha alone.
TEST(ToneMapKernels, EveryInstructionSetGivesTheScalarFloats) {
    const CSC::Bt2390Eetf eetf(1000, 203);
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> samples = {std::nanf(""),
                                  inf,
                                  -inf,
                                  -0.5f,
                                  -0.0f,
                                  0.0f,
                                  1.0f,
                                  2.0f,
                                  eetf.spline().threshold,
                                  eetf.spline().peakCode,
                                  eetf.spline().topCode};
    for (int i = 0; i < 997; ++i) samples.push_back(-0.1f + 1.3f * float(i) / 996.0f);
    std::vector<float> pixels;
    for (float v : samples) pixels.insert(pixels.end(), {v, 0.5f * v, v + 0.01f, v - 0.25f});
    const int count = int(pixels.size() / 4);
    for (zel::InstructionSet set : {zel::InstructionSet::kAVX2, zel::InstructionSet::kAVX512}) {
        if (zel::ProcessorInstructionSet() < set) continue;
        SCOPED_TRACE(int(set));
        std::vector<float> expected = pixels, actual = pixels;
        CSC::kernels::EetfScalar(expected.data(), count, eetf.spline());
        CSC::kernels::EetfKernelFor(set)(actual.data(), count, eetf.spline());
        EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)));
        expected = pixels, actual = pixels;
        CSC::kernels::ClipScalar(expected.data(), count, 0.0f, 1.0f);
        CSC::kernels::ClipKernelFor(set)(actual.data(), count, 0.0f, 1.0f);
        EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)));
        for (int i = 0; i < count; ++i) EXPECT_EQ(0, std::memcmp(&pixels[4 * i + 3], &actual[4 * i + 3], 4));
    }
    // The scalar kernel is the EETF itself.
    std::vector<float> viaKernel = pixels;
    CSC::kernels::EetfScalar(viaKernel.data(), count, eetf.spline());
    for (int i = 0; i < count; ++i) {
        const float mapped = eetf(pixels[4 * i]);
        EXPECT_TRUE(std::memcmp(&mapped, &viaKernel[4 * i], 4) == 0) << pixels[4 * i];
    }
}

}  // namespace
