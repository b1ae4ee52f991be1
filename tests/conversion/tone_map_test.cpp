// SPDX-License-Identifier: BSD-3-Clause
// The BT.2390 tone map of CSC::ConvertAnyToAny: PQ and HLG sources into SDR, against the formulas
// (the EETF's own test checks the spline): the peak on SDR white, monotonic codes, the gamut clip,
// HLG through its OOTF, and SDR sources and HDR destinations left as they were.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "CSC/CSC.h"
#include "support/colorimetry.h"
#include "support/scoped_ocio_variable.h"

namespace {

using Pixel = std::array<float, 4>;  // B G R A

const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;
const zel::ColorSpace kPQ = zel::ColorSpace::Model("BT.2100 PQ RGB Full");
const zel::ColorSpace kHLG = zel::ColorSpace::Model("BT.2100 HLG RGB Full");
const zel::ColorSpace kSDR = zel::ColorSpace::Model("BT.709 RGB Full");

CSC::ConversionOptions ToneMapped(float peak = 0.0f) {
    CSC::ConversionOptions options;
    options.toneMapping = CSC::ToneMapping::kBT2390;
    options.sourcePeakLuminance = peak;
    return options;
}

std::vector<Pixel> Convert(const std::vector<Pixel>& in, const zel::ColorSpace& from, const zel::ColorSpace& to,
                           const CSC::ConversionOptions& options) {
    std::vector<Pixel> out(in.size());
    const int bytes = int(in.size() * sizeof(Pixel));
    EXPECT_EQ(0, CSC::ConvertAnyToAny(in.data(), out.data(), int(in.size()), 1, from, kFloat, bytes, to, kFloat, bytes,
                                      zel::ColorManagementSettings(), options));
    return out;
}

std::vector<Pixel> Greys(int steps) {
    std::vector<Pixel> greys;
    for (int i = 0; i <= steps; ++i) {
        const float v = float(i) / steps;
        greys.push_back({v, v, v, 1.0f});
    }
    return greys;
}

class ToneMap : public testing::Test {
protected:
    ScopedOCIOVariable noVariable_{nullptr};
};

// PQ 1 (10000 cd/m²) and the source peak land on SDR white; the codes rise with the input; below
// the knee they are the plain conversion's (its matrix computed directly, ours through XYZ D65:
// within rounding).
TEST_F(ToneMap, PQIntoSDR) {
    const std::vector<Pixel> codes = Greys(1024);
    for (float peak : {0.0f, 1000.0f, 4000.0f}) {
        SCOPED_TRACE(peak);
        const std::vector<Pixel> mapped = Convert(codes, kPQ, kSDR, ToneMapped(peak));
        const std::vector<Pixel> plain = Convert(codes, kPQ, kSDR, {});
        const double sourcePeak = peak == 0.0f ? 1000.0 : peak;
        const double knee = 1.5 * colorimetry::PQInverseEOTF(colorimetry::PQReferenceWhite()) -
                            0.5 * colorimetry::PQInverseEOTF(sourcePeak);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(mapped[i][1], mapped[i - 1][1]) << codes[i][1];
            }
            EXPECT_LE(mapped[i][1], 1.0f);
            if (codes[i][1] < knee - 1e-6) {
                EXPECT_NEAR(plain[i][1], mapped[i][1], 2e-6 * plain[i][1]) << codes[i][1];
            }
        }
        EXPECT_NEAR(1.0, mapped.back()[1], 1e-6);
        const float atPeak = float(colorimetry::PQInverseEOTF(sourcePeak));
        EXPECT_NEAR(1.0, Convert({{atPeak, atPeak, atPeak, 1}}, kPQ, kSDR, ToneMapped(peak))[0][1], 1e-5);
        // Without the tone map PQ 1 is far above white (BT.709 5.065).
        EXPECT_GT(plain.back()[1], 5.0f);
    }
}

// Colours outside BT.709 are clipped into it, each channel within black and white.
TEST_F(ToneMap, ClipsToTheTargetGamut) {
    const std::vector<Pixel> saturated = {{0.1f, 0.7f, 0.1f, 1.0f}, {0.6f, 0.2f, 0.1f, 0.5f}, {0.3f, 0.3f, 0.9f, 0.0f}};
    const std::vector<Pixel> plain = Convert(saturated, kPQ, kSDR, {});
    const std::vector<Pixel> mapped = Convert(saturated, kPQ, kSDR, ToneMapped());
    bool plainOutside = false;
    for (std::size_t i = 0; i < saturated.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            plainOutside = plainOutside || plain[i][c] < 0.0f || plain[i][c] > 1.0f;
            EXPECT_GE(mapped[i][c], 0.0f);
            EXPECT_LE(mapped[i][c], 1.0f);
        }
        EXPECT_EQ(saturated[i][3], mapped[i][3]);
    }
    EXPECT_TRUE(plainOutside);
}

