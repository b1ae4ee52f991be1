// SPDX-License-Identifier: BSD-3-Clause
// Row operations of the renderer colour spaces against the BT.1886, SMPTE ST 2084 and ITU-R
// BT.2100 formulas evaluated in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "renderer.h"
#include "renderer/renderer_internal.h"
#include "support/instruction_sets.h"

namespace {

using IR::CSMatrix;

double Sign(double x) { return x < 0 ? -1.0 : 1.0; }
// ITU-R BT.1886 with black at 0: L = V^2.4, extended with odd symmetry.
double BT1886Decode(double v) { return Sign(v) * std::pow(std::fabs(v), 2.4); }
double BT1886Encode(double l) { return Sign(l) * std::pow(std::fabs(l), 1.0 / 2.4); }
// SMPTE ST 2084: constants of section 5.
const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
             c3 = 2392.0 / 4096 * 32;
double PQEncode(double nits) {
    const double t = std::pow(std::fabs(nits) / 10000.0, m1);
    return Sign(nits) * std::pow((c1 + c2 * t) / (1 + c3 * t), m2);
}
double PQDecode(double code) {
    const double e = std::pow(std::fabs(code), 1 / m2);
    return Sign(code) * 10000.0 * std::pow(std::max(e - c1, 0.0) / (c2 - c3 * e), 1 / m1);
}
// ITU-R BT.2100 Table 5, HLG.
const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
double HLGOETF(double e) {
    const double x = std::fabs(e);
    return Sign(e) * (x <= 1.0 / 12 ? std::sqrt(3 * x) : a * std::log(12 * x - b) + c);
}
double HLGInverseOETF(double v) {
    const double x = std::fabs(v);
    return Sign(v) * (x <= 0.5 ? x * x / 3 : (std::exp((x - c) / a) + b) / 12);
}
double Luminance2020(const double* rgb) { return 0.2627 * rgb[0] + 0.6780 * rgb[1] + 0.0593 * rgb[2]; }

// ITU-R BT.2087-0 equation (4) and its inverse, to the digits published; the library computes its
// own from the primaries, which the matrix test checks to 5e-5.
void Apply(const CSMatrix& m, const double* in, double* out) {
    for (int r = 0; r < 3; ++r) out[r] = m(r, 0) * in[0] + m(r, 1) * in[1] + m(r, 2) * in[2];
}

// Display-referred BT.709 code values (R, G, B), including above white and negative.
const double kBT709Pixels[][3] = {
    {0.0, 0.0, 0.0},   {1.0, 1.0, 1.0},    {0.5, 0.5, 0.5},     {0.18, 0.18, 0.18}, {1.0, 0.0, 0.0},   {0.0, 1.0, 0.0},
    {0.0, 0.0, 1.0},   {0.2, 0.5, 0.8},    {0.9, 0.6, 0.1},     {1.5, 1.2, 2.0},    {3.0, 3.0, 3.0},   {-0.1, 0.3, 0.6},
    {0.7, -0.05, 0.4}, {-0.5, -0.5, -0.5}, {0.01, 0.02, 0.005}, {1e-4, 1e-4, 1e-4}, {0.02, 0.9, 0.95}, {1.2, 0.8, -0.2},
};

std::vector<float> Row(const double (*pixels)[3], int count) {
    std::vector<float> row;
    for (int i = 0; i < count; ++i) {
        row.push_back(float(pixels[i][2]));
        row.push_back(float(pixels[i][1]));
        row.push_back(float(pixels[i][0]));
        row.push_back(0.25f + i);  // alpha, never touched
    }
    return row;
}

constexpr int kPixelCount = int(sizeof kBT709Pixels / sizeof kBT709Pixels[0]);
constexpr double kTolerance = 2e-5;  // in code value

// Expected code values (R, G, B) of a BT.709 pixel in the destination, for each class.
enum class Target { kPQ, kHLG, kRec2020, kRec709 };

void ExpectedFrom709(Target target, const double* v709, double scale, const CSMatrix& toPrimaries, double* out) {
    double linear[3], moved[3];
    for (int k = 0; k < 3; ++k) linear[k] = BT1886Decode(v709[k]) * scale;
    Apply(toPrimaries, linear, moved);
    switch (target) {
        case Target::kPQ:
            for (int k = 0; k < 3; ++k) out[k] = PQEncode(moved[k]);
            return;
        case Target::kHLG: {
            // Inverse OOTF for a 1000 cd/m² display, gamma 1.2, then the OETF per channel.
            double relative[3];
            for (int k = 0; k < 3; ++k) relative[k] = moved[k] / 1000.0;
            const double y = std::fabs(Luminance2020(relative));
            const double factor = y > 0 ? std::pow(y, (1.0 - 1.2) / 1.2) : 0.0;
            for (int k = 0; k < 3; ++k) out[k] = HLGOETF(relative[k] * factor);
            return;
        }
        default:
            for (int k = 0; k < 3; ++k) out[k] = BT1886Encode(moved[k]);
            return;
    }
}

struct RowCase {
    const char* name;
    Target target;
    double scale;
};

class RendererRowsFrom709 : public ::testing::TestWithParam<RowCase> {};

TEST_P(RendererRowsFrom709, AgreesWithTheFormulas) {
    const RowCase& rc = GetParam();
    const IR::PQColorSpace pq(false, false);
    const IR::HLGColorSpace hlg;
    const IR::Rec2020ColorSpace rec2020;
    const IR::Rec709ColorSpace rec709;
    const IR::ColorSpace& space = rc.target == Target::kPQ        ? static_cast<const IR::ColorSpace&>(pq)
                                  : rc.target == Target::kHLG     ? static_cast<const IR::ColorSpace&>(hlg)
                                  : rc.target == Target::kRec2020 ? static_cast<const IR::ColorSpace&>(rec2020)
                                                                  : static_cast<const IR::ColorSpace&>(rec709);
    const CSMatrix primaries = IR::ColorSpace::CalculateConversionMatrix(rec709, space);
    const std::vector<float> input = Row(kBT709Pixels, kPixelCount);
    // Every width up to the pixel count, so that the partial groups at the end of a row are covered;
    // in place and into another row.
    for (int width = 1; width <= kPixelCount; ++width) {
        std::vector<float> inPlace(input.begin(), input.begin() + 4 * width), copy(4 * std::size_t(width), -7.0f);
        space.ConvertPixelsFromRec709(inPlace.data(), inPlace.data(), width, false, CSMatrix(float(rc.scale)));
        space.ConvertPixelsFromRec709(input.data(), copy.data(), width, false, CSMatrix(float(rc.scale)));
        for (int i = 0; i < width; ++i) {
            double expected[3];
            ExpectedFrom709(rc.target, kBT709Pixels[i], rc.scale, primaries, expected);
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(inPlace[4 * i + 2 - k], expected[k], kTolerance)
                    << rc.name << " pixel " << i << " channel " << k << " width " << width;
                ASSERT_EQ(copy[4 * i + 2 - k], inPlace[4 * i + 2 - k]);
            }
            ASSERT_EQ(inPlace[4 * i + 3], input[4 * i + 3]);
            ASSERT_EQ(copy[4 * i + 3], input[4 * i + 3]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spaces, RendererRowsFrom709,
                         ::testing::Values(RowCase{"PQ", Target::kPQ, 203.0}, RowCase{"PQ100", Target::kPQ, 100.0},
                                           RowCase{"HLG", Target::kHLG, 203.0},
                                           RowCase{"Rec2020", Target::kRec2020, 1.0},
                                           RowCase{"Rec709", Target::kRec709, 0.5}),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A matrix of -0 coefficients gives -0 for every colour: that is black, whatever path it takes.
TEST(RendererRows, MatrixOfNegativeZerosGivesBlack) {
    const float negativeZeros[9] = {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f};
    std::vector<float> row = Row(kBT709Pixels, kPixelCount);
    for (int i = 0; i < kPixelCount; ++i) row[4 * i + 0] = row[4 * i + 1] = row[4 * i + 2] = 0.5f;
    IR::PQColorSpace(false, false)
        .ConvertPixelsFromRec709(row.data(), row.data(), kPixelCount, false, CSMatrix(negativeZeros));
    for (int i = 0; i < kPixelCount; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(row[4 * i + k], 0.0, 1e-5) << "pixel " << i << " channel " << k;
}

#if defined(__SSE__)
// The rows count subnormals as zero while they run; the caller's floating-point mode must come
// back unchanged, or every module of the host would compute differently afterwards.
TEST(RendererRows, LeaveTheCallersFloatingPointModeAsItWas) {
    constexpr unsigned kControlBits = ~0x3Fu;  // the low six are the sticky exception flags
    const unsigned before = _mm_getcsr() & kControlBits;
    std::vector<float> row = Row(kBT709Pixels, kPixelCount);
    IR::PQColorSpace(false, false)
        .ConvertPixelsFromRec709(row.data(), row.data(), kPixelCount, false, CSMatrix(203.0f));
    IR::HLGColorSpace().ConvertPixelsToRec709(row.data(), row.data(), kPixelCount, false, CSMatrix(1.0f / 203.0f));
    EXPECT_EQ(_mm_getcsr() & kControlBits, before);
    // A subnormal input is still a small number to the caller.
    volatile float tiny = 1e-40f;
    EXPECT_GT(tiny * 2.0f, 0.0f);
}
#endif

TEST(RendererRows, PublishedAnchorValues) {
    // BT.709 white at 203 cd/m² (ITU-R BT.2408 reference white): PQ 0.5807 (58 %), HLG 0.75.
    const std::vector<float> white = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<float> out(4);
    IR::PQColorSpace(false, false).ConvertPixelsFromRec709(white.data(), out.data(), 1, false, CSMatrix(203.0f));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], 0.58069, 2e-5);
    // BT.2408 rounds the HLG signal to 75 %; the BT.2100 formulas give 0.74987.
    IR::HLGColorSpace().ConvertPixelsFromRec709(white.data(), out.data(), 1, false, CSMatrix(203.0f));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], 0.75, 5e-4);
    // ST 2084: 100, 1000 and 10000 cd/m² at 0.5081, 0.7518 and 1.
    const float nits[] = {100.0f, 1000.0f, 10000.0f};
    const double codes[] = {0.50808, 0.75183, 1.0};
    for (int i = 0; i < 3; ++i) {
        IR::PQColorSpace(false, false).ConvertPixelsFromRec709(white.data(), out.data(), 1, false, CSMatrix(nits[i]));
        EXPECT_NEAR(out[0], codes[i], 2e-5) << nits[i];
    }
    // The BT.709 class with no scale leaves the row as it is.
    std::vector<float> same = {0.3f, -0.2f, 1.7f, 0.5f};
    const std::vector<float> before = same;
    IR::Rec709ColorSpace().ConvertPixelsFromRec709(same.data(), same.data(), 1, false, CSMatrix(1.0f));
    EXPECT_EQ(same, before);
}

TEST(RendererRows, PublishedAnchorValuesOnTheWayBack) {
    // ST 2084: codes 0.58069, 0.50808, 0.75183 and 1 are 203, 100, 1000 and 10000 cd/m² (grey stays
    // grey through the BT.2020 to BT.709 matrix); at a 203 cd/m² white, BT.709 codes (L / 203)^(1/2.4).
    // The codes are published to five digits, which moves the BT.709 code by up to 1.1e-5 of itself.
    const double codes[] = {0.58069, 0.50808, 0.75183, 1.0};
    const double nits[] = {203.0, 100.0, 1000.0, 10000.0};
    for (int i = 0; i < 4; ++i) {
        std::vector<float> grey = {float(codes[i]), float(codes[i]), float(codes[i]), 1.0f};
        IR::PQColorSpace(false, false)
            .ConvertPixelsToRec709(grey.data(), grey.data(), 1, false, CSMatrix(1.0f / 203.0f));
        const double expected = std::pow(nits[i] / 203.0, 1.0 / 2.4);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(grey[k] / expected, 1.0, kTolerance) << nits[i] << " cd/m² channel " << k;
    }
}

// Codes of the class's space back to BT.709 (R, G, B codes of BT.2020 PQ / HLG / BT.1886).
const double kCodes[][3] = {
    {0.0, 0.0, 0.0}, {0.58, 0.58, 0.58}, {0.75, 0.75, 0.75}, {0.3, 0.5, 0.4},    {0.1, 0.1, 0.1},    {0.9, 0.8, 0.85},
    {1.0, 1.0, 1.0}, {0.6, 0.2, 0.3},    {-0.2, 0.4, 0.5},   {0.45, 0.55, -0.1}, {0.05, 0.06, 0.07},
};
constexpr int kCodeCount = int(sizeof kCodes / sizeof kCodes[0]);

TEST(RendererRows, ToRec709AgreesWithTheFormulas) {
    const IR::PQColorSpace pq(false, false);
    const IR::HLGColorSpace hlg;
    const IR::Rec2020ColorSpace rec2020;
    const CSMatrix to709 = IR::ColorSpace::CalculateConversionMatrix(rec2020, IR::Rec709ColorSpace());
    const std::vector<float> input = Row(kCodes, kCodeCount);
    for (int which = 0; which < 3; ++which) {
        const IR::ColorSpace& space = which == 0   ? static_cast<const IR::ColorSpace&>(pq)
                                      : which == 1 ? static_cast<const IR::ColorSpace&>(hlg)
                                                   : static_cast<const IR::ColorSpace&>(rec2020);
        const double scale = which == 2 ? 1.0 : 1.0 / 203.0;
        std::vector<float> out = input;
        space.ConvertPixelsToRec709(out.data(), out.data(), kCodeCount, false, CSMatrix(float(scale)));
        for (int i = 0; i < kCodeCount; ++i) {
            double linear[3];
            if (which == 0) {
                for (int k = 0; k < 3; ++k) linear[k] = PQDecode(kCodes[i][k]);
            } else if (which == 1) {
                double scene[3];
                for (int k = 0; k < 3; ++k) scene[k] = HLGInverseOETF(kCodes[i][k]);
                const double factor = 1000.0 * std::pow(std::fabs(Luminance2020(scene)), 0.2);
                for (int k = 0; k < 3; ++k) linear[k] = scene[k] * factor;
            } else {
                for (int k = 0; k < 3; ++k) linear[k] = BT1886Decode(kCodes[i][k]);
            }
            for (double& l : linear) l *= scale;
            double moved[3];
            Apply(to709, linear, moved);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[4 * i + 2 - k], BT1886Encode(moved[k]), kTolerance)
                    << "space " << which << " pixel " << i << " channel " << k;
            EXPECT_EQ(out[4 * i + 3], input[4 * i + 3]);
        }
    }
}

