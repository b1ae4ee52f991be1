// SPDX-License-Identifier: BSD-3-Clause
// The domains of the curve catalogue: each edge is where the rule puts it (light within 2^32),
// an input beyond an edge gives what the edge gives, an input within gives the formula's floats,
// and every kernel (the portable loop and each vector set, alone and fused) agrees with the curve
// object at and beyond the edges.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "curves/TransferCurve.h"
#include "kernels/TransferKernels.h"

namespace CSC {
namespace {

constexpr float kLimit = 4294967296.0f;  // 2^32
// The gammas the tables hand to the curves (ITU-R BT.1886 2.4, BT.470 2.2 and 2.8, ST 428 2.6,
// scene-referred 2.0).
constexpr float kGammas[] = {2.0f, 2.2f, 2.4f, 2.6f, 2.8f};

// The formula alone, without the domain, on a grey pixel.
float Formula(CurveId id, float x, float gamma) {
    float c[3] = {x, x, x};
    CurveEntryOf(id).scalar(c, gamma);
    return c[0];
}
// The curve object, domain included.
float Curve(CurveId id, float x, float gamma) {
    float c[3] = {x, x, x};
    TransferCurveForId(id)(c, gamma);
    return c[0];
}
bool WithinLimit(float v) { return std::fabs(v) <= kLimit; }  // false for NaN
float Outward(float edge) { return std::nextafter(edge, edge < 0 ? -INFINITY : INFINITY); }

// Curves whose edges end their codes (or, for the OOTFs, their scene light): at each edge the
// light is within the limit, one float further it is not. light names the curve whose output is
// that light; gamma is the one the edge is taken at (the largest of the tables for the gamma
// laws; the others read none).
struct CodeDomain {
    const char* name;
    CurveId curve;
    CurveId light;
    float gamma;
};
const CodeDomain kCodeDomains[] = {
    {"PowerDecode", CurveId::kPowerDecode, CurveId::kPowerDecode, 2.8f},
    {"St428Decode", CurveId::kSt428Decode, CurveId::kSt428Decode, 2.8f},
    {"SrgbDecode", CurveId::kSrgbDecode, CurveId::kSrgbDecode, 2.8f},
    {"PqEotf", CurveId::kPqEotf, CurveId::kPqEotf, 2.4f},
    {"PqSceneDecode", CurveId::kPqSceneDecode, CurveId::kPqEotf, 2.0f},  // its first part
    {"HlgDisplayDecode", CurveId::kHlgDisplayDecode, CurveId::kHlgDisplayDecode, 2.4f},
    {"HlgInverseOetf", CurveId::kHlgInverseOetf, CurveId::kHlgInverseOetf, 2.0f},
    {"PqOotf", CurveId::kPqOotf, CurveId::kPqOotf, 2.0f},
    {"HlgOotf", CurveId::kHlgOotf, CurveId::kHlgOotf, 2.4f},
    {"SLog2Decode", CurveId::kSLog2Decode, CurveId::kSLog2Decode, 2.0f},
    {"SLog3Decode", CurveId::kSLog3Decode, CurveId::kSLog3Decode, 2.0f},
    {"VLogDecode", CurveId::kVLogDecode, CurveId::kVLogDecode, 2.0f},
    {"CanonLog2Decode", CurveId::kCanonLog2Decode, CurveId::kCanonLog2Decode, 2.0f},
    {"CanonLog3Decode", CurveId::kCanonLog3Decode, CurveId::kCanonLog3Decode, 2.0f},
    {"CanonLogDecode", CurveId::kCanonLogDecode, CurveId::kCanonLogDecode, 2.0f},
};
// Curves that take linear light: their domain is the limit itself.
const CurveId kLightDomains[] = {
    CurveId::kIdentity,       CurveId::kPowerEncode,     CurveId::kSt428Encode,      CurveId::kSrgbEncode,
    CurveId::kPqInverseEotf,  CurveId::kPqSceneEncode,   CurveId::kHlgDisplayEncode, CurveId::kHlgOetf,
    CurveId::kHlgInverseOotf, CurveId::kPqInverseOotf,   CurveId::kSLog2Encode,      CurveId::kSLog3Encode,
    CurveId::kVLogEncode,     CurveId::kCanonLog2Encode, CurveId::kCanonLog3Encode,  CurveId::kCanonLogEncode,
};

class CodeDomainEdges : public ::testing::TestWithParam<CodeDomain> {};

TEST_P(CodeDomainEdges, AreTheLastFloatsWhoseLightIsWithinTheLimit) {
    const CodeDomain& d = GetParam();
    const CurveDomain domain = CurveEntryOf(d.curve).domain;
    ASSERT_LT(domain.low, 0.0f);
    ASSERT_GT(domain.high, 0.0f);
    for (float edge : {domain.low, domain.high}) {
        SCOPED_TRACE(edge);
        EXPECT_TRUE(WithinLimit(Formula(d.light, edge, d.gamma))) << Formula(d.light, edge, d.gamma);
        EXPECT_FALSE(WithinLimit(Formula(d.light, Outward(edge), d.gamma))) << Formula(d.light, Outward(edge), d.gamma);
        // Every gamma of the tables keeps the light of the edge within the limit.
        for (float gamma : kGammas) EXPECT_TRUE(WithinLimit(Formula(d.curve, edge, gamma))) << gamma;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CodeDomainEdges, ::testing::ValuesIn(kCodeDomains),
                         [](const ::testing::TestParamInfo<CodeDomain>& info) { return std::string(info.param.name); });

TEST(CurveDomains, LightIsTakenWithinTheLimit) {
    for (CurveId id : kLightDomains) {
        EXPECT_EQ(CurveEntryOf(id).domain.low, -kLimit) << int(id);
        EXPECT_EQ(CurveEntryOf(id).domain.high, kLimit) << int(id);
    }
}

// A curve added to the catalogue needs its domain decided, and a row above.
TEST(CurveDomains, EveryCurveOfTheCatalogueIsCovered) {
    std::set<int> covered;
    for (const CodeDomain& d : kCodeDomains) covered.insert(int(d.curve));
    for (CurveId id : kLightDomains) covered.insert(int(id));
    for (int id = 1; id < int(CurveId::kCount); ++id) EXPECT_EQ(covered.count(id), 1u) << "curve " << id;
}

// Beyond an edge (infinity included) a curve gives what the edge gives, finite; NaN stays NaN.
TEST(CurveDomains, BeyondAnEdgeIsTheEdge) {
    for (int id = 1; id < int(CurveId::kCount); ++id) {
        const CurveId curve = static_cast<CurveId>(id);
        const CurveDomain domain = CurveEntryOf(curve).domain;
        for (float gamma : kGammas) {
            SCOPED_TRACE("curve " + std::to_string(id) + " gamma " + std::to_string(gamma));
            for (float edge : {domain.low, domain.high}) {
                const float atEdge = Curve(curve, edge, gamma);
                EXPECT_TRUE(std::isfinite(atEdge)) << edge;
                const float sign = edge < 0 ? -1.0f : 1.0f;
                for (float beyond : {Outward(edge), 2.0f * edge, sign * 1e30f, sign * FLT_MAX, sign * INFINITY})
                    EXPECT_EQ(Curve(curve, beyond, gamma), atEdge) << beyond;
            }
            EXPECT_TRUE(std::isnan(Curve(curve, NAN, gamma)));
        }
    }
}

// Values within the domain in log steps (both signs), the edges among them.
std::vector<float> WithinDomain(const CurveDomain& domain) {
    std::vector<float> values = {
        0.0f, -0.0f, domain.low, domain.high, std::nextafter(domain.low, 0.0f), std::nextafter(domain.high, 0.0f)};
    for (float m = 1e-30f; m < 1e30f; m *= 1.37f) {
        if (m <= domain.high) values.push_back(m);
        if (-m >= domain.low) values.push_back(-m);
    }
    return values;
}

// Inside its domain the curve object gives the formula's floats: the domain changes nothing there.
TEST(CurveDomains, WithinTheDomainTheFormulaIsUntouched) {
    for (int id = 1; id < int(CurveId::kCount); ++id) {
        const CurveId curve = static_cast<CurveId>(id);
        for (float x : WithinDomain(CurveEntryOf(curve).domain)) {
            const float viaObject = Curve(curve, x, 2.4f), formula = Formula(curve, x, 2.4f);
            EXPECT_EQ(0, std::memcmp(&viaObject, &formula, sizeof(float))) << "curve " << id << " at " << x;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The kernels at and beyond the edges: the portable loop is the curve object bit for bit; a vector
// kernel is within one unit in the last place of it (its stated contract), NaN for NaN.

std::vector<float> EdgeRow(const CurveDomain& domain) {
    std::vector<float> values;
    for (float edge : {domain.low, domain.high}) {
        const float sign = edge < 0 ? -1.0f : 1.0f;
        for (float v : {edge, std::nextafter(edge, 0.0f), 0.999f * edge, 0.5f * edge, Outward(edge), 1.01f * edge,
                        sign * 1e30f, sign * FLT_MAX, sign * INFINITY})
            values.push_back(v);
    }
    values.insert(values.end(), {NAN, 0.0f, 0.5f, -0.25f, 1.0f});
    // One pixel per value and channel order, so every lane of a block sees the edges; alpha apart.
    std::vector<float> row;
    for (std::size_t i = 0; i < values.size(); ++i)
        row.insert(row.end(), {values[i], values[(i + 1) % values.size()], values[(i + 2) % values.size()], 0.75f});
    return row;
}

void ExpectWithinOneUnit(const std::vector<float>& got, const std::vector<float>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(got[i]));
        } else {
            ASSERT_TRUE(std::isfinite(got[i])) << got[i];
            if (got[i] != expected[i]) {
                EXPECT_EQ(got[i], std::nextafter(expected[i], got[i])) << expected[i];
            }
        }
    }
}

class KernelsAtTheEdges : public ::testing::TestWithParam<zel::InstructionSet> {
protected:
    void SetUp() override { zel::CapInstructionSet(GetParam()); }
    void TearDown() override { zel::CapInstructionSet(zel::InstructionSet::kAVX512); }
};

TEST_P(KernelsAtTheEdges, AgreeWithTheCurveObject) {
    for (int id = 1; id < int(CurveId::kCount); ++id) {
        const TransferCurve curve = TransferCurveForId(static_cast<CurveId>(id));
        for (float gamma : {2.0f, 2.4f, 2.8f}) {
            SCOPED_TRACE("curve " + std::to_string(id) + " gamma " + std::to_string(gamma));
            const std::vector<float> input = EdgeRow(CurveEntryOf(curve.id()).domain);
            std::vector<float> expected = input;
            for (std::size_t p = 0; p < expected.size(); p += 4) curve(&expected[p], gamma);
            std::vector<float> got = input;
            const CurveRunner runner(curve, gamma);
            runner(got.data(), int(got.size() / 4));
            if (GetParam() == zel::InstructionSet::kScalar || runner.vector() == VectorCurve::kNone)
                EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)));
            else
                ExpectWithinOneUnit(got, expected);
        }
    }
}

