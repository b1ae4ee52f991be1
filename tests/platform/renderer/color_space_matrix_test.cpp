// SPDX-License-Identifier: BSD-3-Clause
// CSMatrix and the matrices of the renderer colour spaces, against published values.
#include <gtest/gtest.h>

#include "renderer.h"

namespace {

using IR::ColorSpace;
using IR::CSMatrix;

void ExpectMatrixNear(const CSMatrix& m, const double (&expected)[9], double tolerance) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], expected[i], tolerance) << "element " << i;
}

TEST(RendererCSMatrix, ConstructorsProductAndInverse) {
    const CSMatrix identity(1.0f), diagonal(2.0f, 3.0f, 4.0f);
    ExpectMatrixNear(identity, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    ExpectMatrixNear(diagonal, {2, 0, 0, 0, 3, 0, 0, 0, 4}, 0);
    const CSMatrix a({1, 2, 0, 0, 1, 0, 0, 0, 1}), b({1, 0, 0, 3, 1, 0, 0, 0, 1});
    // A x B applies B first: (A x B) v = A (B v).
    ExpectMatrixNear(a * b, {7, 2, 0, 3, 1, 0, 0, 0, 1}, 0);
    float pixel[4] = {0.0f, 1.0f, 1.0f, 0.5f};  // B G R A: (R, G, B) = (1, 1, 0)
    (a * b).ApplyToPixel(pixel);
    float twice[4] = {0.0f, 1.0f, 1.0f, 0.5f};
    b.ApplyToPixel(twice);
    a.ApplyToPixel(twice);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(pixel[k], twice[k]);
    EXPECT_EQ(pixel[3], 0.5f);
    const CSMatrix m({2, 1, 0, 1, 3, 1, 0, 1, 4});
    ExpectMatrixNear(m * m.Inverted(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6);
    // Singular: the identity.
    ExpectMatrixNear(CSMatrix({1, 2, 3, 2, 4, 6, 0, 0, 1}).Inverted(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
}

TEST(RendererColorSpace, BT709ToBT2020MatchesBT2087) {
    // ITU-R BT.2087-0, equation (4).
    const CSMatrix m = ColorSpace::CalculateConversionMatrix(IR::Rec709ColorSpace(), IR::Rec2020ColorSpace());
    ExpectMatrixNear(m, {0.6274, 0.3293, 0.0433, 0.0691, 0.9195, 0.0114, 0.0164, 0.0880, 0.8956}, 5e-5);
    const CSMatrix back = ColorSpace::CalculateConversionMatrix(IR::Rec2020ColorSpace(), IR::Rec709ColorSpace());
    ExpectMatrixNear(back * m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6);
}

TEST(RendererColorSpace, BT709RGBToXYZ) {
    // IEC 61966-2-1 / ITU-R BT.709 primaries with D65 (Y row = the BT.709 luma weights).
    const IR::Rec709ColorSpace bt709;
    ExpectMatrixNear(bt709.RGBToXYZ(), {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505}, 1e-4);
    ExpectMatrixNear(bt709.RGBToXYZ() * bt709.XYZToRGB(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6);
    // BT.2020 luminance row: ITU-R BT.2020-2 Table 4.
    const IR::Rec2020ColorSpace bt2020;
    EXPECT_NEAR(bt2020.RGBToXYZ()(1, 0), 0.2627, 5e-5);
    EXPECT_NEAR(bt2020.RGBToXYZ()(1, 1), 0.6780, 5e-5);
    EXPECT_NEAR(bt2020.RGBToXYZ()(1, 2), 0.0593, 5e-5);
}

TEST(RendererColorSpace, CustomSpacesAndTheXYZPrimaries) {
    const float bt709[6] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f}, d65[2] = {0.3127f, 0.3290f};
    IR::CustomColorSpace custom(bt709, 6, d65, 2, true);
    custom.CalculateMatrices();
    custom.CalculateMatrices();  // idempotent
    ExpectMatrixNear(ColorSpace::CalculateConversionMatrix(custom, IR::Rec709ColorSpace()), {1, 0, 0, 0, 1, 0, 0, 0, 1},
                     1e-6);
    // H.273 code 10: CIE XYZ as primaries with white E; no chromatic adaptation on either side.
    const float xyz[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}, e[2] = {1.0f / 3.0f, 1.0f / 3.0f};
    const IR::CustomColorSpace cie(xyz, 6, e, 2, false);
    ExpectMatrixNear(cie.RGBToXYZ(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6);
    const CSMatrix toXYZ = ColorSpace::CalculateConversionMatrix(custom, cie);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(toXYZ.m[i], custom.RGBToXYZ().m[i], 1e-6);
}

TEST(RendererColorSpace, DifferentWhitesAreAdaptedWithBradford) {
    // P3 D65 to DCI-P3 (white 0.314, 0.351): the D65 white lands on the DCI white, RGB (1, 1, 1).
    const CSMatrix m = ColorSpace::CalculateConversionMatrix(ColorSpace::WorkingSpace(3), ColorSpace::WorkingSpace(2));
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(m(row, 0) + m(row, 1) + m(row, 2), 1.0, 1e-6);
    EXPECT_GT(std::abs(m(0, 1)), 1e-3);  // not the identity: the cone responses were rescaled
}

TEST(RendererColorSpace, WorkingSpacesByNumber) {
    EXPECT_FLOAT_EQ(ColorSpace::WorkingSpace(0).Primaries().primaries[0], 0.64f);   // BT.709 red x
    EXPECT_FLOAT_EQ(ColorSpace::WorkingSpace(1).Primaries().primaries[0], 0.708f);  // BT.2020 red x
    EXPECT_FLOAT_EQ(ColorSpace::WorkingSpace(2).Primaries().white[0], 0.314f);      // DCI white
    EXPECT_FLOAT_EQ(ColorSpace::WorkingSpace(3).Primaries().primaries[0], 0.680f);  // P3 red x
    EXPECT_FLOAT_EQ(ColorSpace::WorkingSpace(3).Primaries().white[0], 0.3127f);     // D65
    EXPECT_FLOAT_EQ(ColorSpace::WorkingSpace(99).Primaries().primaries[0], 0.64f);
    const IR::PQColorSpace pq709(ColorSpace::WorkingSpace(0).Primaries(), false);
    ExpectMatrixNear(ColorSpace::CalculateConversionMatrix(pq709, IR::Rec709ColorSpace()), {1, 0, 0, 0, 1, 0, 0, 0, 1},
                     1e-6);
}

}  // namespace
