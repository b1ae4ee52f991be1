// SPDX-License-Identifier: BSD-3-Clause
// The tone map's HLG-to-PQ pass: HLG codes through the inverse OETF and the OOTF to display light,
// coded in PQ, in one vector kernel. Against ITU-R BT.2100 written out here, and against the two
// curves run one after the other (the path it replaces), at the edges too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "curves/TransferCurve.h"
#include "kernels/TransferKernels.h"
#include "support/colorimetry.h"

namespace {

using Pixel = std::array<float, 4>;  // B G R A

const zel::InstructionSet kVectorSets[] = {zel::InstructionSet::kAVX2, zel::InstructionSet::kAVX512};

// The kernel of set over pixels, with the catalogue's domains.
std::vector<Pixel> HlgToPq(zel::InstructionSet set, std::vector<Pixel> pixels) {
    const CSC::kernels::HlgToPqKernel kernel = CSC::kernels::HlgToPqKernelFor(set);
    kernel(pixels[0].data(), int(pixels.size()), CSC::CurveEntryOf(CSC::CurveId::kHlgDisplayDecode).domain,
           CSC::CurveEntryOf(CSC::CurveId::kPqInverseEotf).domain);
    return pixels;
}

// ITU-R BT.2100 Table 5: the HLG inverse OETF.
double SceneLight(double code) {
    return code <= 0.5 ? code * code / 3.0 : (std::exp((code - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
}

// Colours as well as greys: the OOTF scales each channel by its pixel's luminance.
TEST(HlgToPqKernel, CodesTheOOTFsDisplayLightInPQ) {
    const std::vector<Pixel> codes = {{0.0f, 0.0f, 0.0f, 1.0f},  {0.5f, 0.5f, 0.5f, 1.0f},  {0.75f, 0.75f, 0.75f, 1.0f},
                                      {1.0f, 1.0f, 1.0f, 1.0f},  {0.0f, 0.0f, 0.75f, 1.0f}, {0.0f, 0.9f, 0.0f, 0.5f},
                                      {0.6f, 0.1f, 0.3f, 0.25f}, {0.2f, 0.8f, 1.0f, 0.0f}};
    for (zel::InstructionSet set : kVectorSets) {
        if (zel::ProcessorInstructionSet() < set || !CSC::kernels::HlgToPqKernelFor(set)) continue;
        SCOPED_TRACE(int(set));
        const std::vector<Pixel> mapped = HlgToPq(set, codes);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const double b = SceneLight(codes[i][0]), g = SceneLight(codes[i][1]), r = SceneLight(codes[i][2]);
            // Ys = 0.2627 R + 0.6780 G + 0.0593 B; display light 1000 Ys^(1.2 - 1) times each channel.
            const double ys = 0.2627 * r + 0.678 * g + 0.0593 * b;
            const double scale = ys > 0.0 ? 1000.0 * std::pow(ys, 0.2) : 0.0;
            const double light[3] = {scale * b, scale * g, scale * r};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(colorimetry::PQInverseEOTF(light[c]), mapped[i][c], 2e-6) << i << " channel " << c;
            EXPECT_EQ(codes[i][3], mapped[i][3]);
        }
        // The nominal peak: HLG 1.0 is 1000 cd/m².
        EXPECT_NEAR(colorimetry::PQInverseEOTF(1000.0), mapped[3][1], 1e-6);
    }
}

// Each code is the PQ curve's own code (its runner, of the same set) of the light the decode gives
// or of a float next to it: the one rounding the vector decode may take differently. Signs, zeros
// of either sign, NaN, infinities, codes beyond the domain, the curve's break, and a tail of
// fewer pixels than a vector block.
TEST(HlgToPqKernel, GivesTheFloatsOfTheTwoCurvesInTurn) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    std::vector<Pixel> pixels = {{nan, 0.5f, 0.25f, 1.0f},
                                 {0.5f, nan, 0.25f, 0.0f},
                                 {inf, -inf, 0.5f, 1.0f},
                                 {-0.0f, 0.0f, -0.0f, 1.0f},
                                 {-0.3f, 0.6f, -1.5f, 1.0f},
                                 {1e6f, -1e6f, 2.0f, 0.75f},
                                 {0.5f, 0.49999997f, 0.50000006f, 1.0f},
                                 {1e-30f, 1e-6f, 0.0f, 1.0f}};
    for (int i = 0; i < 203; ++i) {
        const float t = -0.2f + 1.5f * float(i) / 202.0f;
        pixels.push_back({t, 0.9f - 0.6f * t, 0.3f + 0.5f * t * t, float(i) / 202.0f});
    }
    const CSC::TransferCurve decode = CSC::TransferCurveForId(CSC::CurveId::kHlgDisplayDecode);
    for (zel::InstructionSet set : kVectorSets) {
        if (zel::ProcessorInstructionSet() < set || !CSC::kernels::HlgToPqKernelFor(set)) continue;
        SCOPED_TRACE(int(set));
        zel::CapInstructionSet(set);
        const CSC::CurveRunner encode(CSC::TransferCurveForId(CSC::CurveId::kPqInverseEotf), 1.0f);
        const std::vector<Pixel> mapped = HlgToPq(set, pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            Pixel light = pixels[i];
            decode(light.data(), 1.0f);
            for (int c = 0; c < 3; ++c) {
                const float actual = mapped[i][c];
                bool found = false;
                for (float toward : {-inf, inf, 0.0f}) {
                    Pixel candidate = {0.0f, 0.0f, 0.0f, 1.0f};
                    candidate[0] = toward == 0.0f ? light[c] : std::nextafter(light[c], toward);
                    encode(candidate.data(), 1);
                    found = found || std::memcmp(&candidate[0], &actual, sizeof actual) == 0;
                }
                EXPECT_TRUE(found) << i << " channel " << c << ": " << pixels[i][c] << " gave " << actual;
            }
            EXPECT_EQ(0, std::memcmp(&pixels[i][3], &mapped[i][3], sizeof(float))) << i;
        }
    }
    zel::CapInstructionSet(zel::InstructionSet::kAVX512);
}

}  // namespace
