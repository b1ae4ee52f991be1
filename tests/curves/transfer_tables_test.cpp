// SPDX-License-Identifier: BSD-3-Clause
// Curve tables by transfer code and referred-ness, the gamma rule, the reference white, and the
// batch kernels against the one-pixel curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "curves/ReferenceWhite.h"
#include "curves/TransferCurveTables.h"
#include "kernels/TransferKernels.h"

namespace CSC {
namespace {

// The arguments run primaries, transfer, matrix, referred. In the tests below a referred value of
// 0 asks for the display curves, 1 for the scene curves, and 2 stands for unspecified.
zel::TaggedColorSpace Tags(std::int32_t primaries, std::int32_t transfer, std::int32_t matrix, std::uint8_t referred) {
    zel::TaggedColorSpace t;
    t.primaries = primaries;
    t.transfer = transfer;
    t.matrix = matrix;
    t.referred = referred;
    return t;
}

// One row holds what a transfer code must give under both kinds of referred-ness. kNone stands for
// a pair member that must come back empty, as for code 13, which has display curves and no scene
// ones.
struct TableCase {
    std::int32_t transfer;
    CurveId displayDecode, displayEncode, sceneDecode, sceneEncode;
};

TEST(TransferTables, EntriesByCode) {
    const TableCase cases[] = {
        {1, CurveId::kPowerDecode, CurveId::kPowerEncode, CurveId::kPowerDecode, CurveId::kPowerEncode},
        {2, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
        {3, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
        {4, CurveId::kPowerDecode, CurveId::kPowerEncode, CurveId::kPowerDecode, CurveId::kPowerEncode},
        {8, CurveId::kIdentity, CurveId::kIdentity, CurveId::kIdentity, CurveId::kIdentity},
        {9, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
        {10, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
        {11, CurveId::kPowerDecode, CurveId::kPowerEncode, CurveId::kPowerDecode, CurveId::kPowerEncode},
        {12, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
        {13, CurveId::kSrgbDecode, CurveId::kSrgbEncode, CurveId::kNone, CurveId::kNone},
        {14, CurveId::kPowerDecode, CurveId::kPowerEncode, CurveId::kPowerDecode, CurveId::kPowerEncode},
        {15, CurveId::kPowerDecode, CurveId::kPowerEncode, CurveId::kPowerDecode, CurveId::kPowerEncode},
        {16, CurveId::kPqEotf, CurveId::kPqInverseEotf, CurveId::kPqSceneDecode, CurveId::kPqSceneEncode},
        {17, CurveId::kSt428Decode, CurveId::kSt428Encode, CurveId::kNone, CurveId::kNone},
        {18, CurveId::kHlgDisplayDecode, CurveId::kHlgDisplayEncode, CurveId::kHlgInverseOetf, CurveId::kHlgOetf},
        {1000, CurveId::kNone, CurveId::kNone, CurveId::kSLog2Decode, CurveId::kSLog2Encode},
        {1001, CurveId::kNone, CurveId::kNone, CurveId::kSLog3Decode, CurveId::kSLog3Encode},
        {1010, CurveId::kNone, CurveId::kNone, CurveId::kVLogDecode, CurveId::kVLogEncode},
        {1020, CurveId::kNone, CurveId::kNone, CurveId::kCanonLog2Decode, CurveId::kCanonLog2Encode},
        {1021, CurveId::kNone, CurveId::kNone, CurveId::kCanonLog3Decode, CurveId::kCanonLog3Encode},
        {1022, CurveId::kNone, CurveId::kNone, CurveId::kCanonLogDecode, CurveId::kCanonLogEncode},
        {1002, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
        {-1, CurveId::kNone, CurveId::kNone, CurveId::kNone, CurveId::kNone},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.transfer);
        TransferCurve decode, encode;
        GetTransferCurves(Tags(1, c.transfer, 0, 0), decode, encode);
        EXPECT_EQ(decode.id(), c.displayDecode);
        EXPECT_EQ(encode.id(), c.displayEncode);
        // empty() and id() must tell the same story: a curve is empty exactly when its id is
        // kNone.
        EXPECT_EQ(decode.empty(), c.displayDecode == CurveId::kNone);
        // The same two objects go through both calls, so the second one has to overwrite what the
        // first left. For code 13 decode holds kSrgbDecode at this point and must come back as
        // kNone, not keep the display curve.
        GetTransferCurves(Tags(1, c.transfer, 0, 1), decode, encode);
        EXPECT_EQ(decode.id(), c.sceneDecode);
        EXPECT_EQ(encode.id(), c.sceneEncode);
        // The one-way lookups take the bare code and must agree with the encode half of
        // GetTransferCurves. A change to one table has to be made in the other.
        EXPECT_EQ(DisplayEncodingCurve(c.transfer).id(), c.displayEncode);
        EXPECT_EQ(SceneEncodingCurve(c.transfer).id(), c.sceneEncode);
    }
}

TEST(TransferTables, UnspecifiedReferredLeavesTheObjectsUntouched) {
    // The starting curves are ones that code 1 has in neither table, so a write of either kind
    // would show: the entries of code 1 would turn them into kPowerDecode and kPowerEncode, and a
    // clearing call into kNone.
    TransferCurve decode = TransferCurveForId(CurveId::kSLog3Decode);
    TransferCurve encode = TransferCurveForId(CurveId::kSLog3Encode);
    GetTransferCurves(Tags(1, 1, 0, 2), decode, encode);
    EXPECT_EQ(decode.id(), CurveId::kSLog3Decode);
    EXPECT_EQ(encode.id(), CurveId::kSLog3Encode);
}

// The exponent depends on the code and on referred-ness together: code 1 gives 2.0 for
// scene-referred tags and 2.4 for display-referred ones. It is also answered where no power curve
// exists, as 2.4 for codes 2 and 16, and where referred is 2, as 2.6 for code 17.
TEST(TransferGammaRule, ByReferredAndCode) {
    struct {
        std::int32_t transfer;
        std::uint8_t referred;
        float gamma;
    } cases[] = {{1, 1, 2.0f},  {4, 1, 2.0f},  {1, 0, 2.4f},  {4, 0, 2.2f}, {5, 0, 2.8f},
                 {17, 0, 2.6f}, {17, 2, 2.6f}, {16, 0, 2.4f}, {2, 2, 2.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.transfer) + "/" + std::to_string(c.referred));
        // The floats are compared exactly, so the rule has to return these very constants and not
        // a value computed to near them.
        EXPECT_EQ(TransferGamma(Tags(1, c.transfer, 0, c.referred)), c.gamma);
    }
}

TEST(ReferenceWhite, SdrSpacesAreOne) {
    for (std::int32_t transfer : {1, 4, 5, 13, 14, 17}) {
        SCOPED_TRACE(transfer);
        // The 203 passed in must have no effect for these codes. Their white is relative, so it
        // stays at 1 whatever luminance is asked for.
        const auto w = GetReferenceWhite(Tags(1, transfer, 0, 0), 203.0f);
        for (float v : w) EXPECT_NEAR(v, 1.0f, 1e-6f);
    }
    // Camera logs take their white from the scene curves.
    const auto log = GetReferenceWhite(Tags(1011, 1001, 1, 1), 203.0f);
    // Code 1001 has a decoding curve only when scene-referred, hence the final 1 in its tags. The
    // tolerance is ten times that of the loop above.
    for (float v : log) EXPECT_NEAR(v, 1.0f, 1e-5f);
}

TEST(ReferenceWhite, NoDecodingCurveGivesOne) {
    // These are three different ways to end up without a decoding curve: referred 2 selects
    // neither table, code 1000 has scene curves but is tagged display-referred, and code 2 has no
    // curves at all. The fallback must be exactly 1, with no rounding allowed.
    for (const auto& tags : {Tags(9, 16, 0, 2), Tags(1, 1000, 0, 0), Tags(1, 2, 0, 0)}) {
        const auto w = GetReferenceWhite(tags, 203.0f);
        EXPECT_EQ(w[0], 1.0f);
        EXPECT_EQ(w[1], 1.0f);
        EXPECT_EQ(w[2], 1.0f);
    }
}

TEST(ReferenceWhite, PqWhiteIsThe10BitNarrowRangeStepNearest) {
    // 203 cd/m² is PQ 0.5807 (ITU-R BT.2408), on the 10-bit narrow-range step 509 of 876; that
    // step decodes to 203.70 cd/m² (SMPTE ST 2084).
    const auto w = GetReferenceWhite(Tags(9, 16, 0, 0), 203.0f);
    for (float v : w) {
        // The tight bound shows that the white was quantised: an unrounded 203 would be off by
        // 0.703 and fail here, though it would pass the next line, which allows 0.5 %, about 1.015
        // cd/m².
        EXPECT_NEAR(v, 203.703f, 0.01f);
        EXPECT_NEAR(v, 203.0f, 203.0f * 0.005f);
    }
    // 100 cd/m²: PQ 0.5081, step 445 of 876, which decodes to 99.913 cd/m².
    const auto w100 = GetReferenceWhite(Tags(9, 16, 0, 0), 100.0f);
    // An unquantised 100 would miss by 0.087 and fail here too, so the step is worked out from the
    // luminance passed in and is not fixed for 203.
    EXPECT_NEAR(w100[0], 99.913f, 0.01f);
}

TEST(ReferenceWhite, HlgWhiteIsNearTheGraphicsWhite) {
    // BT.2408: 203 cd/m² is HLG 75 % (1000 cd/m² display); quantised to a 10-bit step.
    const auto w = GetReferenceWhite(Tags(9, 18, 0, 0), 203.0f);
    for (float v : w) EXPECT_NEAR(v, 203.0f, 203.0f * 0.01f);
    // Scene-referred HLG: the relative scene light of that white, about 0.265.
    const auto scene = GetReferenceWhite(Tags(9, 18, 0, 1), 203.0f);
    // The expected value follows from undoing the HLG system gamma of 1.2 for a 1000 cd/m²
    // display: (203 / 1000)^(1 / 1.2) = 0.2648. The tolerance leaves room for the 10-bit step.
    for (float v : scene) EXPECT_NEAR(v, 0.2648f, 0.003f);
}

// ---------------------------------------------------------------------------------------------
// The batch kernels agree with the one-pixel curves within single-precision rounding.
struct KernelCase {
    CurveId id;
    // Passed to the one-pixel curve and to the batch kernel alike, also for curves that are not
    // power functions.
    float gamma;
    // Bounds of the random input, in the unit the curve takes: signal values for most decoders,
    // cd/m² for kPqInverseEotf.
    float lo, hi;
};

// Every vector instruction set this processor has, the widest and each narrower one.
class BatchKernel : public ::testing::TestWithParam<KernelCase> {
protected:
    // The cap is set through a free function, not on an object of the test, so it would outlast
    // the test. Raising it here restores the widest set for later tests, also after a failure.
    void TearDown() override { zel::CapInstructionSet(zel::InstructionSet::kAVX512); }
};

TEST_P(BatchKernel, MatchesTheOnePixelCurve) {
    for (zel::InstructionSet set : {zel::InstructionSet::kAVX512, zel::InstructionSet::kAVX2}) {
        SCOPED_TRACE(set == zel::InstructionSet::kAVX512 ? "AVX-512" : "AVX2");
        zel::CapInstructionSet(set);
        const KernelCase& k = GetParam();
        const TransferCurve curve = TransferCurveForId(k.id);
        // The fixed seed gives both instruction sets the same input and makes a failure
        // repeatable.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> value(k.lo, k.hi);
        const int count = 1000 + 3;  // not a multiple of any vector width
        std::vector<float> pixels(4 * count);
        for (float& v : pixels) v = value(random);
        // Special values and branch boundaries among them.
        const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.04045f, 0.0031308f, 1e-30f, NAN, INFINITY, 1e30f};
        // Index 4 * i + 1 places the values in the second float of the first ten pixels, next to
        // ordinary random neighbours. The NaN, for i = 7, lands at index 29.
        for (int i = 0; i < int(sizeof(special) / sizeof(float)); ++i) pixels[4 * i + 1] = special[i];
        // The copy has to be taken before either path runs, since both rewrite their pixels in
        // place.
        std::vector<float> expected = pixels;
        for (int i = 0; i < count; ++i) curve(&expected[4 * i], k.gamma);
        ApplyTransferCurveToPixels(curve, pixels.data(), count, k.gamma);
        int exact = 0;
        for (int i = 0; i < 4 * count; ++i) {
            SCOPED_TRACE(i);
            // NaN compares unequal to itself, so it is handled before the equality test. It is not
            // counted as exact and uses up a little of the allowance checked at the end.
            if (std::isnan(expected[i])) {
                EXPECT_TRUE(std::isnan(pixels[i]));
            } else if (pixels[i] == expected[i]) {
                // Equality takes 0.0 and -0.0 as the same, so the sign of a zero is not held to
                // here, unlike in the scalar test below, which compares bytes.
                ++exact;
            } else {
                // At most one unit in the last place apart, on a near-halfway case.
                const float toward = std::nextafter(expected[i], pixels[i]);
                EXPECT_EQ(pixels[i], toward) << "expected " << expected[i];
            }
        }
        // Of 4012 floats at least 4012 * 99 / 100 = 3971 must match exactly, so at most 41 may be
        // NaN or one unit off. Without this bound a kernel that was one unit off everywhere would
        // pass.
        EXPECT_GE(exact, 4 * count * 99 / 100);
    }
}

// kPqInverseEotf appears twice because the wide range hardly touches the dark end: of 4012 values
// spread over -12000 to 12000, fewer than one is expected between 0 and 1. The second case puts
// them all there.
INSTANTIATE_TEST_SUITE_P(Curves, BatchKernel,
                         ::testing::Values(KernelCase{CurveId::kPowerDecode, 2.4f, -1.5f, 1.5f},
                                           KernelCase{CurveId::kPowerEncode, 2.4f, -1.5f, 1.5f},
                                           KernelCase{CurveId::kPowerDecode, 2.0f, -1.5f, 1.5f},
                                           KernelCase{CurveId::kSrgbDecode, 2.4f, -1.0f, 1.0f},
                                           KernelCase{CurveId::kSrgbEncode, 2.4f, -1.0f, 1.0f},
                                           KernelCase{CurveId::kPqEotf, 2.4f, -1.2f, 1.2f},
                                           KernelCase{CurveId::kPqInverseEotf, 2.4f, -12000.0f, 12000.0f},
                                           KernelCase{CurveId::kPqInverseEotf, 2.4f, 0.0f, 1.0f},
                                           KernelCase{CurveId::kHlgDisplayEncode, 2.4f, 0.0f, 1000.0f},
                                           KernelCase{CurveId::kSLog3Decode, 2.0f, 0.0f, 1.0f}));

// A default-constructed TransferCurve holds no function. The batch call must throw for it and not
// return quietly with the pixels unconverted.
TEST(BatchKernelEmpty, ThrowsLikeTheCurveObject) {
    float pixel[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_THROW(ApplyTransferCurveToPixels(TransferCurve(), pixel, 1, 2.4f), std::runtime_error);
}

// With the scalar kernels forced, a runner is the curve's own function on each pixel, bit for
// bit (NaN included); without, the vector kernels stand in (BatchKernel above holds them to it).
TEST(BatchKernelScalarSwitch, ForcedScalarRunnersAreTheCurveItself) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.5f, 1.5f);
    const int count = 67;
    std::vector<float> input(4 * count);
    for (float& v : input) v = value(random);
    // Running up to kCount takes in a curve that is later added to the enumeration before it, with
    // no change here.
    for (int id = 1; id < static_cast<int>(CurveId::kCount); ++id) {
        SCOPED_TRACE(id);
        const TransferCurve curve = TransferCurveForId(static_cast<CurveId>(id));
        // The PQ encoder takes cd/m², so inputs within 1.5 of zero would test only its darkest
        // part. Scaled by 5000 they spread from -7500 to 7500.
        const float scale = id == static_cast<int>(CurveId::kPqInverseEotf) ? 5000.0f : 1.0f;
        std::vector<float> expected = input, pixels = input;
        for (float& v : expected) v *= scale;
        for (float& v : pixels) v *= scale;
        for (int i = 0; i < count; ++i) curve(&expected[4 * i], 2.4f);

        zel::CapInstructionSet(zel::InstructionSet::kScalar);
        // The runner is built while the cap is at scalar and used after the cap is raised again.
        // It settles on its kernel when constructed, so these two lines must stay between the two
        // cap calls.
        const CurveRunner scalar(curve, 2.4f);
        zel::CapInstructionSet(zel::InstructionSet::kAVX512);
        EXPECT_EQ(scalar.vector(), VectorCurve::kNone);
        scalar(pixels.data(), count);
        // Comparing bytes also catches a different NaN pattern or the sign of a zero, which a
        // comparison of floats would miss or misjudge.
        EXPECT_EQ(0, std::memcmp(pixels.data(), expected.data(), sizeof(float) * pixels.size()));
    }
}

// Decode, matrix and encode fused in one pass give the floats of the three steps one after the
// other: the same kernels, and the matrix rounded as CSMatrix rounds it (no fused multiply-add).
TEST(BatchKernelFused, IsTheThreeStepsBitForBit) {
    for (zel::InstructionSet set : {zel::InstructionSet::kAVX512, zel::InstructionSet::kAVX2}) {
        SCOPED_TRACE(set == zel::InstructionSet::kAVX512 ? "AVX-512" : "AVX2");
        // Only the construction of the two runners needs the cap. They keep the kernels chosen
        // under it, so the cap can be raised again before any pixel is processed.
        zel::CapInstructionSet(set);
        const CurveRunner decode(TransferCurveForId(CurveId::kPowerDecode), 2.4f);
        const CurveRunner encode(TransferCurveForId(CurveId::kPqInverseEotf), 2.4f);
        zel::CapInstructionSet(zel::InstructionSet::kAVX512);
        // Where the runners have no vector kernels there is nothing to fuse, and this set passes
        // without a comparison.
        if (!FusedCurveMatrixCurve::Possible(decode, encode)) continue;  // no vector kernels here
        // ITU-R BT.2087 BT.709 to BT.2020, scaled to 203 cd/m² of PQ.
        const float rows[9] = {0.6274f, 0.3293f, 0.0433f, 0.0691f, 0.9195f, 0.0114f, 0.0164f, 0.0880f, 0.8956f};
        IR::CSMatrix matrix(rows);
        // Each row sums to 1, so a linear white of 1, 1, 1 stays neutral and comes out at 203 in
        // every channel, the cd/m² that the PQ encoder expects.
        for (float& m : matrix.m) m *= 203.0f;
        std::mt19937 random(11);
        // The range reaches past both ends, so negative light and values above white go through
        // the matrix as well.
        std::uniform_real_distribution<float> value(-0.2f, 1.2f);
        // The 7 left over after 1000 keep the count off a multiple of 8 or 16, so the tail of the
        // fused pass is compared too.
        const int count = 1000 + 7;
        std::vector<float> fused(4 * count);
        for (float& v : fused) v = value(random);
        // The fused pass works in place, so the input for the separate steps is copied first.
        std::vector<float> steps = fused;
        FusedCurveMatrixCurve(decode, matrix, encode)(fused.data(), count);
        decode(steps.data(), count);
        for (int i = 0; i < count; ++i) matrix.ApplyToPixel(&steps[4 * i]);
        encode(steps.data(), count);
        EXPECT_EQ(0, std::memcmp(fused.data(), steps.data(), sizeof(float) * steps.size()));
    }
}

}  // namespace
}  // namespace CSC