// HLG is taken to display light by its OOTF (1000 cd/m² nominal peak) and then mapped as PQ codes
// of that light are.
TEST_F(ToneMap, HLGThroughItsOOTF) {
    const std::vector<Pixel> hlg = Greys(16);
    std::vector<Pixel> pq;
    for (const Pixel& p : hlg) {
        // ITU-R BT.2100 Table 5: the inverse OETF, then the OOTF on grey (1000 Ys^1.2).
        const double scene =
            p[1] <= 0.5 ? p[1] * p[1] / 3.0 : (std::exp((p[1] - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
        const float code = float(colorimetry::PQInverseEOTF(1000.0 * std::pow(scene, 1.2)));
        pq.push_back({code, code, code, 1.0f});
    }
    const std::vector<Pixel> fromHLG = Convert(hlg, kHLG, kSDR, ToneMapped());
    const std::vector<Pixel> fromPQ = Convert(pq, kPQ, kSDR, ToneMapped());
    for (std::size_t i = 0; i < hlg.size(); ++i) EXPECT_NEAR(fromPQ[i][1], fromHLG[i][1], 2e-5) << hlg[i][1];
    EXPECT_NEAR(1.0, fromHLG.back()[1], 1e-5);
}

// HLG Y'CbCr samples are mapped as their R'G'B' are: a grey and colours, Y'CbCr made from R'G'B'
// with the BT.2020 weights (ITU-R BT.2100 Table 6).
TEST_F(ToneMap, HLGYUVSourcesAsTheirRGB) {
    const std::vector<Pixel> rgb = {{0.75f, 0.75f, 0.75f, 1.0f}, {0.2f, 0.5f, 0.9f, 1.0f}, {0.95f, 0.6f, 0.1f, 1.0f}};
    const std::vector<Pixel> viaRGB = Convert(rgb, kHLG, kSDR, ToneMapped());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const double b = rgb[i][0], g = rgb[i][1], r = rgb[i][2];
        const double y = 0.2627 * r + 0.678 * g + 0.0593 * b;
        const Pixel yuv{float((r - y) / 1.4746), float((b - y) / 1.8814), float(y), 1.0f};  // V U Y A
        Pixel out{};
        ASSERT_EQ(0, CSC::ConvertAnyToAny(&yuv, &out, 1, 1, zel::ColorSpace::Model("BT.2100 HLG"),
                                          zel::kPixelFormat_VUYA_4444_32f, 16, kSDR, kFloat, 16,
                                          zel::ColorManagementSettings(), ToneMapped()));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(viaRGB[i][c], out[c], 1e-5) << i << " channel " << c;
    }
}

// Only HDR into SDR is mapped: an SDR source, or an HDR destination, converts as without it.
TEST_F(ToneMap, LeavesOtherPairsAsTheyWere) {
    const std::vector<Pixel> codes = Greys(64);
    const struct {
        zel::ColorSpace from, to;
    } pairs[] = {
        {kSDR, zel::ColorSpace::Model("sRGB")},
        {zel::ColorSpace::Model("BT.2020 RGB Full"), kSDR},
        {kPQ, kHLG},
        {kHLG, kPQ},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.from.identifier + " -> " + pair.to.identifier);
        const std::vector<Pixel> plain = Convert(codes, pair.from, pair.to, {});
        const std::vector<Pixel> mapped = Convert(codes, pair.from, pair.to, ToneMapped());
        for (std::size_t i = 0; i < codes.size(); ++i)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(plain[i][c], mapped[i][c]);
    }
}

// The source's YUV samples are mapped as their R'G'B' are, and other kinds of destination are
// reached at the same light.
TEST_F(ToneMap, YUVSourcesAndOtherKinds) {
    const float code = 0.8f;
    std::vector<Pixel> rgb = {{code, code, code, 1.0f}};
    const Pixel viaRGB = Convert(rgb, kPQ, kSDR, ToneMapped())[0];

    Pixel yuv{0.0f, 0.0f, code, 1.0f};  // V U Y A: a grey
    Pixel out{};
    ASSERT_EQ(
        0, CSC::ConvertAnyToAny(&yuv, &out, 1, 1, zel::ColorSpace::Model("BT.2100 PQ"), zel::kPixelFormat_VUYA_4444_32f,
                                16, kSDR, kFloat, 16, zel::ColorManagementSettings(), ToneMapped()));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(viaRGB[c], out[c], 1e-5);

    // Into ACEScg: the mapped light, linear, with SDR white at 1.0.
    const zel::ColorSpace acescg = zel::ColorSpace::OCIO("", "ACEScg");
    const Pixel linear = Convert(rgb, kPQ, acescg, ToneMapped())[0];
    const double white = std::pow(double(viaRGB[1]), 2.4);  // BT.1886 decode of the SDR code
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(white, linear[c], 1e-4);
}

}  // namespace