// Dense sweeps through every kernel variant (each capped at the widest the processor has): grey and
// single-channel pixels over the whole signed range, linearly and in log steps (every segment edge
// of an approximation in log luminance is crossed many times), and positive colours.

class RendererRowsSweep : public CappedInstructionSet {};

// R, G, B triples of a sweep over [lo, hi]: grey, each channel alone, then in log steps of 1/1024
// of |v| from 2^-30 to hi with both signs, then pseudo-random positive colours up to hi.
std::vector<double> SweepPixels(double lo, double hi) {
    std::vector<double> values;
    for (double v = lo; v <= hi; v += 1.0 / 8192) values.push_back(v);
    for (double u = -30; u <= std::log2(hi); u += 1.0 / 1024) {
        values.push_back(std::exp2(u));
        if (lo < 0 && std::exp2(u) <= -lo) values.push_back(-std::exp2(u));
    }
    std::vector<double> rgb;
    for (double v : values) {
        rgb.insert(rgb.end(), {v, v, v});
        rgb.insert(rgb.end(), {v, 0, 0});
        rgb.insert(rgb.end(), {0, v, 0});
        rgb.insert(rgb.end(), {0, 0, v});
    }
    std::uint32_t state = 99;
    for (int i = 0; i < 60000; ++i)
        for (int k = 0; k < 3; ++k) {
            state = state * 1664525u + 1013904223u;
            rgb.push_back(hi * double(state >> 8) / double(1u << 24));
        }
    return rgb;
}

