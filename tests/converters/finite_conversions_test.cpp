// SPDX-License-Identifier: BSD-3-Clause
// Finite in, finite out: every pair of predefined model colour spaces through CSC::ConvertFrame,
// on the optimized and the generic path, from float frames holding values across the float range
// (the domain edges of every curve, subnormals, the largest float, codes that had decoded to
// infinity) and from 8-bit and 15u frames (whose codes reach 2, beyond the PQ pole). A pixel of
// finite values gives finite values; NaN comes only from NaN, and a NaN pixel leaves its
// neighbours alone.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CSC/ConvertFrame.h"
#include "curves/TransferCurve.h"

namespace CSC {
namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
constexpr const char* kSwitch = "Host.ColorConversion.UseOptimizedModelToModelConversion";
constexpr float kLightLimit = 4294967296.0f;  // 2^32

class SwitchGuard {
public:
    explicit SwitchGuard(const char* value) { zel::DebugDatabase::Instance().SetEntry(kSwitch, value); }
    ~SwitchGuard() { zel::DebugDatabase::Instance().RemoveEntry(kSwitch); }
};

unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}

std::vector<zel::ColorSpace> ModelSpaces() {
    std::vector<zel::ColorSpace> spaces;
    for (const std::string& name : zel::PredefinedColorSpaceNames()) {
        const zel::ColorSpace space = zel::ZELColorSpaceFromSDKPredefinedColorSpace(name);
        if (space.IsModel()) spaces.push_back(space);
    }
    return spaces;
}

// One row of four-float pixels (B G R A or V U Y A) in a frame of a float format.
Frame FloatFrame(zel::PixelFormat format, const std::vector<float>& samples) {
    Frame frame;
    const int width = int(samples.size() / 4);
    EXPECT_EQ(VF::CreateVideoFrame(frame, format, width, 1, zel::PixelAspectRatio(), zel::ColorSpace(), false, false),
              0);
    std::memcpy(Base(frame), samples.data(), samples.size() * sizeof(float));
    return frame;
}

std::vector<float> FloatSamples(const Frame& frame) {
    const int width = frame->GetBounds().width;
    std::vector<float> samples(4 * std::size_t(width));
    std::memcpy(samples.data(), Base(frame), samples.size() * sizeof(float));
    return samples;
}

bool AllFinite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The values a channel takes in the float sweep: every curve's domain edges and the floats
// either side of them, the poison cases, subnormals, the largest float and ordinary values.
std::vector<float> SpecialValues() {
    std::vector<float> values = {0.0f,    -0.0f,       1e-40f,  -1e-40f, FLT_MIN,    1e-30f, 0.5f,        1.0f,
                                 1.5f,    1.99f,       1.9916f, 2.0f,    2.5f,       20.0f,  1000.0f,     1e6f,
                                 FLT_MAX, kLightLimit, 1e30f,   0.018f,  0.0031308f, 0.5f,   1.0f / 12.0f};
    for (int id = 1; id < static_cast<int>(CurveId::kCount); ++id) {
        const CurveDomain domain = CurveEntryOf(static_cast<CurveId>(id)).domain;
        for (float edge : {domain.low, domain.high}) {
            values.push_back(edge);
            values.push_back(std::nextafter(edge, 0.0f));
            values.push_back(std::nextafter(edge, edge < 0 ? -FLT_MAX : FLT_MAX));
        }
    }
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    return values;
}

// Pixels of the float sweep: each special value grey, alone in one channel and against its
// opposite; then random values within plus or minus 10^6; then NaN pixels among them.
struct SweepFrame {
    std::vector<float> samples;
    std::vector<bool> finite;  // per pixel: all four inputs finite
};

