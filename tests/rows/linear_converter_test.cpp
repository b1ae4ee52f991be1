// SPDX-License-Identifier: BSD-3-Clause
// LinearConverter: readiness, the steps of both directions, the clamp bounds before YUV encoding,
// and ICtCp of known BT.2020 colours against the BT.2100 equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rows/LinearConverter.h"

namespace CSC {
namespace {

using namespace zel::pixelprops;

// Checks LinearConverter, which takes pixels to linear light (direction 1) or from it (direction
// 2) as colour tags and a pixel format say. Pixels are four floats changed in place, B, G, R, A on
// the RGB side and V, U, Y, A on the YUV side. Table-driven cases cover single steps, clamp bounds
// and readiness. The ICtCp tests compare results with the BT.2100 equations written out again in
// double precision, and the last test holds the row form against the pixel form. The tests build
// their tags with this helper, which assumes 10 bits unless told otherwise.
zel::TaggedColorSpace Tags(std::int32_t primaries, std::int32_t transfer, std::int32_t matrix, std::uint8_t referred,
                           std::uint8_t bitDepth = 10) {
    zel::TaggedColorSpace t;
    t.primaries = primaries;
    t.transfer = transfer;
    t.matrix = matrix;
    t.referred = referred;
    t.bitDepth = bitDepth;
    return t;
}

// YUV with 8-bit integer samples, full range, clamped on encoding.
constexpr zel::PixelFormat kFullRangeYuv8{zel::FourCC('V', 'U', 'Y', 'A'), Uncompressed(kDepth8, kFourthAlpha, kYUV)};
// Depth code 5 without the no-clamp bit: no format we convert.
constexpr zel::PixelFormat kClampedFloat{zel::FourCC('B', 'G', 'R', 'A'), Uncompressed(kDepth32f, kFourthAlpha)};

// Returned by both convert calls when the converter is not ready; success is 0. As an int this is
// the lowest value, so it is negative.
constexpr int kNotReadyResult = static_cast<int>(0x80000000u);

// One pixel and its expected result. With linear set, the samples are taken as linear already, so
// no transfer curve runs and only the matrix and the clamp can change the pixel.
struct PixelCase {
    std::string name;
    zel::TaggedColorSpace tags;
    zel::PixelFormat format;
    bool linear;
    int direction;
    float in[4];
    float out[4];
};

// Needs no fixture state, since each case builds its own converter from its parameter.
class LinearConverterPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(LinearConverterPixel, ConvertsAsExpected) {
    const PixelCase& c = GetParam();
    const LinearConverter converter(c.tags, c.format, c.linear, c.direction);
    ASSERT_TRUE(converter.IsReady());
    float pixel[4];
    // Conversion overwrites its input and the parameter is const, so the test works on a copy.
    std::memcpy(pixel, c.in, sizeof pixel);
    EXPECT_EQ(converter.ConvertPixel(pixel), 0);
    for (int i = 0; i < 4; ++i) {
        // NaN compares unequal to everything, itself included, so EXPECT_NEAR would fail even when
        // NaN is the right answer.
        if (std::isnan(c.out[i])) {
            EXPECT_TRUE(std::isnan(pixel[i])) << "channel " << i;
        } else {
            // The tolerance is absolute up to magnitude 1 and relative above it: an expected 0.5
            // allows 2e-6, an expected 2.0 allows 4e-6.
            EXPECT_NEAR(pixel[i], c.out[i], 2e-6f * std::max(1.0f, std::fabs(c.out[i]))) << "channel " << i;
        }
    }
    // The row form gives the same pixel.
    float row[8];
    // Two copies of the same pixel go through one call, so a wrong step from the first pixel to
    // the second shows up in the last four floats.
    std::memcpy(row, c.in, sizeof pixel);
    std::memcpy(row + 4, c.in, sizeof pixel);
    EXPECT_EQ(converter.ConvertPixels(row, 2), 0);
    for (int i = 0; i < 8; ++i) {
        if (std::isnan(pixel[i % 4])) {
            EXPECT_TRUE(std::isnan(row[i]));
        } else {
            // Compared with the result of the pixel form, not with the table, and ten times more
            // tightly: the two forms have to agree better than either must match the rounded
            // expected values.
            EXPECT_NEAR(row[i], pixel[i % 4], 2e-7f * std::max(1.0f, std::fabs(pixel[i % 4])));
        }
    }
}

// BT.709 (ITU-R BT.709 item 3): B = Y + 1.8556 Cb, R = Y + 1.5748 Cr,
// G = Y - 0.187324 Cb - 0.468124 Cr.
constexpr float kHigh8 = 238.0f / 219.0f;
// The highest legal code on the 8-bit scale, less black at 16, over the 219 steps of video range.
// For 10 bits that is 1019 / 4 = 254.75, less 16 is 238.75.
constexpr float kHigh10 = 238.75f / 219.0f;
// The same for 12 bits: 4079 / 16 = 254.9375, less 16 is 238.9375. The bound thus rises slightly
// with the depth in the tags.
constexpr float kHigh12 = 238.9375f / 219.0f;
// The lowest legal code is 1 on the 8-bit scale, and (1 - 16) / 219 = -15 / 219. The depth does
// not matter here, since 4 / 4 and 16 / 16 are also 1.
constexpr float kLow = -15.0f / 219.0f;
// The full-range clamp case: B, G, R = (2, -1, 0.5) clamps to (1, 0, 0.5): Y = 0.2126 * 0.5 + 0.0722.
constexpr float kClampY = 0.2126f * 0.5f + 0.0722f;

// Grey input keeps the clamp cases easy to read: the luma weights sum to 1, so B = G = R = 2
// clamps to the upper bound, which becomes Y while both chroma values are 0. The gamma cases also
// show that the sign is kept: with gamma 2.0, -0.5 decodes to -0.25, and with gamma 2.4, -1
// encodes to -1.
INSTANTIATE_TEST_SUITE_P(Edges, LinearConverterPixel,
                         ::testing::Values(
                             // V, U, Y, A in; only the inverse BT.709 matrix runs when the samples are linear.
                             PixelCase{"YuvDecodeLinearOnlyMatrix",
                                       Tags(1, 1, 1, 0),
                                       zel::kPixelFormat_VUYA_4444_8u_709,
                                       true,
                                       1,
                                       {0.0f, 0.5f, 0.5f, 1.0f},
                                       {0.5f + 1.8556f * 0.5f, 0.5f - 0.187324f * 0.5f, 0.5f, 1.0f}},
                             PixelCase{"YuvDecodeWithCurve",
                                       Tags(1, 1, 1, 0),
                                       zel::kPixelFormat_VUYA_4444_8u_709,
                                       false,
                                       1,
                                       {0.0f, 0.0f, 0.5f, 0.25f},
                                       {0.189465f, 0.189465f, 0.189465f, 0.25f}},
                             // Video range: R'G'B' clamped to the legal codes of the tags' depth, alpha to 0..1.
                             PixelCase{"VideoRange10BitHigh",
                                       Tags(1, 1, 1, 0, 10),
                                       zel::kPixelFormat_VUYA_4444_8u,
                                       true,
                                       2,
                                       {2.0f, 2.0f, 2.0f, 1.5f},
                                       {0.0f, 0.0f, kHigh10, 1.0f}},
                             PixelCase{"VideoRange10BitLow",
                                       Tags(1, 1, 1, 0, 10),
                                       zel::kPixelFormat_VUYA_4444_8u,
                                       true,
                                       2,
                                       {-1.0f, -1.0f, -1.0f, -0.5f},
                                       {0.0f, 0.0f, kLow, 0.0f}},
                             PixelCase{"VideoRange8BitHigh",
                                       Tags(1, 1, 1, 0, 8),
                                       zel::kPixelFormat_VUYA_4444_8u,
                                       true,
                                       2,
                                       {2.0f, 2.0f, 2.0f, 1.0f},
                                       {0.0f, 0.0f, kHigh8, 1.0f}},
                             PixelCase{"VideoRange12BitHigh",
                                       Tags(1, 1, 1, 0, 12),
                                       zel::kPixelFormat_VUYA_4444_8u,
                                       true,
                                       2,
                                       {2.0f, 2.0f, 2.0f, 1.0f},
                                       {0.0f, 0.0f, kHigh12, 1.0f}},
                             PixelCase{"VideoRangeNanPassesTheClamp",
                                       Tags(1, 1, 1, 0, 10),
                                       zel::kPixelFormat_VUYA_4444_8u,
                                       true,
                                       2,
                                       {NAN, NAN, NAN, NAN},
                                       {NAN, NAN, NAN, NAN}},
                             PixelCase{"FullRangeClamp",
                                       Tags(1, 1, 1, 0),
                                       kFullRangeYuv8,
                                       true,
                                       2,
                                       {2.0f, -1.0f, 0.5f, 2.0f},
                                       {(0.5f - kClampY) / 1.5748f, (1.0f - kClampY) / 1.8556f, kClampY, 1.0f}},
                             PixelCase{"FloatYuvIsNotClamped",
                                       Tags(1, 1, 1, 0),
                                       zel::kPixelFormat_VUYA_4444_32f,
                                       true,
                                       2,
                                       {2.0f, 2.0f, 2.0f, 1.5f},
                                       {0.0f, 0.0f, 2.0f, 1.5f}},
                             PixelCase{"RgbIsNeverClamped",
                                       Tags(1, 1, 0, 0),
                                       zel::kPixelFormat_BGRA_4444_8u,
                                       true,
                                       2,
                                       {2.0f, -1.0f, 0.5f, 1.5f},
                                       {2.0f, -1.0f, 0.5f, 1.5f}},
                             PixelCase{"RgbEncodeGamma24",
                                       Tags(1, 1, 0, 0),
                                       zel::kPixelFormat_BGRA_4444_8u,
                                       false,
                                       2,
                                       {2.0f, -1.0f, 0.189465f, 1.5f},
                                       {1.3348399f, -1.0f, 0.5f, 1.5f}},
                             // Scene-referred BT.709 uses gamma 2.0.
                             PixelCase{"SceneReferredGamma20",
                                       Tags(1, 1, 0, 1),
                                       zel::kPixelFormat_BGRA_4444_32f,
                                       false,
                                       1,
                                       {0.5f, 0.25f, -0.5f, 1.0f},
                                       {0.25f, 0.0625f, -0.25f, 1.0f}},
                             PixelCase{"System M Gamma22",
                                       Tags(4, 4, 0, 0),
                                       zel::kPixelFormat_BGRA_4444_32f,
                                       false,
                                       1,
                                       {0.5f, 0.5f, 0.5f, 1.0f},
                                       {0.217638f, 0.217638f, 0.217638f, 1.0f}}),
                         [](const ::testing::TestParamInfo<PixelCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "System M Gamma22" becomes "SystemMGamma22". Names must
                             // still be unique once the spaces are gone.
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST(LinearConverterClamp, BoundsAreTheLegalCodes) {
    // The format has 8-bit samples but the tags say 10 bits, and the bounds follow the tags.
    const LinearConverter converter(Tags(1, 1, 1, 0, 10), zel::kPixelFormat_VUYA_4444_8u, false, 2);
    std::uint32_t bits;
    const float low = converter.clampLow();
    // The bit pattern is compared, so the lower bound has to be exactly the float nearest to
    // -15/219.
    std::memcpy(&bits, &low, sizeof bits);
    EXPECT_EQ(bits, 0xBD8C4623u);  // -15/219
    EXPECT_EQ(converter.clampHigh(), 238.75f / 219.0f);
    EXPECT_EQ(LinearConverter(Tags(1, 1, 1, 0, 8), zel::kPixelFormat_VUYA_4444_8u, false, 2).clampHigh(),
              238.0f / 219.0f);
    EXPECT_EQ(LinearConverter(Tags(1, 1, 1, 0, 12), zel::kPixelFormat_VUYA_4444_8u, false, 2).clampHigh(),
              238.9375f / 219.0f);
    // Full range clamps to 0..1, with no room below black or above white, even though the tags
    // still say 10 bits.
    const LinearConverter full(Tags(1, 1, 1, 0, 10), kFullRangeYuv8, false, 2);
    EXPECT_EQ(full.clampLow(), 0.0f);
    EXPECT_EQ(full.clampHigh(), 1.0f);
    EXPECT_TRUE(full.clampsBeforeYuv());
    // Float YUV can hold values outside the legal range, so no clamp runs before its matrix.
    EXPECT_FALSE(LinearConverter(Tags(1, 1, 1, 0), zel::kPixelFormat_VUYA_4444_32f, false, 2).clampsBeforeYuv());
}

// The gamma is expected even where ready is false, because the converter works it out from the
// tags regardless of whether it can convert.
struct ReadinessCase {
    std::string name;
    zel::TaggedColorSpace tags;
    zel::PixelFormat format;
    int direction;
    bool ready;
    float gamma;
};

// In these rows the gamma is 2.0 for scene-referred tags, 2.2 for display-referred System M and
// 2.4 otherwise. Readiness depends on the combination: S-Log2 is ready as scene light but not as
// display light, and a referred value of 2 is refused although its other tags are fine.
TEST(LinearConverterReadiness, ByTagsAndFormat) {
    const ReadinessCase cases[] = {
        {"BT709 display", Tags(1, 1, 1, 0), zel::kPixelFormat_VUYA_4444_8u_709, 1, true, 2.4f},
        {"BT709 scene", Tags(1, 1, 1, 1), zel::kPixelFormat_VUYA_4444_8u_709, 2, true, 2.0f},
        {"System M", Tags(4, 4, 0, 0), zel::kPixelFormat_BGRA_4444_8u, 2, true, 2.2f},
        {"unspecified referred", Tags(1, 1, 1, 2), zel::kPixelFormat_BGRA_4444_32f, 1, false, 2.4f},
        {"S-Log3 display", Tags(1011, 1001, 1, 0), zel::kPixelFormat_BGRA_4444_32f, 1, false, 2.4f},
        {"S-Log2 display", Tags(1010, 1000, 1, 0), zel::kPixelFormat_BGRA_4444_32f, 1, false, 2.4f},
        {"S-Log2 scene", Tags(1010, 1000, 1, 1), zel::kPixelFormat_BGRA_4444_32f, 1, true, 2.0f},
        {"unknown transfer", Tags(1, 2, 1, 0), zel::kPixelFormat_BGRA_4444_32f, 2, false, 2.4f},
        {"sRGB scene", Tags(1, 13, 0, 1), zel::kPixelFormat_BGRA_4444_32f, 2, false, 2.0f},
        {"clamped float", Tags(1, 1, 0, 0), kClampedFloat, 1, false, 2.4f},
        {"float", Tags(1, 1, 0, 0), zel::kPixelFormat_BGRA_4444_32f, 1, true, 2.4f},
        {"15u", Tags(1, 1, 0, 0), zel::kPixelFormat_BGRA_4444_15u, 2, true, 2.4f},
        {"ICtCp PQ scene", Tags(9, 16, 14, 1), zel::kPixelFormat_VUYA_4444_32f, 2, true, 2.0f},
        {"ICtCp HLG display", Tags(9, 18, 14, 0), zel::kPixelFormat_VUYA_4444_32f, 2, true, 2.4f},
    };
    for (const ReadinessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearConverter converter(c.tags, c.format, false, c.direction);
        EXPECT_EQ(converter.IsReady(), c.ready);
        // State 1 goes with a ready converter and state 2 with one that cannot convert these tags
        // or this format.
        EXPECT_EQ(converter.state(), c.ready ? 1 : 2);
        EXPECT_EQ(converter.gamma(), c.gamma);
    }
}

TEST(LinearConverterReadiness, NotReadyLeavesThePixelAlone) {
    const LinearConverter converter(Tags(1, 1, 0, 0), kClampedFloat, false, 1);
    // The values are exact in binary, so plain equality can show that neither call touched them.
    // Both calls use the same array, and the checks after them cover the two together.
    float pixel[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    EXPECT_EQ(converter.ConvertPixel(pixel), kNotReadyResult);
    EXPECT_EQ(converter.ConvertPixels(pixel, 1), kNotReadyResult);
    EXPECT_EQ(pixel[0], 0.5f);
    EXPECT_EQ(pixel[1], 0.25f);
    EXPECT_EQ(pixel[2], 0.125f);
}

// ---------------------------------------------------------------------------------------------
// ICtCp (ITU-R BT.2100 Tables 7 and 8), with PQ from SMPTE ST 2084 and the OOTF and HLG from
// BT.2100 Tables 4 and 5, written out here in double precision.
double Pq(double luminance) {
    // The constants are the fractions from the standard. They make the peak exact: at 10000 cd/m²
    // y is 1, and both c1 + c2 and 1 + c3 equal 80640 / 4096, so the result is 1.
    const double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
    const double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
    const double y = std::pow(luminance / 10000.0, m1);
    return std::pow((c1 + c2 * y) / (1.0 + c3 * y), m2);
}
// Turns relative scene light into display light in cd/m²: the BT.709 curve applied to the scaled
// input, then gamma 2.4 scaled to 100. An input of 1.0 comes out at about 10000, the top of the PQ
// range. The linear piece applies up to about e = 0.0003.
double PqOotf(double e) {
    const double s = 59.5208 * e;
    const double v = s <= 0.018 ? 4.5 * s : 1.099 * std::pow(s, 0.45) - 0.099;
    return 100.0 * std::pow(v, 2.4);
}
double HlgOetf(double e) {
    // b and c follow from a, so that the two pieces meet: at e = 1/12 the square root gives 0.5,
    // and the logarithm gives a * log(4a) + c, which is 0.5 too.
    const double a = 0.17883277, b = 1.0 - 4.0 * a, c = 0.5 - a * std::log(4.0 * a);
    return e <= 1.0 / 12.0 ? std::sqrt(3.0 * e) : a * std::log(12.0 * e - b) + c;
}

struct Ictcp {
    double i, ct, cp;
};
// Mixes R, G, B into L, M, S, encodes those with the given curve and mixes the encoded values into
// I, Ct and Cp. The curve must run between the two matrices. Any light adjustment has to be made
// by the caller beforehand.
Ictcp FromRgb(double r, double g, double b, double (*encode)(double), bool hlg) {
    // The weights in each of the three rows sum to 4096, so a grey gives l = m = s and its level
    // passes through unchanged.
    const double l = encode((1688.0 * r + 2146.0 * g + 262.0 * b) / 4096.0);
    const double m = encode((683.0 * r + 2951.0 * g + 462.0 * b) / 4096.0);
    const double s = encode((99.0 * r + 309.0 * g + 3688.0 * b) / 4096.0);
    // HLG has its own chroma weights. In both sets the weights of each chroma row sum to 0, for
    // instance 3625 - 7465 + 3840, so greys get Ct = Cp = 0.
    if (hlg)
        return {0.5 * (l + m), (3625.0 * l - 7465.0 * m + 3840.0 * s) / 4096.0,
                (9500.0 * l - 9212.0 * m - 288.0 * s) / 4096.0};
    return {0.5 * (l + m), (6610.0 * l - 13613.0 * m + 7003.0 * s) / 4096.0,
            (17933.0 * l - 17390.0 * m - 543.0 * s) / 4096.0};
}

// The arguments come as R, G, B while the pixel takes B, G, R. The results are read back as Cp,
// Ct, I, and the alpha of 0.75 must come through exactly. A failed ASSERT here ends only this
// helper, and the calling test goes on.
void ExpectIctcp(const LinearConverter& converter, double r, double g, double b, Ictcp expected) {
    float pixel[4] = {float(b), float(g), float(r), 0.75f};
    ASSERT_EQ(converter.ConvertPixel(pixel), 0);
    EXPECT_NEAR(pixel[2], expected.i, 2e-5);
    EXPECT_NEAR(pixel[1], expected.ct, 2e-5);
    EXPECT_NEAR(pixel[0], expected.cp, 2e-5);
    EXPECT_EQ(pixel[3], 0.75f);
}

TEST(Ictcp, PqDisplayLightOfKnownColours) {
    const LinearConverter encoder(Tags(9, 16, 14, 0), zel::kPixelFormat_VUYA_4444_32f, false, 2);
    ASSERT_TRUE(encoder.IsReady());
    // 100 cd/m² white: I = PQ(100) = 0.5081, Ct = Cp = 0 (ITU-R BT.2100, BT.2390).
    ExpectIctcp(encoder, 100, 100, 100, {0.50808, 0.0, 0.0});
    ExpectIctcp(encoder, 1000, 1000, 1000, {0.75183, 0.0, 0.0});
    // The first element spells out its type because the bare braced lists after it give the
    // compiler nothing to deduce one from.
    for (const auto& rgb : {std::array<double, 3>{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {203, 150, 20}}) {
        // Packs the colour into one number for the failure message: 203, 150, 20 reads as
        // 20150203.
        SCOPED_TRACE(rgb[0] + rgb[1] * 1000 + rgb[2] * 1e6);
        ExpectIctcp(encoder, rgb[0], rgb[1], rgb[2], FromRgb(rgb[0], rgb[1], rgb[2], Pq, false));
    }
}

TEST(Ictcp, PqSceneLightGoesThroughTheOotfFirst) {
    const LinearConverter encoder(Tags(9, 16, 14, 1), zel::kPixelFormat_VUYA_4444_32f, false, 2);
    ASSERT_TRUE(encoder.IsReady());
    // Scene light needs an extra step before encoding, while the curve remains the same PQ inverse
    // EOTF that takes display light.
    ASSERT_FALSE(encoder.preEncodeAdjustment().empty());
    EXPECT_EQ(encoder.encodeCurve().id(), CurveId::kPqInverseEotf);
    for (const auto& rgb : {std::array<double, 3>{0.18, 0.18, 0.18}, {0.5, 0.1, 0.02}, {0.01, 0.2, 0.6}}) {
        // The OOTF acts per channel on R, G, B before the LMS matrix.
        const double r = PqOotf(rgb[0]), g = PqOotf(rgb[1]), b = PqOotf(rgb[2]);
        // The converter is given the scene light itself, and only the expected value is computed
        // from light that has been through the OOTF. They agree only if the converter applies that
        // step too.
        ExpectIctcp(encoder, rgb[0], rgb[1], rgb[2], FromRgb(r, g, b, Pq, false));
    }
}

TEST(Ictcp, HlgDisplayLightIsEncodedFromSceneLight) {
    const LinearConverter encoder(Tags(9, 18, 14, 0), zel::kPixelFormat_VUYA_4444_32f, false, 2);
    ASSERT_TRUE(encoder.IsReady());
    // The HLG curve takes scene light, so display light has to be brought back to scene light
    // before it is encoded.
    EXPECT_EQ(encoder.encodeCurve().id(), CurveId::kHlgOetf);
    // 1000 cd/m² white is scene white 1.0: I = 1, Ct = Cp = 0.
    ExpectIctcp(encoder, 1000, 1000, 1000, {1.0, 0.0, 0.0});
    // Scene-referred HLG ICtCp encodes its own light directly.
    const LinearConverter scene(Tags(9, 18, 14, 1), zel::kPixelFormat_VUYA_4444_32f, false, 2);
    ASSERT_TRUE(scene.IsReady());
    // The light is already what the HLG curve takes, so there must be no adjustment in front of
    // it.
    EXPECT_TRUE(scene.preEncodeAdjustment().empty());
    ExpectIctcp(scene, 0.5, 0.1, 0.02, FromRgb(0.5, 0.1, 0.02, HlgOetf, true));
}

TEST(Ictcp, DecodeInvertsEncodeInEveryLight) {
    // Saturated colours too: the light adjustment must be undone on R, G, B, not on L, M, S.
    struct {
        // H.273 codes: 16 is PQ and 18 is HLG. Each is tried with display light (referred 0) and
        // with scene light (referred 1).
        std::int32_t transfer;
        std::uint8_t referred;
        std::array<float, 3> bgr;  // cd/m² for display light, relative for scene light
    } cases[] = {
        {16, 0, {20.0f, 150.0f, 203.0f}}, {16, 0, {0.0f, 0.0f, 100.0f}},    {16, 1, {0.02f, 0.1f, 0.5f}},
        {16, 1, {0.0f, 0.0f, 1.0f}},      {18, 0, {20.0f, 150.0f, 203.0f}}, {18, 0, {0.0f, 0.0f, 262.7f}},
        {18, 1, {0.02f, 0.1f, 0.5f}},     {18, 1, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.transfer) + " referred " + std::to_string(c.referred) + " R " +
                     std::to_string(c.bgr[2]));
        const auto tags = Tags(9, c.transfer, 14, c.referred);
        // The two converters share their tags and format and differ only in direction, so whatever
        // adjustment the encoder makes, the decoder has to undo.
        const LinearConverter encoder(tags, zel::kPixelFormat_VUYA_4444_32f, false, 2);
        const LinearConverter decoder(tags, zel::kPixelFormat_VUYA_4444_32f, false, 1);
        ASSERT_TRUE(encoder.IsReady());
        ASSERT_TRUE(decoder.IsReady());
        float pixel[4] = {c.bgr[0], c.bgr[1], c.bgr[2], 1.0f};
        // A second copy takes the same round trip through the row form, so an error in either form
        // is seen separately.
        float row[4] = {c.bgr[0], c.bgr[1], c.bgr[2], 1.0f};
        ASSERT_EQ(encoder.ConvertPixel(pixel), 0);
        ASSERT_EQ(decoder.ConvertPixel(pixel), 0);
        ASSERT_EQ(encoder.ConvertPixels(row, 1), 0);
        ASSERT_EQ(decoder.ConvertPixels(row, 1), 0);
        // The tolerance is scaled by the brightest channel, because some channels are 0 and a
        // tolerance relative to those would allow no error. With a peak of 203 it is about 0.04
        // cd/m².
        const float peak = *std::max_element(c.bgr.begin(), c.bgr.end());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pixel[i], c.bgr[i], 2e-4f * peak) << i;
            EXPECT_NEAR(row[i], c.bgr[i], 2e-4f * peak) << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
TEST(LinearConverterRows, RowFormMatchesThePixelForm) {
    struct {
        zel::TaggedColorSpace tags;
        zel::PixelFormat format;
        int direction;
        // Widens the random values to the light the case expects: 1000 for the cases that encode
        // display light in cd/m², giving about -100 to 1100, and 1 for the rest.
        float scale;
    } cases[] = {
        {Tags(9, 16, 9, 0), zel::kPixelFormat_VUYA_4444_8u, 2, 1000.0f},
        {Tags(9, 16, 0, 0), zel::kPixelFormat_BGRA_4444_32f, 1, 1.0f},
        {Tags(1, 1, 1, 0), zel::kPixelFormat_VUYA_4444_8u_709, 1, 1.0f},
        {Tags(9, 18, 14, 0), zel::kPixelFormat_VUYA_4444_32f, 2, 1000.0f},
        {Tags(1, 13, 0, 0), zel::kPixelFormat_BGRA_4444_32f, 2, 1.0f},
        {Tags(1011, 1001, 1, 1), zel::kPixelFormat_BGRA_4444_32f, 1, 1.0f},
    };
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(5);
    // The range reaches a little below 0 and above 1, so values outside the nominal range are
    // compared too.
    std::uniform_real_distribution<float> value(-0.1f, 1.1f);
    for (const auto& c : cases) {
        const LinearConverter converter(c.tags, c.format, false, c.direction);
        ASSERT_TRUE(converter.IsReady());
        // An odd count leaves a remainder for any even block size: 301 pixels in blocks of 8 leave
        // 5, so the end of the row is tested as well.
        const int count = 301;
        std::vector<float> row(4 * count);
        for (float& v : row) v = c.scale * value(random);
        // Copied before either conversion runs, since both overwrite their input and must start
        // from the same values. Alpha is random too and is compared like the other channels.
        std::vector<float> expected = row;
        for (int i = 0; i < count; ++i) ASSERT_EQ(converter.ConvertPixel(&expected[4 * i]), 0);
        ASSERT_EQ(converter.ConvertPixels(row.data(), count), 0);
        for (int i = 0; i < 4 * count; ++i)
            EXPECT_NEAR(row[i], expected[i], 3e-7f * std::max(1.0f, std::fabs(expected[i]))) << i;
    }
}

}  // namespace
}  // namespace CSC