// Largest |row - expected| over the code values that count (keep); codes in B G R A order, R, G, B
// expected.
struct SweepResult {
    double worst = 0;
    double at[3] = {};
};

SweepResult Measure(const std::vector<double>& rgb, const std::vector<float>& row, const std::vector<double>& expected,
                    const std::vector<bool>& keep) {
    SweepResult r;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        if (!keep[i]) continue;
        const std::size_t pixel = i / 3, k = i % 3;
        const double error = std::fabs(double(row[4 * pixel + 2 - k]) - expected[i]);
        if (!(error <= r.worst)) {
            r.worst = error;
            std::copy(&rgb[3 * pixel], &rgb[3 * pixel] + 3, r.at);
        }
    }
    return r;
}

// Whether the matrix output out[k] of in cancels more than 95 % of its terms, where float
// rounding of the terms alone can exceed the bound after the encode.
bool Cancels(const CSMatrix& m, const double* in, int k, double out) {
    double terms = 0;
    for (int j = 0; j < 3; ++j) terms += std::fabs(m(k, j) * in[j]);
    return std::fabs(out) < 0.05 * terms;
}

std::vector<float> RowOf(const std::vector<double>& rgb) {
    std::vector<float> row;
    row.reserve(rgb.size() / 3 * 4);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        row.insert(row.end(), {float(rgb[i + 2]), float(rgb[i + 1]), float(rgb[i]), 1.0f});
    return row;
}