SweepFrame FloatSweep() {
    SweepFrame sweep;
    auto add = [&sweep](float c0, float c1, float c2, float alpha) {
        sweep.samples.insert(sweep.samples.end(), {c0, c1, c2, alpha});
        const float p[4] = {c0, c1, c2, alpha};
        sweep.finite.push_back(AllFinite(p, 4));
    };
    for (float v : SpecialValues()) {
        add(v, v, v, 1.0f);
        add(v, 0.0f, 0.0f, 0.5f);
        add(0.0f, v, 0.0f, 1.0f);
        add(0.0f, 0.0f, v, 1.0f);
        add(v, -v, v, 1.0f);
        add(0.25f, v, -v, 1.0f);
    }
    std::mt19937 random(16);
    std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
    std::uniform_real_distribution<float> narrow(-2.0f, 2.0f);
    for (int i = 0; i < 128; ++i) add(wide(random), wide(random), wide(random), 1.0f);
    for (int i = 0; i < 128; ++i) add(narrow(random), narrow(random), narrow(random), 1.0f);
    add(NAN, 0.5f, 0.5f, 1.0f);
    add(1.5f, 1.5f, 1.5f, 1.0f);  // beside the NaN, in its chunk of the renderer's rows
    add(NAN, NAN, NAN, 1.0f);
    add(0.25f, -NAN, 1.7f, 1.0f);
    return sweep;
}

struct Findings {
    int converted = 0;
    int failures = 0;
    std::string first;
};

void Check(const std::string& what, const std::vector<bool>& finiteInput, const std::vector<float>& input,
           const std::vector<float>& output, Findings& findings) {
    for (std::size_t i = 0; i < finiteInput.size(); ++i) {
        if (!finiteInput[i] || AllFinite(&output[4 * i], 4)) continue;
        if (findings.failures++ == 0) {
            char text[400];
            std::snprintf(text, sizeof text, "%s: pixel %zu (%.9g %.9g %.9g %.9g) gave %.9g %.9g %.9g %.9g",
                          what.c_str(), i, input[4 * i], input[4 * i + 1], input[4 * i + 2], input[4 * i + 3],
                          output[4 * i], output[4 * i + 1], output[4 * i + 2], output[4 * i + 3]);
            findings.first = text;
        }
    }
}

std::string Describe(const zel::ColorSpace& from, zel::PixelFormat fromFormat, const zel::ColorSpace& to,
                     zel::PixelFormat toFormat, const char* path) {
    char text[300];
    std::snprintf(text, sizeof text, "%s (%08x) -> %s (%08x), %s", from.identifier.c_str(), fromFormat.properties,
                  to.identifier.c_str(), toFormat.properties, path);
    return text;
}

// Every pair of different model spaces; conversions that are not made (equivalent spaces) are
// left out, and most pairs must convert.
TEST(FiniteConversions, FloatFramesOfEveryModelPairStayFinite) {
    const std::vector<zel::ColorSpace> spaces = ModelSpaces();
    ASSERT_GE(spaces.size(), 43u);
    const SweepFrame sweep = FloatSweep();
    const struct {
        zel::PixelFormat from, to;
        bool bothPaths;
    } formats[] = {
        {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f, true},
        {zel::kPixelFormat_VUYA_4444_32f_709, zel::kPixelFormat_BGRA_4444_32f, true},
        {zel::kPixelFormat_VUYA_4444_32f, zel::kPixelFormat_VUYA_4444_32f_709, false},
        {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_VUYA_4444_32f, false},
    };
    for (const auto& f : formats) {
        for (const char* path : {"true", "false"}) {
            if (!f.bothPaths && path[0] == 'f') continue;
            SwitchGuard guard(path);
            Findings findings;
            for (const zel::ColorSpace& from : spaces) {
                for (const zel::ColorSpace& to : spaces) {
                    if (from.ToGuid() == to.ToGuid()) continue;
                    Frame frame = FloatFrame(f.from, sweep.samples);
                    if (CSC::ConvertFrame(frame, from, f.from, to, f.to, {}) != 0) continue;
                    ++findings.converted;
                    ASSERT_EQ(frame->GetPixelType(), f.to);
                    Check(Describe(from, f.from, to, f.to, path[0] == 't' ? "optimized" : "generic"), sweep.finite,
                          sweep.samples, FloatSamples(frame), findings);
                }
            }
            SCOPED_TRACE(Describe(spaces[0], f.from, spaces[0], f.to, path));
            EXPECT_GE(findings.converted, int(spaces.size() * (spaces.size() - 1)) * 9 / 10);
            EXPECT_EQ(findings.failures, 0) << findings.first;
        }
    }
}

