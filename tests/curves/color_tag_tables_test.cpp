// SPDX-License-Identifier: BSD-3-Clause
// Primaries, white points, luma coefficients, the YUV matrix and the BT.2100 ICtCp matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "curves/ColorTagTables.h"

namespace CSC {
namespace {

zel::TaggedColorSpace Tags(std::int32_t primaries, std::int32_t transfer, std::int32_t matrix) {
    zel::TaggedColorSpace t;
    t.primaries = primaries;
    t.transfer = transfer;
    t.matrix = matrix;
    return t;
}

void Apply(const IR::CSMatrix& m, const float (&rgb)[3], float (&out)[3]) {
    float pixel[4] = {rgb[2], rgb[1], rgb[0], 1.0f};  // B, G, R, A
    m.ApplyToPixel(pixel);
    out[0] = pixel[2];
    out[1] = pixel[1];
    out[2] = pixel[0];
}

TEST(ColorTagTables, PrimariesAndWhitePoints) {
    // ITU-T H.273 Table 2.
    const float* bt709 = GetPrimaries(Tags(1, 1, 1));
    ASSERT_NE(bt709, nullptr);
    EXPECT_FLOAT_EQ(bt709[0], 0.64f);
    EXPECT_FLOAT_EQ(bt709[5], 0.06f);
    const float* bt2020 = GetPrimaries(Tags(9, 14, 9));
    ASSERT_NE(bt2020, nullptr);
    EXPECT_FLOAT_EQ(bt2020[0], 0.708f);
    EXPECT_FLOAT_EQ(bt2020[3], 0.797f);
    // Codes 5 and 6 carry the BT.709 chromaticities (not their own standards') and D65.
    for (std::int32_t code : {5, 6}) {
        const float* bt601 = GetPrimaries(Tags(code, 6, code));
        ASSERT_NE(bt601, nullptr) << code;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(bt601[i], bt709[i]) << code;
        EXPECT_FLOAT_EQ(GetWhitePoint(Tags(code, 6, code))[0], 0.3127f) << code;
    }
    const float* d65 = GetWhitePoint(Tags(6, 6, 6));
    ASSERT_NE(d65, nullptr);
    EXPECT_FLOAT_EQ(d65[0], 0.3127f);
    EXPECT_FLOAT_EQ(d65[1], 0.329f);
    EXPECT_FLOAT_EQ(GetWhitePoint(Tags(11, 17, 0))[1], 0.351f);   // DCI white
    EXPECT_FLOAT_EQ(GetWhitePoint(Tags(10, 17, 0))[0], 0.3333f);  // equal energy
    EXPECT_FLOAT_EQ(GetPrimaries(Tags(1012, 1001, 1))[5], -0.087f);
    // Codes 2 (unspecified) and 3 have neither.
    for (std::int32_t code : {2, 3, 13, 0, 1013}) {
        EXPECT_EQ(GetPrimaries(Tags(code, 1, 1)), nullptr) << code;
        EXPECT_EQ(GetWhitePoint(Tags(code, 1, 1)), nullptr) << code;
    }
}

TEST(YuvMatrix, Bt709WhiteAndPrimaries) {
    // ITU-R BT.709 item 3.2: Y = 0.2126 R + 0.7152 G + 0.0722 B; Cb, Cr span -0.5 to 0.5.
    const IR::CSMatrix m = GetYuvMatrix(Tags(1, 1, 1));
    float out[3];
    Apply(m, {1.0f, 1.0f, 1.0f}, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
    Apply(m, {0.0f, 0.0f, 1.0f}, out);  // blue
    EXPECT_NEAR(out[0], 0.0722f, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    Apply(m, {1.0f, 0.0f, 0.0f}, out);  // red
    EXPECT_NEAR(out[0], 0.2126f, 1e-6f);
    EXPECT_NEAR(out[2], 0.5f, 1e-6f);
    Apply(m, {0.0f, 1.0f, 0.0f}, out);  // green: Cb = -0.7152 / 1.8556
    EXPECT_NEAR(out[1], -0.7152 / 1.8556, 1e-6);
}

TEST(YuvMatrix, CodesThatShareOrLackCoefficients) {
    const IR::CSMatrix m9 = GetYuvMatrix(Tags(9, 14, 9));
    const IR::CSMatrix m10 = GetYuvMatrix(Tags(9, 14, 10));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m9.m[i], m10.m[i]);
    EXPECT_FLOAT_EQ(m9.m[0], 0.2627f);  // BT.2020 Kr
    // Codes 5 and 6: BT.601 Kb 0.114, Kr 0.299 (ITU-R BT.601 item 2.5.1).
    for (std::int32_t code : {5, 6}) {
        const IR::CSMatrix m601 = GetYuvMatrix(Tags(6, 6, code));
        EXPECT_FLOAT_EQ(m601.m[0], 0.299f) << code;
        EXPECT_FLOAT_EQ(m601.m[2], 0.114f) << code;
    }
    for (std::int32_t code : {0, 2, 3, 8, 12}) {
        const IR::CSMatrix identity = GetYuvMatrix(Tags(1, 1, code));
        for (int i = 0; i < 9; ++i) EXPECT_EQ(identity.m[i], (i % 4 == 0) ? 1.0f : 0.0f) << code;
    }
}

TEST(YuvMatrix, IctcpByTransfer) {
    const IR::CSMatrix pq = GetYuvMatrix(Tags(9, 16, 14));
    const IR::CSMatrix hlg = GetYuvMatrix(Tags(9, 18, 14));
    const IR::CSMatrix other = GetYuvMatrix(Tags(9, 1, 14));
    // ITU-R BT.2100 Table 8: Ct = (6610 L' - 13613 M' + 7003 S') / 4096 for PQ,
    // (3625 L' - 7465 M' + 3840 S') / 4096 for HLG.
    EXPECT_FLOAT_EQ(pq.m[3], 6610.0f / 4096.0f);
    EXPECT_FLOAT_EQ(pq.m[8], -543.0f / 4096.0f);
    EXPECT_FLOAT_EQ(hlg.m[4], -7465.0f / 4096.0f);
    EXPECT_FLOAT_EQ(hlg.m[6], 9500.0f / 4096.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(other.m[i], (i % 4 == 0) ? 1.0f : 0.0f);
    // Achromatic L'M'S' give Ct = Cp = 0 and I = L'.
    float out[3];
    Apply(pq, {0.5f, 0.5f, 0.5f}, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_NEAR(out[1], 0.0f, 1e-7f);
    EXPECT_NEAR(out[2], 0.0f, 1e-7f);
}

TEST(Bt2100Matrices, RgbToLmsRowsSumToOne) {
    // ITU-R BT.2100 Table 7: each row of the RGB to LMS matrix sums to 4096, so white stays white.
    const IR::CSMatrix k = Bt2100RgbToLmsMatrix();
    EXPECT_FLOAT_EQ(k.m[0], 1688.0f / 4096.0f);
    EXPECT_FLOAT_EQ(k.m[8], 3688.0f / 4096.0f);
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(k.m[3 * row] + k.m[3 * row + 1] + k.m[3 * row + 2], 1.0f, 1e-6f);
}

}  // namespace
}  // namespace CSC