// The whole row in place, from BT.709 into the space or from the space back to BT.709.
void ConvertRow(const IR::ColorSpace& space, bool fromRec709, std::vector<float>& row, float scale) {
    const int count = int(row.size() / 4);
    if (fromRec709)
        space.ConvertPixelsFromRec709(row.data(), row.data(), count, false, CSMatrix(scale));
    else
        space.ConvertPixelsToRec709(row.data(), row.data(), count, false, CSMatrix(scale));
}

// The row is converted in slices of a 1920-pixel line, as frames are.
template <class F>
void ConvertInLines(std::vector<float>& row, F convert) {
    const int count = int(row.size() / 4);
    for (int x = 0; x < count; x += 1920) convert(row.data() + 4 * x, std::min(1920, count - x));
}

TEST_P(RendererRowsSweep, FromRec709StaysWithinTheBound) {
    const IR::PQColorSpace pq(false, false);
    const IR::HLGColorSpace hlg;
    const std::vector<double> rgb = SweepPixels(-1.5, 3.0);
    for (const RowCase& rc : {RowCase{"PQ", Target::kPQ, 203.0}, RowCase{"PQ1000", Target::kPQ, 1000.0},
                              RowCase{"HLG", Target::kHLG, 203.0}, RowCase{"HLG1000", Target::kHLG, 1000.0}}) {
        const IR::ColorSpace& space =
            rc.target == Target::kPQ ? static_cast<const IR::ColorSpace&>(pq) : static_cast<const IR::ColorSpace&>(hlg);
        const CSMatrix primaries = IR::ColorSpace::CalculateConversionMatrix(IR::Rec709ColorSpace(), space);
        std::vector<float> row = RowOf(rgb);
        ConvertInLines(row, [&](float* p, int width) {
            space.ConvertPixelsFromRec709(p, p, width, false, CSMatrix(float(rc.scale)));
        });
        std::vector<double> expected(rgb.size());
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            // The kernel sees the float inputs.
            const double v[3] = {double(float(rgb[i])), double(float(rgb[i + 1])), double(float(rgb[i + 2]))};
            ExpectedFrom709(rc.target, v, rc.scale, primaries, &expected[i]);
        }
        // BT.709 to BT.2020 has no negative coefficient: nothing cancels.
        const SweepResult r = Measure(rgb, row, expected, std::vector<bool>(rgb.size(), true));
        EXPECT_LE(r.worst, kTolerance) << rc.name << " at " << r.at[0] << ", " << r.at[1] << ", " << r.at[2];
        std::printf("%s max error %.3g\n", rc.name, r.worst);
    }
}