// 8-bit and 15u codes: 15u white is 32768, so its codes reach 65535 / 32768, beyond the PQ pole.
TEST(FiniteConversions, IntegerFramesOfEveryModelPairStayFinite) {
    const std::vector<zel::ColorSpace> spaces = ModelSpaces();
    struct Source {
        zel::PixelFormat format;
        int bytes;  // per sample
        int top;    // the largest code
    };
    const Source sources[] = {
        {zel::kPixelFormat_BGRA_4444_8u, 1, 255},
        {zel::kPixelFormat_VUYA_4444_8u_709, 1, 255},
        {zel::kPixelFormat_BGRA_4444_15u, 2, 65535},
        {zel::kPixelFormat_VUYA_4444_15u, 2, 65535},
    };
    for (const Source& s : sources) {
        // Each code grey and alone in each channel (15u in steps that end on the top code), and
        // the extremes against each other.
        std::vector<std::uint32_t> codes;
        const int step = s.top > 255 ? 257 : 1;
        for (int code = 0; code <= s.top; code += step) codes.insert(codes.end(), {std::uint32_t(code)});
        std::vector<std::uint32_t> samples;
        for (std::uint32_t code : codes) {
            const std::uint32_t opaque = std::uint32_t(s.top);
            samples.insert(samples.end(),
                           {code, code,  code,   opaque, code, 0,    0,      opaque, 0,
                            code, 0,     opaque, 0,      0,    code, opaque, code,   std::uint32_t(s.top) - code,
                            code, opaque});
        }
        const int width = int(samples.size() / 4);
        Findings findings;
        for (const zel::ColorSpace& from : spaces) {
            for (const zel::ColorSpace& to : spaces) {
                if (from.ToGuid() == to.ToGuid()) continue;
                Frame frame;
                ASSERT_EQ(VF::CreateVideoFrame(frame, s.format, width, 1, zel::PixelAspectRatio(), zel::ColorSpace(),
                                               false, false),
                          0);
                unsigned char* base = Base(frame);
                for (std::size_t i = 0; i < samples.size(); ++i) {
                    if (s.bytes == 1)
                        base[i] = static_cast<unsigned char>(samples[i]);
                    else
                        reinterpret_cast<std::uint16_t*>(base)[i] = static_cast<std::uint16_t>(samples[i]);
                }
                if (CSC::ConvertFrame(frame, from, s.format, to, zel::kPixelFormat_BGRA_4444_32f, {}) != 0) continue;
                ++findings.converted;
                const std::vector<float> output = FloatSamples(frame);
                std::vector<float> input(samples.begin(), samples.end());
                Check(Describe(from, s.format, to, zel::kPixelFormat_BGRA_4444_32f, "default"),
                      std::vector<bool>(width, true), input, output, findings);
            }
        }
        SCOPED_TRACE(s.format.properties);
        EXPECT_GE(findings.converted, int(spaces.size() * (spaces.size() - 1)) * 9 / 10);
        EXPECT_EQ(findings.failures, 0) << findings.first;
    }
}

// ---------------------------------------------------------------------------------------------
// The cases that had poisoned frames, on both paths. A code beyond a curve's domain gives what its
// edge gives.

struct Rgb {
    float r, g, b;
};

Rgb Convert(const char* from, const char* to, Rgb in, const char* path, float graphicsWhite = 203.0f) {
    SwitchGuard guard(path);
    Frame frame = FloatFrame(zel::kPixelFormat_BGRA_4444_32f, {in.b, in.g, in.r, 1.0f});
    const int result =
        CSC::ConvertFrame(frame, zel::ZELColorSpaceFromSDKPredefinedColorSpace(from), zel::kPixelFormat_BGRA_4444_32f,
                          zel::ZELColorSpaceFromSDKPredefinedColorSpace(to), zel::kPixelFormat_BGRA_4444_32f,
                          zel::ColorManagementSettings(zel::GraphicsWhiteLuminance{graphicsWhite}));
    EXPECT_EQ(result, 0) << from << " -> " << to;
    const std::vector<float> out = FloatSamples(frame);
    EXPECT_EQ(out[3], 1.0f);
    return {out[2], out[1], out[0]};
}