// Decode, matrix and encode fused are the three steps bit for bit at and beyond both curves'
// edges, where the matrix (BT.2087 BT.709 to BT.2020, scaled to 203 cd/m² of PQ) takes light past
// the encoding limit.
TEST_P(KernelsAtTheEdges, FusedStepsAreTheSeparateStepsBitForBit) {
    const float rows[9] = {0.6274f, 0.3293f, 0.0433f, 0.0691f, 0.9195f, 0.0114f, 0.0164f, 0.0880f, 0.8956f};
    IR::CSMatrix matrix(rows);
    for (float& m : matrix.m) m *= 203.0f;
    const CurveId pairs[][2] = {{CurveId::kPowerDecode, CurveId::kPqInverseEotf},
                                {CurveId::kPqEotf, CurveId::kPowerEncode},
                                {CurveId::kIdentity, CurveId::kSrgbEncode},
                                {CurveId::kSrgbDecode, CurveId::kIdentity}};
    for (const auto& pair : pairs) {
        const CurveRunner decode(TransferCurveForId(pair[0]), 2.4f);
        const CurveRunner encode(TransferCurveForId(pair[1]), 2.4f);
        if (!FusedCurveMatrixCurve::Possible(decode, encode)) continue;  // no vector kernels in this set
        SCOPED_TRACE(int(pair[0]) * 100 + int(pair[1]));
        std::vector<float> fused = EdgeRow(CurveEntryOf(pair[0]).domain);
        std::vector<float> steps = fused;
        const int count = int(fused.size() / 4);
        FusedCurveMatrixCurve(decode, matrix, encode)(fused.data(), count);
        decode(steps.data(), count);
        for (int i = 0; i < count; ++i) matrix.ApplyToPixel(&steps[4 * i]);
        encode(steps.data(), count);
        for (std::size_t i = 0; i < fused.size(); ++i) {
            if (std::isnan(steps[i])) continue;  // NaN inputs
            ASSERT_TRUE(std::isfinite(fused[i])) << i;
        }
        EXPECT_EQ(0, std::memcmp(fused.data(), steps.data(), fused.size() * sizeof(float)));
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, KernelsAtTheEdges,
                         ::testing::Values(zel::InstructionSet::kScalar, zel::InstructionSet::kAVX2,
                                           zel::InstructionSet::kAVX512),
                         [](const ::testing::TestParamInfo<zel::InstructionSet>& info) {
                             return std::string(info.param == zel::InstructionSet::kScalar ? "Scalar"
                                                : info.param == zel::InstructionSet::kAVX2 ? "AVX2"
                                                                                           : "AVX512");
                         });

}  // namespace
}  // namespace CSC