// PQ codes above 1 (up to 1.6, about 10^6 cd/m²) are beyond the decode table and take the formula,
// and so do the ordinary codes that share a 64-pixel chunk with one: every other pixel here.
TEST_P(RendererRowsSweep, PQCodesAboveOneStayWithinTheBound) {
    const CSMatrix to709 = IR::ColorSpace::CalculateConversionMatrix(IR::Rec2020ColorSpace(), IR::Rec709ColorSpace());
    std::vector<double> rgb;
    for (double code = 1.0; code <= 1.6; code += 1.0 / 512) {
        rgb.insert(rgb.end(), {code, code, code});
        rgb.insert(rgb.end(), {code - 0.8, 0.25 * code, code - 1.0});
    }
    std::vector<float> row = RowOf(rgb);
    IR::PQColorSpace(false, false)
        .ConvertPixelsToRec709(row.data(), row.data(), int(row.size() / 4), false, CSMatrix(1.0f / 203.0f));
    double worst = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        double linear[3], moved[3];
        for (int k = 0; k < 3; ++k) linear[k] = PQDecode(double(float(rgb[i + k]))) / 203.0;
        Apply(to709, linear, moved);
        for (int k = 0; k < 3; ++k) {
            if (Cancels(to709, linear, k, moved[k])) continue;
            const double expected = BT1886Encode(moved[k]);
            // Relative above 1: these codes reach 6.1 times the reference white's code value.
            const double error = std::fabs(row[4 * (i / 3) + 2 - k] - expected) / std::max(1.0, std::fabs(expected));
            worst = std::max(worst, error);
            ASSERT_LE(error, kTolerance) << "codes " << rgb[i] << ", " << rgb[i + 1] << ", " << rgb[i + 2]
                                         << " channel " << k;
        }
    }
    std::printf("PQ above 1 max error %.3g\n", worst);
}