void ExpectGrey(Rgb out, double expected, double tolerance) {
    EXPECT_NEAR(out.r, expected, tolerance);
    EXPECT_NEAR(out.g, expected, tolerance);
    EXPECT_NEAR(out.b, expected, tolerance);
}

class PoisonCase : public ::testing::TestWithParam<const char*> {};

// PQ codes of 2 and more had decoded to 1.1e16 with random signs (the optimized path) or to black
// (the generic one), codes just below the pole to infinity. They now give the light of the
// domain's edge, 2^32 cd/m²: at the 203.7 cd/m² reference white (the 10-bit PQ code 509/876),
// the BT.1886 code (2^32 / 203.70296)^(1 / 2.4).
TEST_P(PoisonCase, PqCodesOfTwoAndMoreSaturate) {
    const double expected = std::pow(4294967296.0 / 203.70295787737396, 1.0 / 2.4);
    for (float code : {1.85f, 1.99f, 2.0f, 2.5f, 65535.0f / 32768.0f, 1e6f}) {
        SCOPED_TRACE(code);
        ExpectGrey(Convert("BT.2100 PQ RGB Full", "BT.709 RGB Full", {code, code, code}, GetParam()), expected,
                   expected * 2e-5);
        const Rgb negative = Convert("BT.2100 PQ RGB Full", "BT.709 RGB Full", {-code, -code, -code}, GetParam());
        ExpectGrey(negative, -expected, expected * 2e-5);
    }
}

// HLG code 20 to BT.2020 had given inf -nan -nan: exp((20 - c) / a) is beyond the float range.
TEST_P(PoisonCase, HlgCode20ToBt2020IsFinite) {
    const Rgb edge =
        Convert("BT.2100 HLG RGB Full", "BT.2020 RGB Full", {3.28038049f, 3.28038049f, 3.28038049f}, GetParam());
    ASSERT_TRUE(std::isfinite(edge.r));
    EXPECT_GT(edge.r, 100.0f);
    for (float code : {20.0f, 1e6f, FLT_MAX}) {
        const Rgb out = Convert("BT.2100 HLG RGB Full", "BT.2020 RGB Full", {code, code, code}, GetParam());
        ExpectGrey(out, edge.r, edge.r * 1e-5);
    }
}

// S-Log3 code 1000 had given inf -inf -inf: 10^((1023 x - 420) / 261.5) is beyond the float range.
TEST_P(PoisonCase, SLog3Code1000IsFinite) {
    const Rgb edge = Convert("Sony S-Log3/S-Gamut3", "BT.709 RGB Full", {3.057307f, 3.057307f, 3.057307f}, GetParam());
    ASSERT_TRUE(std::isfinite(edge.r));
    for (float code : {1000.0f, FLT_MAX}) {
        const Rgb out = Convert("Sony S-Log3/S-Gamut3", "BT.709 RGB Full", {code, code, code}, GetParam());
        ASSERT_TRUE(std::isfinite(out.r) && std::isfinite(out.g) && std::isfinite(out.b))
            << out.r << " " << out.g << " " << out.b;
        EXPECT_NEAR(out.r, edge.r, std::fabs(edge.r) * 1e-6);
        EXPECT_NEAR(out.g, edge.g, std::fabs(edge.g) * 1e-6);
        EXPECT_NEAR(out.b, edge.b, std::fabs(edge.b) * 1e-6);
    }
}

