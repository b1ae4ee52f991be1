// SPDX-License-Identifier: BSD-3-Clause
// CSC::ConvertAnyToAny: OpenColorIO colour spaces bridged to the model and ICC kinds through CIE
// XYZ D65, against matrices computed here from the published primaries and the PQ curve at the
// graphics white; the plain pairs, equivalent pairs, refused options and configurations, and the
// cache of converters built with options.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CSC/CSC.h"
#include "conversion/ConverterCache.h"
#include "krow.h"
#include "support/colorimetry.h"
#include "support/scoped_ocio_variable.h"

namespace {

using colorimetry::Inverse;
using colorimetry::Matrix3;
using colorimetry::Multiply;
using colorimetry::MultiplyMatrices;
using colorimetry::Vector3;
using Pixel = std::array<float, 4>;  // B G R A in memory

// Converts small sets of pixels between colour-space kinds and compares them with values worked
// out here in double precision, or with another conversion that must agree. Most tests go through
// Convert, which treats a vector as one row of float pixels; those about row strides, 8-bit output
// or frames call the library directly. Forward results are often fed back through the reverse
// conversion, so the return leg depends on the forward one having succeeded. The converter cache
// is shared by the whole process, so its test compares entry counts instead of expecting absolute
// ones.
const zel::ColorSpace kACEScg = zel::ColorSpace::OCIO("", "ACEScg");
const zel::ColorSpace kPQ = zel::ColorSpace::Model("BT.2100 PQ RGB Full");
const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;

// Colours are written as R G B in the tests and reversed here for memory: {0.25, 0.5, 0.75}
// becomes {0.75, 0.5, 0.25, 0.5}. The default alpha of 0.5 is neither 0 nor 1, so an alpha that is
// reset or run through a curve shows up.
Pixel FromRGB(const Vector3& rgb, float alpha = 0.5f) { return {float(rgb[2]), float(rgb[1]), float(rgb[0]), alpha}; }
Vector3 ToRGB(const Pixel& p) { return {p[2], p[1], p[0]}; }

// Float B G R A pixels through the buffer entry point.
int Convert(const std::vector<Pixel>& in, std::vector<Pixel>& out, const zel::ColorSpace& from,
            const zel::ColorSpace& to, const CSC::ConversionOptions& options = {},
            const zel::ColorManagementSettings& settings = zel::ColorManagementSettings()) {
    // Sizes the output for the raw pointer below and clears results of an earlier call. It would
    // also wipe the input if both arguments were the same vector, so callers pass two.
    out.assign(in.size(), Pixel{});
    // The vector is a single line, so its row size is the whole buffer: six pixels of 16 bytes
    // give 96.
    const int bytes = int(in.size() * sizeof(Pixel));
    return CSC::ConvertAnyToAny(in.data(), out.data(), int(in.size()), 1, from, kFloat, bytes, to, kFloat, bytes,
                                settings, options);
}

// AP1 to BT.2020 with the adaptation the configuration declares (OpenColorIO's ACES to XYZ D65
// built-in is Bradford's), and the PQ code of that light with 1.0 at the graphics white.
Matrix3 AP1ToRec2020() {
    // The right-hand matrix acts first: AP1 to XYZ D65, then XYZ to BT.2020. Only the AP1 side
    // needs adapting, because BT.2020 already has a D65 white.
    return MultiplyMatrices(Inverse(colorimetry::RGBToXYZ(colorimetry::kRec2020)),
                            colorimetry::RGBToXYZD65(colorimetry::kACESAP1));
}

// The last colour lies above 1.0 in two channels, so clipping at white on the way to PQ or back
// would fail the test.
const std::vector<Vector3> kSceneColours = {{0.18, 0.18, 0.18}, {1.0, 1.0, 1.0},  {0.25, 0.5, 0.75},
                                            {0.9, 0.4, 0.1},    {0.05, 0.3, 0.6}, {4.0, 2.5, 1.0}};

class ConvertAnyToAnyTest : public testing::Test {
protected:
    // As a member the guard lasts as long as the fixture, and googletest builds a new fixture for
    // each test. OpenColorIO looks to the OCIO environment variable for its configuration, which
    // could otherwise vary by machine.
    ScopedOCIOVariable noVariable_{nullptr};
};

TEST_F(ConvertAnyToAnyTest, ACEScgToPQAndBack) {
    std::vector<Pixel> in, pq, back;
    for (const Vector3& c : kSceneColours) in.push_back(FromRGB(c));
    // Two whites show that the setting reaches the converter: the same scene value must give a
    // different PQ code for each.
    for (float luminance : {203.0f, 100.0f}) {
        SCOPED_TRACE(luminance);
        const zel::ColorManagementSettings settings(zel::GraphicsWhiteLuminance{luminance});
        const double referenceWhite = colorimetry::PQReferenceWhite(luminance);
        ASSERT_EQ(0, Convert(in, pq, kACEScg, kPQ, {}, settings));
        for (std::size_t i = 0; i < in.size(); ++i) {
            // The matrix works on linear light, so it comes before the scaling to the graphics
            // white and the PQ curve.
            const Vector3 rgb2020 = Multiply(AP1ToRec2020(), kSceneColours[i]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(colorimetry::PQInverseEOTF(rgb2020[c] * referenceWhite), ToRGB(pq[i])[c], 5e-6)
                    << i << " " << c;
            // Compared exactly: alpha takes no part in the matrix or the curve.
            EXPECT_EQ(0.5f, pq[i][3]);
        }
        // Uses the same settings as the forward leg, since another graphics white would scale the
        // light on return.
        ASSERT_EQ(0, Convert(pq, back, kPQ, kACEScg, {}, settings));
        // The tolerance is 1e-5 up to 1.0 and relative above it, so 4.0 may be off by 4e-5.
        for (std::size_t i = 0; i < in.size(); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(kSceneColours[i][c], ToRGB(back[i])[c], 1e-5 * std::max(1.0, kSceneColours[i][c]));
    }
}

// IEC 61966-2-1.
double SrgbDecode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

TEST_F(ConvertAnyToAnyTest, ICCsRGBAndACEScg) {
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    // Linear BT.709, which has the sRGB primaries, goes to XYZ D65 and from there to AP1. Both
    // sides meet at D65, so a neutral colour stays neutral.
    const Matrix3 rec709ToAP1 = MultiplyMatrices(Inverse(colorimetry::RGBToXYZD65(colorimetry::kACESAP1)),
                                                 colorimetry::RGBToXYZ(colorimetry::kRec709));
    // The smallest code, 0.05, is just above the 0.04045 threshold, so all of these decode through
    // the power branch; 0.5 becomes about 0.214.
    const std::vector<Vector3> codes = {{0.5, 0.5, 0.5}, {1.0, 1.0, 1.0}, {0.2, 0.6, 0.9}, {0.9, 0.3, 0.05}};
    std::vector<Pixel> in, cg, back;
    for (const Vector3& c : codes) in.push_back(FromRGB(c));
    ASSERT_EQ(0, Convert(in, cg, srgb, kACEScg));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Vector3 linear{SrgbDecode(codes[i][0]), SrgbDecode(codes[i][1]), SrgbDecode(codes[i][2])};
        const Vector3 expected = Multiply(rec709ToAP1, linear);
        // The profiles' s15.16 colorants round the matrices.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], ToRGB(cg[i])[c], 5e-5) << i << " " << c;
    }
    // Starts from the converted values, not from the expected ones, so errors of both directions
    // add up and the bound is wider than on the way out.
    ASSERT_EQ(0, Convert(cg, back, kACEScg, srgb));
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(codes[i][c], ToRGB(back[i])[c], 1e-4) << i << " " << c;
}

std::string WriteConfig(const std::string& name, const std::string& roles) {
    // The same name gives the same path and overwrites the file, so each configuration needs its
    // own name. The caller removes it.
    const std::string path = testing::TempDir() + name;
    // The roles text is pasted into the YAML as it stands, so each line needs the two-space indent
    // and its own newline. The stream is a temporary that closes at the end of the statement, so
    // the file is complete before the path is returned.
    std::ofstream(path) << "ocio_profile_version: 2.1\n"
                           "roles:\n  default: ACES2065-1\n  scene_linear: ACEScg\n" +
                               roles +
                               "file_rules:\n  - !<Rule> {name: Default, colorspace: default}\n"
                               "displays:\n  sRGB:\n    - !<View> {name: Raw, colorspace: ACES2065-1}\n"
                               "colorspaces:\n"
                               "  - !<ColorSpace>\n    name: ACES2065-1\n"
                               "  - !<ColorSpace>\n    name: ACEScg\n"
                               "    to_scene_reference: !<BuiltinTransform> {style: ACEScg_to_ACES2065-1}\n";
    return path;
}

// Without cie_xyz_d65_interchange the ACES interchange serves, through OpenColorIO's own ACES to
// XYZ D65 built-in; without either the configuration cannot meet another kind.
TEST_F(ConvertAnyToAnyTest, InterchangeRoles) {
    const std::string acesOnly = WriteConfig("any_aces_only.ocio", "  aces_interchange: ACES2065-1\n");
    const std::string none = WriteConfig("any_no_interchange.ocio", "");
    std::vector<Pixel> in, viaDefault, viaACES, out;
    for (const Vector3& c : kSceneColours) in.push_back(FromRGB(c));
    ASSERT_EQ(0, Convert(in, viaDefault, kACEScg, kPQ));
    ASSERT_EQ(0, Convert(in, viaACES, zel::ColorSpace::OCIO(acesOnly, "ACEScg"), kPQ));
    // Agreement within 2e-6 means that the fallback applies the same white adaptation as the
    // declared interchange; a different one would shift the colours by far more.
    for (std::size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(viaDefault[i][c], viaACES[i][c], 2e-6);

    // Tested with the configuration on either side, since the bridge is needed to leave it as well
    // as to enter it.
    EXPECT_EQ(CSC::kResultNoOCIOInterchange, Convert(in, out, zel::ColorSpace::OCIO(none, "ACEScg"), kPQ));
    EXPECT_EQ(CSC::kResultNoOCIOInterchange, Convert(in, out, kPQ, zel::ColorSpace::OCIO(none, "ACEScg")));
    // Between two colour spaces of that configuration nothing needs the interchange.
    EXPECT_EQ(0, Convert(in, out, zel::ColorSpace::OCIO(none, "ACEScg"), zel::ColorSpace::OCIO(none, "ACES2065-1")));
    // The files go only after the last conversion, because the colour spaces refer to their
    // configuration by path.
    std::remove(acesOnly.c_str());
    std::remove(none.c_str());
}

TEST_F(ConvertAnyToAnyTest, ConvertFrameStillRefusesPairsAcrossKinds) {
    // The output needs its one pixel up front: ConvertFrame gets a bare pointer and comes before
    // Convert, which does the sizing elsewhere.
    std::vector<Pixel> in{FromRGB({0.18, 0.18, 0.18})}, out(1);
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    const struct {
        zel::ColorSpace from, to;
    } pairs[] = {{kACEScg, kPQ}, {kPQ, kACEScg}, {srgb, kACEScg}, {kACEScg, srgb}};
    for (const auto& pair : pairs) {
        // The refusal is checked first and the success of the same pair right after it, which
        // shows that the pair is valid and only this entry point declines it. The cast matches the
        // int return type.
        EXPECT_EQ(int(0x80000000u), CSC::ConvertFrame(in.data(), out.data(), 1, 1, pair.from, kFloat, 16, pair.to,
                                                      kFloat, 16, zel::ColorManagementSettings()));
        EXPECT_EQ(0, Convert(in, out, pair.from, pair.to));
    }
}

// The pairs CSC::ConvertFrame converts give its results, bit for bit, in frames of any format.
TEST_F(ConvertAnyToAnyTest, PlainPairsGiveConvertFramesResults) {
    const zel::ColorSpace from = zel::ColorSpace::Model("BT.709"), to = zel::ColorSpace::Model("BT.2100 PQ");
    for (zel::PixelFormat format : {zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_VUYA_4444_8u_709, kFloat}) {
        zel::InterfaceRef<zel::IVideoFrame> a, b;
        ASSERT_EQ(0, VF::CreateVideoFrame(a, format, 7, 3, zel::PixelAspectRatio(), from, false, false));
        auto* base = static_cast<unsigned char*>(a.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const std::size_t size = a.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize();
        // 37 and the prime 251 have no common factor, so the bytes run through all values from 0
        // to 250 before repeating, and the period fits neither the pixels nor the rows. Byte 7 is
        // 259 % 251 = 8.
        for (std::size_t i = 0; i < size; ++i) base[i] = static_cast<unsigned char>(i * 37 % 251);
        // Arbitrary bytes can form NaNs or huge floats, so the float frame is refilled with steps
        // of 1/16 from 0 to 1, which are exact in binary.
        if (format == kFloat)
            for (std::size_t i = 0; i < size / 4; ++i) reinterpret_cast<float*>(base)[i] = float(i % 17) / 16.0f;
        ASSERT_EQ(0, VF::CreateVideoFrame(b, format, 7, 3, zel::PixelAspectRatio(), from, false, false));
        // Copying the full data size relies on both frames being created with the same format and
        // dimensions.
        std::memcpy(b.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress(), base, size);
        ASSERT_EQ(0, CSC::ConvertFrame(a, from, format, to, format, zel::ColorManagementSettings()));
        ASSERT_EQ(0, CSC::ConvertAnyToAny(b, from, format, to, format, zel::ColorManagementSettings()));
        // Fatal on a mismatch, because the comparison below uses the size of the first frame for
        // both.
        ASSERT_EQ(a->GetPixelType(), b->GetPixelType());
        // The addresses are asked for again, since a conversion may leave the reference with other
        // memory than base points to.
        EXPECT_EQ(0, std::memcmp(a.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress(),
                                 b.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress(),
                                 a.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize()));
    }
}

// Equivalent colour spaces are a success: the pixels only change format.
TEST_F(ConvertAnyToAnyTest, EquivalentColourSpacesOnlyChangeFormat) {
    const zel::ColorSpace aces = zel::ColorSpace::OCIO("", "ACES");
    const zel::ColorSpace aces2065 = zel::ColorSpace::OCIO("", "ACES2065-1");
    std::vector<Pixel> in{FromRGB({0.25, 0.5, 1.0}, 1.0f)}, out;
    ASSERT_EQ(0, Convert(in, out, aces, aces2065));
    // Exact equality, not a tolerance: a trip through XYZ and back would leave rounding in the
    // floats.
    EXPECT_EQ(in[0], out[0]);
    std::uint8_t bytes[4] = {};
    ASSERT_EQ(0, CSC::ConvertAnyToAny(in.data(), bytes, 1, 1, aces, kFloat, 16, aces2065,
                                      zel::kPixelFormat_BGRA_4444_8u, 4, zel::ColorManagementSettings()));
    // The bytes are in B G R A order: 1.0 gives 255, 0.5 gives 127.5 and rounds to 128, 0.25 gives
    // 63.75 and rounds to 64.
    EXPECT_EQ(255, bytes[0]);
    EXPECT_EQ(128, bytes[1]);
    EXPECT_EQ(64, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
}

TEST_F(ConvertAnyToAnyTest, RefusedArgumentsAndOptions) {
    std::vector<Pixel> in{FromRGB({0.18, 0.18, 0.18})}, out;
    CSC::ConversionOptions displayOnly;
    displayOnly.ocioDisplay = "sRGB";
    CSC::ConversionOptions viewOnly;
    viewOnly.ocioView = "Raw";
    // Display and view are both set, so this is not refused as half a pair; the reason is the
    // source, which is a model and not an OpenColorIO space.
    CSC::ConversionOptions modelRendered;
    modelRendered.ocioDisplay = "sRGB";
    modelRendered.ocioView = "Raw";
    CSC::ConversionOptions peak;
    // A tone map is chosen so that the peak matters; without one the peak does not even select
    // another converter, as BuiltOncePerKey shows.
    peak.toneMapping = CSC::ToneMapping::kBT2390;
    peak.sourcePeakLuminance = 20000.0f;
    CSC::ConversionOptions toneMapping;
    // A scoped enum can hold any value of its underlying type, so a number without an enumerator
    // has to be rejected at run time.
    toneMapping.toneMapping = static_cast<CSC::ToneMapping>(7);
    const struct {
        const char* what;
        zel::ColorSpace from;
        CSC::ConversionOptions options;
    } cases[] = {
        {"a display without a view", kACEScg, displayOnly},
        {"a view without a display", kACEScg, viewOnly},
        {"a model source rendered", kPQ, modelRendered},
        {"a peak beyond 10000", kPQ, peak},
        {"no such tone map", kPQ, toneMapping},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSC::kResultBadArgument, Convert(in, out, c.from, zel::ColorSpace::Model("sRGB"), c.options))
            << c.what;
    // Everything except the null source is valid here, so the code can only come from the pointer.
    EXPECT_EQ(CSC::kResultBadArgument, CSC::ConvertAnyToAny(nullptr, out.data(), 1, 1, kACEScg, kFloat, 16, kPQ, kFloat,
                                                            16, zel::ColorManagementSettings()));
    // A colour space that was never set and a name the configuration lacks are errors of the
    // colour spaces, not of the options, and are checked as literal codes.
    EXPECT_EQ(int(0x80000000u), Convert(in, out, zel::ColorSpace(), kPQ));
    EXPECT_EQ(int(0xA00F0001u), Convert(in, out, zel::ColorSpace::OCIO("", "No Such Space"), kPQ));
}

// Row bytes as every converter takes a caller's buffer: 0 for packed rows, negative for rows that
// run to lower addresses; too few for a line is refused before anything is touched.
TEST_F(ConvertAnyToAnyTest, RowBytesOfBuffers) {
    constexpr int kWidth = 3, kHeight = 2;
    std::vector<Pixel> in;
    // Red climbs from 0 to 0.5 while blue falls from 1 to 0.5, so all six pixels differ and a
    // swapped row or column shows.
    for (int i = 0; i < kWidth * kHeight; ++i) in.push_back(FromRGB({0.1 * i, 0.5, 1.0 - 0.1 * i}));
    std::vector<Pixel> packed(in.size());
    const int line = kWidth * int(sizeof(Pixel));
    ASSERT_EQ(0, CSC::ConvertAnyToAny(in.data(), packed.data(), kWidth, kHeight, kACEScg, kFloat, line, kPQ, kFloat,
                                      line, zel::ColorManagementSettings()));
    // One destination crosses kinds and the other stays within OpenColorIO. Both must follow the
    // same row rules.
    for (const zel::ColorSpace& to : {kPQ, zel::ColorSpace::OCIO("", "ACES")}) {
        std::vector<Pixel> out(in.size());
        ASSERT_EQ(0, CSC::ConvertAnyToAny(in.data(), out.data(), kWidth, kHeight, kACEScg, kFloat, 0, to, kFloat, 0,
                                          zel::ColorManagementSettings()));
        // The packed reference was converted to PQ, so it can only be compared for that
        // destination.
        if (to.IsModel()) {
            EXPECT_EQ(packed, out);
        }
        // Rows upward: the first row is the last in memory.
        std::vector<Pixel> upward(in.size());
        // With two rows, data() + kWidth is the start of the last one, and a stride of -48 bytes
        // steps back to the first. Source and destination are both walked this way, so each row
        // lands where it began and the result equals the downward one.
        ASSERT_EQ(0, CSC::ConvertAnyToAny(in.data() + kWidth, upward.data() + kWidth, kWidth, kHeight, kACEScg, kFloat,
                                          -line, to, kFloat, -line, zel::ColorManagementSettings()));
        EXPECT_EQ(out, upward);
        // 48 - 16 leaves 32 bytes, room for two of the three pixels in a line.
        EXPECT_EQ(CSC::kResultBadArgument,
                  CSC::ConvertAnyToAny(in.data(), out.data(), kWidth, kHeight, kACEScg, kFloat, line - 16, to, kFloat,
                                       line, zel::ColorManagementSettings()));
        // Rows that would split floats (between two OpenColorIO spaces the provider's code says so).
        std::vector<std::uint8_t> wide((line + 2) * kHeight);
        // A stride of 50 bytes is long enough for a line but not a multiple of 4, so the second
        // row would begin in the middle of a float.
        EXPECT_EQ(to.IsModel() ? CSC::kResultBadArgument : CSC::kResultProviderFailed,
                  CSC::ConvertAnyToAny(wide.data(), out.data(), kWidth, kHeight, kACEScg, kFloat, line + 2, to, kFloat,
                                       line, zel::ColorManagementSettings()));
    }
    // Into 8-bit rows through the working buffer, upward too.
    std::vector<std::uint8_t> bytes(kWidth * kHeight * 4), upward(bytes.size());
    ASSERT_EQ(0, CSC::ConvertAnyToAny(in.data(), bytes.data(), kWidth, kHeight, kACEScg, kFloat, line, kPQ,
                                      zel::kPixelFormat_BGRA_4444_8u, kWidth * 4, zel::ColorManagementSettings()));
    // The two strides differ, -48 bytes for the floats and -12 for the 8-bit rows, so each buffer
    // must be stepped by its own.
    ASSERT_EQ(
        0, CSC::ConvertAnyToAny(in.data() + kWidth, upward.data() + kWidth * 4, kWidth, kHeight, kACEScg, kFloat, -line,
                                kPQ, zel::kPixelFormat_BGRA_4444_8u, -kWidth * 4, zel::ColorManagementSettings()));
    EXPECT_EQ(bytes, upward);
}

// Converters built with options are kept like CSC::ConvertFrame's: once per key.
TEST_F(ConvertAnyToAnyTest, BuiltOncePerKey) {
    CSC::ConverterCache& cache = CSC::OptionsConverterCache();
    std::vector<Pixel> in{FromRGB({0.18, 0.18, 0.18})}, out;
    const zel::ColorSpace to = zel::ColorSpace::Model("BT.2020 RGB Full");
    ASSERT_EQ(0, Convert(in, out, kACEScg, to));
    // Taken after the first conversion, because other tests may already have filled the shared
    // cache.
    const std::size_t entries = cache.Size();
    ASSERT_EQ(0, Convert(in, out, kACEScg, to));
    EXPECT_EQ(entries, cache.Size());
    CSC::ConversionOptions peak;
    peak.sourcePeakLuminance = 4000.0f;  // no tone map: the same converter
    ASSERT_EQ(0, Convert(in, out, kACEScg, to, peak));
    EXPECT_EQ(entries, cache.Size());
    ASSERT_EQ(0, Convert(in, out, kACEScg, to, {}, zel::ColorManagementSettings(zel::GraphicsWhiteLuminance{100})));
    // The graphics white is part of the key, so exactly one converter is added. This needs a pair
    // and white that nothing earlier in the process has converted with.
    EXPECT_EQ(entries + 1, cache.Size());
}

// Frames of other formats go through a float working frame and come back in the destination's.
TEST_F(ConvertAnyToAnyTest, FramesEndInTheDestinationFormat) {
    zel::InterfaceRef<zel::IVideoFrame> frame;
    ASSERT_EQ(0, VF::CreateVideoFrame(frame, zel::kPixelFormat_ARGB_4444_32f, 2, 2, zel::PixelAspectRatio(), kACEScg,
                                      false, false));
    auto* memory = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    // The frame sets its own row size, which may include padding, so rows are stepped by it and
    // not by the width. Dividing by 4 turns bytes into floats.
    const int rowFloats = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes() / 4;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            float* p = memory + y * rowFloats + 4 * x;
            p[0] = 1.0f, p[1] = 0.18f, p[2] = 0.18f, p[3] = 0.18f;  // A R G B
        }
    ASSERT_EQ(0, CSC::ConvertAnyToAny(frame, kACEScg, zel::kPixelFormat_ARGB_4444_32f, kPQ,
                                      zel::kPixelFormat_BGRA_4444_15u, zel::ColorManagementSettings()));
    // Fatal on a mismatch, because the memory is read as 16-bit samples next. The frame is
    // converted through its reference, so its address is fetched anew and the earlier float
    // pointer is not used again.
    ASSERT_EQ(zel::kPixelFormat_BGRA_4444_15u, frame->GetPixelType());
    const auto* samples =
        static_cast<const std::uint16_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    // Equal channels stay equal between AP1 and BT.2020 once the white is adapted, so grey needs
    // only the curve and no matrix.
    const double grey = colorimetry::PQInverseEOTF(0.18 * colorimetry::PQReferenceWhite());
    // In this format 1.0 is stored as 32768. Rounding to an integer costs up to 0.5, and the
    // remaining 0.1 allows for float error. The opaque alpha must be exact.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey * 32768, samples[c], 0.6);
    EXPECT_EQ(32768, samples[3]);
}

}  // namespace