TEST_P(RendererRowsSweep, ToRec709StaysWithinTheBound) {
    const IR::PQColorSpace pq(false, false);
    const IR::HLGColorSpace hlg;
    const CSMatrix to709 = IR::ColorSpace::CalculateConversionMatrix(IR::Rec2020ColorSpace(), IR::Rec709ColorSpace());
    const std::vector<double> rgb = SweepPixels(-1.0, 1.0);
    for (int which = 0; which < 2; ++which) {
        const IR::ColorSpace& space =
            which == 0 ? static_cast<const IR::ColorSpace&>(pq) : static_cast<const IR::ColorSpace&>(hlg);
        const double scale = 1.0 / 203.0;
        std::vector<float> row = RowOf(rgb);
        ConvertInLines(
            row, [&](float* p, int width) { space.ConvertPixelsToRec709(p, p, width, false, CSMatrix(float(scale))); });
        std::vector<double> expected(rgb.size());
        std::vector<bool> keep(rgb.size());
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            const double code[3] = {double(float(rgb[i])), double(float(rgb[i + 1])), double(float(rgb[i + 2]))};
            double linear[3], moved[3];
            if (which == 0) {
                for (int k = 0; k < 3; ++k) linear[k] = PQDecode(code[k]);
            } else {
                double scene[3];
                for (int k = 0; k < 3; ++k) scene[k] = HLGInverseOETF(code[k]);
                const double factor = 1000.0 * std::pow(std::fabs(Luminance2020(scene)), 0.2);
                for (int k = 0; k < 3; ++k) linear[k] = scene[k] * factor;
            }
            for (double& l : linear) l *= scale;
            Apply(to709, linear, moved);
            for (int k = 0; k < 3; ++k) {
                expected[i + k] = BT1886Encode(moved[k]);
                keep[i + k] = !Cancels(to709, linear, k, moved[k]);
            }
        }
        const SweepResult r = Measure(rgb, row, expected, keep);
        EXPECT_LE(r.worst, kTolerance) << (which == 0 ? "PQ" : "HLG") << " at " << r.at[0] << ", " << r.at[1] << ", "
                                       << r.at[2];
        std::printf("%s to BT.709 max error %.3g at %g %g %g\n", which == 0 ? "PQ" : "HLG", r.worst, r.at[0], r.at[1],
                    r.at[2]);
    }
}