// 15u codes reach 65535 / 32768, beyond the PQ pole near 1.99209 (code 65276.8). Brighter codes
// had decoded to black on the generic path and to 1.1e16 of either sign on the optimized one; now
// each code from white up gives at least the light of the one below it, the top codes the limit's.
TEST_P(PoisonCase, FifteenBitPqCodesBrightenUpToTheTop) {
    SwitchGuard guard(GetParam());
    const int first = 32768, count = 65536 - first;
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_15u, count, 1, zel::PixelAspectRatio(),
                                   zel::ColorSpace(), false, false),
              0);
    auto* samples = reinterpret_cast<std::uint16_t*>(Base(frame));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) samples[4 * i + k] = static_cast<std::uint16_t>(k == 3 ? 32768 : first + i);
    ASSERT_EQ(CSC::ConvertFrame(frame, zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full"),
                                zel::kPixelFormat_BGRA_4444_15u,
                                zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"),
                                zel::kPixelFormat_BGRA_4444_32f, {}),
              0);
    const std::vector<float> out = FloatSamples(frame);
    // PQ white (code 1, 10000 cd/m²) at the 203.7 cd/m² reference white.
    EXPECT_NEAR(out[0], std::pow(10000.0 / 203.70295787737396, 1.0 / 2.4), 1e-3);
    const double top = std::pow(4294967296.0 / 203.70295787737396, 1.0 / 2.4);
    for (int i = 1; i < count; ++i) {
        ASSERT_GE(out[4 * i], out[4 * (i - 1)] * (1.0f - 2e-5f)) << "code " << first + i;
        ASSERT_NEAR(out[4 * i + 1], out[4 * i], out[4 * i] * 1e-5f);  // grey stays grey
        ASSERT_NEAR(out[4 * i + 2], out[4 * i], out[4 * i] * 1e-5f);
    }
    EXPECT_NEAR(out[4 * (count - 1)], top, top * 2e-5);
}

INSTANTIATE_TEST_SUITE_P(Paths, PoisonCase, ::testing::Values("true", "false"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 't' ? "Optimized" : "Generic");
                         });

// The optimized rows take codes and light to the same edges as the generic curves: at and beyond
// each edge both paths agree as they do inside (relative to the value, as codes grow large). With
// a graphics white of 1 cd/m² the white scale takes the light of the largest HDR codes beyond
// the limit, which the encode then meets; at 10000 the SDR light goes furthest beyond it.
TEST(FiniteConversions, BothPathsAgreeAtAndBeyondTheEdges) {
    const struct {
        const char* from;
        const char* to;
        float edge;  // of the source's decoding curve
    } pairs[] = {
        {"BT.709 RGB Full", "BT.2100 PQ RGB Full", 2756.40381f},
        {"BT.709 RGB Full", "BT.2100 HLG RGB Full", 2756.40381f},
        {"BT.709 RGB Full", "BT.2020 RGB Full", 2756.40381f},
        {"BT.2100 PQ RGB Full", "BT.709 RGB Full", 1.81878471f},
        {"BT.2100 HLG RGB Full", "BT.709 RGB Full", 3.28038049f},
        {"P3D65 PQ Full", "BT.709 RGB Full", 1.81878471f},
    };
    for (const auto& p : pairs) {
        for (float code :
             {p.edge, std::nextafter(p.edge, 0.0f), std::nextafter(p.edge, FLT_MAX), 2 * p.edge, 1e30f, FLT_MAX}) {
            for (const Rgb& in : {Rgb{code, code, code}, Rgb{code, 0.0f, 0.0f}, Rgb{code, -code, 0.5f}}) {
                for (float white : {203.0f, 1.0f, 10000.0f}) {
                    SCOPED_TRACE(std::string(p.from) + " -> " + p.to + " " + std::to_string(in.r) + " " +
                                 std::to_string(in.g) + " " + std::to_string(in.b) + " at " + std::to_string(white));
                    const Rgb optimized = Convert(p.from, p.to, in, "true", white);
                    const Rgb generic = Convert(p.from, p.to, in, "false", white);
                    const float o[3] = {optimized.r, optimized.g, optimized.b};
                    const float g[3] = {generic.r, generic.g, generic.b};
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[k], g[k], 2e-5 * std::max(1.0f, std::fabs(g[k])));
                }
            }
        }
    }
}

}  // namespace
}  // namespace CSC