// Codes beyond the edges of the model curves' domains give what the edges give, and stay finite
// through the matrix and the encode: BT.1886 codes end at 2756.40381 (the code of 2^32 at gamma
// 2.8, the model converters' edge for every gamma law), PQ codes at 1.81878471 and HLG codes at
// 3.28038049 (the last float codes of 2^32 cd/m², HLG through its OOTF on grey).
TEST_P(RendererRowsSweep, CodesBeyondTheDomainsGiveTheEdgesResults) {
    const IR::PQColorSpace pq(false, false);
    const IR::HLGColorSpace hlg;
    const IR::Rec2020ColorSpace rec2020;
    const struct {
        const char* name;
        const IR::ColorSpace* space;
        bool fromRec709;
        float edge;
        float scale;
    } cases[] = {
        {"709ToPQ", &pq, true, 2756.40381f, 203.0f},           {"709ToHLG", &hlg, true, 2756.40381f, 203.0f},
        {"709To2020", &rec2020, true, 2756.40381f, 1.0f},      {"PQTo709", &pq, false, 1.81878471f, 1.0f / 203.0f},
        {"HLGTo709", &hlg, false, 3.28038049f, 1.0f / 203.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float e = c.edge;
        // Grey, one channel alone and opposite signs, at the edge and beyond it.
        const double edgePixels[][3] = {{e, e, e}, {e, 0, 0}, {0, -e, 0.5}, {-e, -e, -e}, {e, -e, e}};
        std::vector<float> atEdge = Row(edgePixels, 5);
        ConvertRow(*c.space, c.fromRec709, atEdge, c.scale);
        for (float v : atEdge) ASSERT_TRUE(std::isfinite(v)) << v;
        for (double beyond : {double(std::nextafter(e, 2 * e)), 2.0 * e, 1e30, double(FLT_MAX)}) {
            SCOPED_TRACE(beyond);
            const double b = beyond;
            const double beyondPixels[][3] = {{b, b, b}, {b, 0, 0}, {0, -b, 0.5}, {-b, -b, -b}, {b, -b, b}};
            std::vector<float> row = Row(beyondPixels, 5);
            ConvertRow(*c.space, c.fromRec709, row, c.scale);
            for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i], atEdge[i]) << i;
        }
    }
}

// Where the matrix can take the decoded light beyond 2^32 (cd/m² on the PQ and HLG side; a scale
// of 1 is a graphics white of 1 cd/m²), the encode takes it to that limit first, as the model
// converters' encoding curves do.
TEST_P(RendererRowsSweep, EncodesTakeLightBeyondTheLimitToIt) {
    const double limit = 4294967296.0;
    auto within = [limit](double v) { return std::max(-limit, std::min(limit, v)); };
    const IR::PQColorSpace pq(false, false);
    const IR::HLGColorSpace hlg;
    const CSMatrix to709 = IR::ColorSpace::CalculateConversionMatrix(IR::Rec2020ColorSpace(), IR::Rec709ColorSpace());
    const CSMatrix from709 = IR::ColorSpace::CalculateConversionMatrix(IR::Rec709ColorSpace(), hlg);
    const double edge = 1.81878471, bt1886Edge = 2756.40381;
    // PQ to BT.709 at a scale of 1: the red edge code gives 1.66 times the limit in red.
    const double pqCodes[][3] = {{edge, 0, 0}, {edge, edge, 0.5}, {-edge, 0.2, edge}};
    std::vector<float> row = Row(pqCodes, 3);
    pq.ConvertPixelsToRec709(row.data(), row.data(), 3, false, CSMatrix(1.0f));
    for (int i = 0; i < 3; ++i) {
        double linear[3], moved[3];
        for (int k = 0; k < 3; ++k) linear[k] = PQDecode(double(float(pqCodes[i][k])));
        Apply(to709, linear, moved);
        for (int k = 0; k < 3; ++k) {
            const double expected = BT1886Encode(within(moved[k]));
            EXPECT_NEAR(row[4 * i + 2 - k], expected, 2e-5 * std::max(1.0, std::fabs(expected))) << i << " " << k;
        }
    }
    // BT.709 to HLG: the BT.1886 edge at 203 cd/m² is 3.7e10 cd/m², each channel taken to the limit
    // before the inverse OOTF weighs them together.
    const double bt709Codes[][3] = {{bt1886Edge, bt1886Edge, bt1886Edge}, {bt1886Edge, 0.5, 0}, {0.3, -bt1886Edge, 1}};
    row = Row(bt709Codes, 3);
    hlg.ConvertPixelsFromRec709(row.data(), row.data(), 3, false, CSMatrix(203.0f));
    for (int i = 0; i < 3; ++i) {
        double linear[3], moved[3], relative[3];
        for (int k = 0; k < 3; ++k) linear[k] = BT1886Decode(double(float(bt709Codes[i][k]))) * 203.0;
        Apply(from709, linear, moved);
        for (int k = 0; k < 3; ++k) relative[k] = within(moved[k]) / 1000.0;
        const double factor = std::pow(std::fabs(Luminance2020(relative)), (1.0 - 1.2) / 1.2);
        for (int k = 0; k < 3; ++k) {
            const double expected = HLGOETF(relative[k] * factor);
            EXPECT_NEAR(row[4 * i + 2 - k], expected, 2e-5 * std::max(1.0, std::fabs(expected))) << i << " " << k;
        }
    }
}

// The path a chunk takes depends on its largest value (PQ codes above 1 take the formula, light
// beyond the PQ table takes the encoding formula): a NaN pixel in the chunk must not hide a larger
// value before it, or its neighbours would go through a table outside its range.
TEST_P(RendererRowsSweep, ANanPixelLeavesTheRestOfItsChunkAsItWas) {
    const IR::PQColorSpace pq(false, false);
    const struct {
        const char* name;
        bool fromRec709;
        double large;  // the first pixel's value, which decides the chunk's path
        float scale;
    } cases[] = {{"PQTo709", false, 1.5, 1.0f / 203.0f}, {"709ToPQ", true, 40.0, 203.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values(3 * 64, 0.4);
        for (int k = 0; k < 3; ++k) values[k] = c.large;
        std::vector<float> clean = RowOf(values);
        std::vector<float> withNan = clean;
        for (int pixel : {17, 40})
            for (int k = 0; k < 3; ++k) withNan[4 * pixel + k] = NAN;
        for (std::vector<float>* row : {&clean, &withNan}) ConvertRow(pq, c.fromRec709, *row, c.scale);
        for (int i = 0; i < 4 * 64; ++i) {
            if (i / 4 == 17 || i / 4 == 40) continue;
            EXPECT_EQ(withNan[i], clean[i]) << "pixel " << i / 4 << " channel " << i % 4;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RendererRowsSweep, EveryInstructionSet(), InstructionSetName);

TEST(RendererRows, BT2020YUVRowsUseTheBT2020LumaWeights) {
    // ITU-R BT.2020-2 Table 4: Y' = 0.2627 R' + 0.6780 G' + 0.0593 B', C'B = (B' - Y') / 1.8814,
    // C'R = (R' - Y') / 1.4746.
    const IR::Rec2020ColorSpace space;
    const double rgb[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, 0.6, 0.9}, {1.2, -0.1, 0.5}};
    std::vector<float> row;
    for (const auto& p : rgb) row.insert(row.end(), {float(p[2]), float(p[1]), float(p[0]), 0.5f});
    std::vector<float> yuv(row.size());
    space.ConvertPixelsFromRGBtoYUV(row.data(), yuv.data(), 5);
    for (int i = 0; i < 5; ++i) {
        const double y = 0.2627 * rgb[i][0] + 0.6780 * rgb[i][1] + 0.0593 * rgb[i][2];
        EXPECT_NEAR(yuv[4 * i + 2], y, 1e-6);
        EXPECT_NEAR(yuv[4 * i + 1], (rgb[i][2] - y) / 1.8814, 1e-6);
        EXPECT_NEAR(yuv[4 * i + 0], (rgb[i][0] - y) / 1.4746, 1e-6);
        EXPECT_EQ(yuv[4 * i + 3], 0.5f);
    }
    space.ConvertPixelsFromYUVtoRGB(yuv.data(), yuv.data(), 5);
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(yuv[i], row[i], 2e-6);
}

}  // namespace
