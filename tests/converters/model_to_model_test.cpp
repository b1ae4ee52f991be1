// SPDX-License-Identifier: BSD-3-Clause
// ModelToModelColorSpaceConverter: known colours through real conversions against values computed
// from the standards, the optimized and the generic path, referred-ness rules, frame handling and
// every failure code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "converters/ModelToModelColorSpaceConverter.h"
#include "kernels/TransferKernels.h"
#include "framelibrary.h"

namespace CSC {
namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Pixel = std::array<float, 4>;  // B, G, R, A or V, U, Y, A

// The code ConvertVideoFrame is expected to return when a frame can't be converted: converter not
// ready, a side converter without a curve, or a frame whose memory can't be used. The unsigned
// constant is cast because the results compared with it are plain ints.
constexpr int kFailure = static_cast<int>(0x80000000u);
// The code ConvertBuffers is expected to return for null pointers, row bytes too small for several
// rows, pixel formats it doesn't take, and a converter or side converter that isn't ready. The
// same broken converter thus answers with a different code depending on the entry point.
constexpr int kBadArgument = static_cast<int>(0xA00F000Eu);
// DebugDatabase key that chooses the path at run time. It doesn't alter what UsesOptimizedPath()
// reports: the Bt709ToPq tests expect true there even while the entry reads "false".
constexpr const char* kSwitch = "Host.ColorConversion.UseOptimizedModelToModelConversion";

// Looks up a predefined space. The check is an EXPECT because gtest's ASSERT macros need a
// function returning void, so an unknown name is recorded as a failure here while the caller still
// goes on with the returned space.
zel::ColorSpace Named(const char* name) {
    zel::ColorSpace cs = zel::ZELColorSpaceFromSDKPredefinedColorSpace(name);
    EXPECT_TRUE(cs.IsModel()) << name;
    return cs;
}
// Builds a space straight from numeric tags, for combinations that have no predefined name. Range
// is fixed to full; referred is 0 for display-referred and 1 for scene-referred.
zel::ColorSpace FromTags(std::int32_t primaries, std::int32_t transfer, std::int32_t matrix, std::uint8_t referred) {
    zel::TaggedColorSpace tags;
    tags.primaries = primaries;
    tags.transfer = transfer;
    tags.matrix = matrix;
    tags.referred = referred;
    tags.fullRange = 1;
    return zel::ColorSpace::Model(zel::TaggedColorSpaceToID(tags));
}

// Bundles both sides and the settings into one ConversionRequest. By default neither side is
// pushed towards scene-referred and graphics white is 203 cd/m²; a test that depends on another
// white must pass it explicitly.
std::shared_ptr<ModelToModelColorSpaceConverter> Make(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                                      const zel::ColorSpace& destination,
                                                      zel::PixelFormat destinationFormat, bool scenePreferred = false,
                                                      float graphicsWhite = 203.0f) {
    return std::make_shared<ModelToModelColorSpaceConverter>(
        ConversionRequest{source, sourceFormat, destination, destinationFormat, scenePreferred,
                          zel::ColorManagementSettings(zel::GraphicsWhiteLuminance{graphicsWhite})});
}

// Dereferences the queried interface at once, so the frame must offer memory access. Frames built
// with restricted traits must not be passed here.
unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
// Needs the 2-D access interface, which is a separate one from that used by Base(). The result is
// the distance between row starts and may exceed width times pixel size.
int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }

// Makes a frame from a flat, row-major pixel list. The width follows from the list, so its size
// must be a multiple of height: 64 pixels with height 4 give a 16 by 4 frame. The format must have
// four 32-bit float channels, since 16 bytes are copied per pixel whatever its channel order.
Frame FloatFrame(const std::vector<Pixel>& pixels, zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f,
                 int height = 1) {
    Frame frame;
    const int width = int(pixels.size()) / height;
    EXPECT_EQ(
        VF::CreateVideoFrame(frame, format, width, height, zel::PixelAspectRatio(), zel::ColorSpace(), false, false),
        0);
    // Copies row by row because the frame may pad its rows while the vector is packed; one single
    // copy would shift every row after the first.
    for (int y = 0; y < height; ++y)
        std::memcpy(Base(frame) + y * RowBytes(frame), &pixels[y * width], width * sizeof(Pixel));
    return frame;
}

// Counterpart of FloatFrame: strips row padding and returns packed pixels in the frame's own
// channel order. It reads 16 bytes per pixel without looking at the format, so callers must know
// that the frame holds four floats per pixel.
std::vector<Pixel> FloatPixels(const Frame& frame) {
    const zel::Rect bounds = frame->GetBounds();
    std::vector<Pixel> pixels(bounds.width * bounds.height);
    for (int y = 0; y < bounds.height; ++y)
        std::memcpy(&pixels[y * bounds.width], Base(frame) + y * RowBytes(frame), bounds.width * sizeof(Pixel));
    return pixels;
}

// Holds the path switch at one value for a scope; a null value removes the entry, leaving the
// converter's default. The guard must outlive the ConvertVideoFrame call it is meant to steer.
class SwitchGuard {
public:
    explicit SwitchGuard(const char* value) {
        if (value)
            zel::DebugDatabase::Instance().SetEntry(kSwitch, value);
        else
            zel::DebugDatabase::Instance().RemoveEntry(kSwitch);
    }
    // Removes the entry instead of restoring an earlier value, so guards can't be nested: the
    // inner one would also clear the outer one's setting. Tests that need both values put the
    // guards in successive scopes.
    ~SwitchGuard() { zel::DebugDatabase::Instance().RemoveEntry(kSwitch); }
};

// ---------------------------------------------------------------------------------------------
// The standards, written out in double precision.

// SMPTE ST 2084 inverse EOTF.
double Pq(double luminance) {
    // The constants satisfy c1 + c2 = 1 + c3, which is what makes a luminance of 10000 cd/m²
    // encode to exactly 1.0.
    const double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
    const double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
    // Takes cd/m² and normalises to the 10000 cd/m² peak. The magnitude is encoded and the sign
    // put back afterwards, since pow of a negative base with a fractional exponent is NaN. Zero
    // gives c1^m2, about 7e-7 and not 0, well inside the tolerances used below.
    const double y = std::pow(std::fabs(luminance) / 10000.0, m1);
    return std::copysign(std::pow((c1 + c2 * y) / (1.0 + c3 * y), m2), luminance);
}

using Matrix = std::array<double, 9>;
// Row-major product a * b. Applied to a column vector, b acts first and a second. The result has
// to start zeroed because the inner loop accumulates into it.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}
// Adjugate divided by the determinant, row-major. The determinant must not be zero; for a matrix
// of primaries that means the three chromaticities don't lie on one line.
Matrix Inverse(const Matrix& m) {
    const double det =
        m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}
// SMPTE RP 177: the normalised primary matrix, RGB to XYZ.
Matrix Npm(const double (&p)[6], double wx, double wy) {
    // One column per primary, holding x, y and z = 1 - x - y. The input is ordered xr, yr, xg, yg,
    // xb, yb, so the red column for BT.709 is 0.64, 0.33, 0.03.
    const Matrix xyz = {p[0], p[2], p[4], p[1], p[3], p[5], 1 - p[0] - p[1], 1 - p[2] - p[3], 1 - p[4] - p[5]};
    const Matrix inv = Inverse(xyz);
    // The white point as XYZ scaled to Y = 1. For D65 at 0.3127, 0.3290 this is about 0.9505, 1,
    // 1.0891.
    const double w[3] = {wx / wy, 1.0, (1 - wx - wy) / wy};
    double s[3];
    // Solves xyz * s = w for the amount of each primary that adds up to white.
    for (int i = 0; i < 3; ++i) s[i] = inv[3 * i] * w[0] + inv[3 * i + 1] * w[1] + inv[3 * i + 2] * w[2];
    Matrix m = xyz;
    // Scales column j by s[j], after which RGB 1, 1, 1 maps exactly to the white point with Y = 1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * i + j] *= s[j];
    return m;
}
// BT.709 to BT.2020 linear RGB (ITU-R BT.2087: the same D65 white, so no adaptation).
Matrix Bt709To2020() {
    const double bt709[6] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const double bt2020[6] = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
    // Right to left: BT.709 RGB to XYZ, then XYZ to BT.2020 RGB. With the same white on both sides
    // each row of the product sums to 1, so neutral colours stay neutral.
    return Multiply(Inverse(Npm(bt2020, 0.3127, 0.3290)), Npm(bt709, 0.3127, 0.3290));
}
// Matrix times column vector, with the triple in R, G, B order. Pixels are stored B, G, R, so
// callers reverse the index when they compare.
std::array<double, 3> Apply(const Matrix& m, const std::array<double, 3>& rgb) {
    return {m[0] * rgb[0] + m[1] * rgb[1] + m[2] * rgb[2], m[3] * rgb[0] + m[4] * rgb[1] + m[5] * rgb[2],
            m[6] * rgb[0] + m[7] * rgb[1] + m[8] * rgb[2]};
}

TEST(Bt2087Matrix, MatchesThePublishedCoefficients) {
    // ITU-R BT.2087 equation (4), to the four decimals it gives.
    const Matrix m = Bt709To2020();
    // The tolerance is half a unit of the fourth decimal, 5e-5, plus a small margin, because the
    // published values are rounded to four places.
    const double published[9] = {0.6274, 0.3293, 0.0433, 0.0691, 0.9195, 0.0114, 0.0164, 0.0880, 0.8956};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], published[i], 6e-5) << i;
}

// ---------------------------------------------------------------------------------------------
// BT.709 to BT.2100 PQ at a graphics white of 203 cd/m²: BT.1886 decode, BT.2087 matrix, the PQ
// reference white (the 10-bit narrow-range step 509 of 876, 203.70 cd/m²), PQ encode.
class Bt709ToPq : public ::testing::TestWithParam<const char*> {};

TEST_P(Bt709ToPq, KnownColours) {
    // Lives to the end of the test, so the conversion below runs with the parameter's value in
    // place.
    SwitchGuard guard(GetParam());
    auto converter = Make(Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2100 PQ RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    ASSERT_EQ(converter->state, kConverterReady);
    // Holds for both parameters: this reports that the pair of spaces qualifies for the optimized
    // path, not which path the switch will pick.
    EXPECT_TRUE(converter->UsesOptimizedPath());
    const double whiteLuminance = 203.70295787737396;  // SMPTE ST 2084 EOTF of 509/876
    const std::vector<std::array<double, 3>> rgb = {{1, 1, 1},       {1, 0, 0},       {0, 1, 0},      {0, 0, 1},
                                                    {0.5, 0.5, 0.5}, {0.75, 0.75, 0}, {0.2, 0.4, 0.9}};
    std::vector<Pixel> in;
    // Reverses each triple into B, G, R memory order. Alpha 0.625 is exactly representable in
    // binary, so it can be compared for equality after the conversion.
    for (const auto& c : rgb) in.push_back({float(c[2]), float(c[1]), float(c[0]), 0.625f});
    Frame frame = FloatFrame(in);
    // Keeps a second reference to the same frame object. ConvertVideoFrame may replace the
    // reference it is given, and SameObject then tells an in-place conversion from a new output
    // frame.
    Frame original = frame;
    ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
    EXPECT_TRUE(frame.SameObject(original));  // float to float: in place
    const std::vector<Pixel> out = FloatPixels(frame);
    const Matrix m = Bt709To2020();
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        SCOPED_TRACE(i);
        std::array<double, 3> linear;
        // BT.1886 with a black level of zero is a pure 2.4 power. Signal 0.5 becomes about 0.1895,
        // and because the matrix keeps neutrals neutral, grey reaches the PQ encoder at about
        // 0.1895 * 203.70 = 38.6 cd/m² in all three channels.
        for (int c = 0; c < 3; ++c) linear[c] = std::pow(rgb[i][c], 2.4);
        const auto wide = Apply(m, linear);
        // Index 2 of the pixel is red and index 0 is blue, the reverse of the triple.
        EXPECT_NEAR(out[i][2], Pq(wide[0] * whiteLuminance), 2e-5);
        EXPECT_NEAR(out[i][1], Pq(wide[1] * whiteLuminance), 2e-5);
        EXPECT_NEAR(out[i][0], Pq(wide[2] * whiteLuminance), 2e-5);
        EXPECT_EQ(out[i][3], 0.625f);
    }
    // White lands exactly on the step 509 of 876.
    EXPECT_NEAR(out[0][2], 509.0 / 876.0, 1e-6);
}

// Runs every Bt709ToPq test twice, with the optimized path switched on and then off, against the
// same expected values.
INSTANTIATE_TEST_SUITE_P(BothPaths, Bt709ToPq, ::testing::Values("true", "false"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and they must be unique, so the first letter of the parameter picks
                             // a readable word.
                             return std::string(info.param[0] == 't' ? "Optimized" : "Generic");
                         });

TEST(ModelToModel, OptimizedAndGenericPathsAgree) {
    // Each pair has a BT.709 side and a wider or HDR side; BT.709 appears as destination too, so
    // decoding from PQ is compared as well as encoding.
    const std::pair<const char*, const char*> pairs[] = {{"BT.709", "BT.2100 PQ RGB Full"},
                                                         {"BT.2100 PQ RGB Full", "BT.709"},
                                                         {"BT.709", "BT.2100 HLG RGB Full"},
                                                         {"BT.709", "BT.2020 RGB Full"},
                                                         {"BT.709", "P3D65 PQ Full"}};
    std::vector<Pixel> in;
    // A 4 by 4 by 4 grid over 0, 1/3, 2/3 and 1, with blue changing fastest. Index 27 gives blue
    // 27 % 4 = 3, green 6 % 4 = 2 and red 27 / 16 = 1, that is 1, 2/3 and 1/3.
    for (int i = 0; i < 64; ++i)
        in.push_back({float(i % 4) / 3.0f, float(i / 4 % 4) / 3.0f, float(i / 16) / 3.0f, 1.0f});
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.first) + " -> " + pair.second);
        auto converter = Make(Named(pair.first), zel::kPixelFormat_BGRA_4444_32f, Named(pair.second),
                              zel::kPixelFormat_BGRA_4444_32f);
        // Must stop the test when false: without the optimized path both runs below would take the
        // generic one and agree without proving anything.
        ASSERT_TRUE(converter->UsesOptimizedPath());
        std::vector<Pixel> optimized, generic;
        {
            // The block limits the guard's life, so its destructor clears the entry before the
            // next guard sets its own. The converter is built once, outside, and serves both
            // settings.
            SwitchGuard guard("true");
            // A new frame for each run, because float to float converts in place and the first run
            // would otherwise feed its output to the second.
            Frame frame = FloatFrame(in, zel::kPixelFormat_BGRA_4444_32f, 4);
            ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
            optimized = FloatPixels(frame);
        }
        {
            SwitchGuard guard("no");  // any text but "true" turns the optimized path off
            Frame frame = FloatFrame(in, zel::kPixelFormat_BGRA_4444_32f, 4);
            ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
            generic = FloatPixels(frame);
        }
        std::vector<Pixel> buffers = in;
        // Row bytes of 0 stand for tightly packed rows, here 16 pixels by 4 rows. No guard is
        // active at this point, yet the results must equal the generic path bit for bit, so
        // ConvertBuffers doesn't follow the optimized one.
        ASSERT_EQ(converter->ConvertBuffers(in.data(), 0, buffers.data(), 0, 16, 4, nullptr), 0);
        for (std::size_t i = 0; i < in.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                // The tolerance is absolute up to a magnitude of 1 and relative above it, as SDR
                // output from a PQ source may exceed 1: a generic value of 5 allows a difference
                // of 1e-3.
                EXPECT_NEAR(optimized[i][c], generic[i][c], 2e-4f * std::max(1.0f, std::fabs(generic[i][c])))
                    << i << "/" << c;
                EXPECT_EQ(buffers[i][c], generic[i][c]) << i << "/" << c;
            }
        }
    }
}

TEST(ModelToModel, Bt709ToBt2020) {
    // Both BT.1886 gamma 2.4 (BT.2020 code 14 shares BT.709's curve); only the primaries change.
    auto converter = Make(Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2020 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    const Matrix m = Bt709To2020();
    const std::vector<std::array<double, 3>> rgb = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.25, 0.125}};
    // The same converter is used with both switch values; the guard inside the loop is renewed on
    // every pass.
    for (const char* path : {"true", "false"}) {
        SCOPED_TRACE(path);
        SwitchGuard guard(path);
        std::vector<Pixel> in;
        for (const auto& c : rgb) in.push_back({float(c[2]), float(c[1]), float(c[0]), 1.0f});
        Frame frame = FloatFrame(in);
        ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
        const auto out = FloatPixels(frame);
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            std::array<double, 3> linear;
            for (int c = 0; c < 3; ++c) linear[c] = std::pow(rgb[i][c], 2.4);
            const auto wide = Apply(m, linear);
            // The coefficients from BT.709 to BT.2020 are all positive, so wide can't be negative
            // for these inputs and pow stays defined. The index 2 - c turns R, G, B into the
            // stored B, G, R.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[i][2 - c], std::pow(wide[c], 1 / 2.4), 5e-5) << i << "/" << c;
        }
    }
    // Exact equality is meant: a scale merely close to 1 would show that a reference white had
    // been applied and cancelled again.
    EXPECT_EQ(converter->WhiteScale().m[0], 1.0f);  // SDR to SDR: no white scaling
}

TEST(ModelToModel, VideoRange8BitYuvToRgb) {
    // ITU-R BT.709 8-bit codes: white Y 235, black Y 16, red Y 63 Cb 102 Cr 240, Cb Cr 128 neutral.
    auto converter = Make(Named("BT.709"), zel::kPixelFormat_VUYA_4444_8u_709, Named("BT.709 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    ASSERT_EQ(converter->state, kConverterReady);
    // Same colorimetry: the source side only undoes the YUV matrix, and no destination side exists.
    ASSERT_TRUE(converter->SourceLinearConverter());
    EXPECT_FALSE(converter->DestinationLinearConverter());
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_VUYA_4444_8u_709, 4, 1, zel::PixelAspectRatio(),
                                   Named("BT.709"), false, false),
              0);
    // Four pixels in V, U, Y, A order: white, black, red and a grey at Y 126 with alpha 128. For
    // red, Y' is (63 - 16) / 219 = 0.2146 and Cr is (240 - 128) / 224 = 0.5, so R' = 0.2146 +
    // 1.5748 * 0.5 = 1.002, inside the tolerance below.
    const unsigned char codes[16] = {128, 128, 235, 255, 128, 128, 16, 255, 240, 102, 63, 255, 128, 128, 126, 128};
    // One row, so no row stride is needed; the array is exactly 4 pixels of 4 bytes.
    std::memcpy(Base(frame), codes, sizeof codes);
    Frame original = frame;
    ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
    // Four bytes per pixel can't hold the sixteen of the float output, so the reference now points
    // to a new frame.
    EXPECT_FALSE(frame.SameObject(original));
    EXPECT_EQ(frame->GetPixelType(), zel::kPixelFormat_BGRA_4444_32f);
    const auto out = FloatPixels(frame);
    const float tolerance = 0.006f;  // half an 8-bit step through the matrix
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[0][c], 1.0f, tolerance);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[1][c], 0.0f, tolerance);
    EXPECT_NEAR(out[2][2], 1.0f, tolerance);
    EXPECT_NEAR(out[2][1], 0.0f, tolerance);
    EXPECT_NEAR(out[2][0], 0.0f, tolerance);
    // Neutral chroma leaves luma alone in all channels, and video range maps 126 to 110 / 219 =
    // 0.5023.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[3][c], (126.0f - 16.0f) / 219.0f, tolerance);
    // Alpha is full range even beside video-range luma: 128 / 255 = 0.50196, not (128 - 16) / 219.
    EXPECT_NEAR(out[3][3], 128.0f / 255.0f, 1e-6f);
}

TEST(ModelToModel, ReferredResolution) {
    // Neither space fixes its referred-ness, so the request's preference settles it for both sides
    // at once. The choice shows in the numbers: the curves use gamma 2.4 when display-referred and
    // 2.0 when scene-referred.
    for (bool scenePreferred : {false, true}) {
        SCOPED_TRACE(scenePreferred);
        auto converter = Make(Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2020 RGB Full"),
                              zel::kPixelFormat_BGRA_4444_32f, scenePreferred);
        const int referred = scenePreferred ? 1 : 0;
        EXPECT_EQ(converter->SourceTags()->referred, referred);
        EXPECT_EQ(converter->DestinationTags()->referred, referred);
        EXPECT_EQ(converter->SourceLinearConverter()->gamma(), scenePreferred ? 2.0f : 2.4f);
        EXPECT_EQ(converter->DestinationLinearConverter()->gamma(), scenePreferred ? 2.0f : 2.4f);
    }
    // A scene-referred camera log hands its referred-ness to an unspecified destination.
    auto log = Make(Named("Sony S-Log3/S-Gamut3"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.709 RGB Full"),
                    zel::kPixelFormat_BGRA_4444_32f);
    // The request leaves scenePreferred at false, so the 1 can come only from the log side; a side
    // with a definite referred-ness outranks the preference.
    EXPECT_EQ(log->DestinationTags()->referred, 1);
    EXPECT_EQ(log->state, kConverterReady);
    EXPECT_TRUE(log->SourceLinearConverter()->IsReady());
    // ... and an unspecified source takes the destination's.
    auto reverse = Make(Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f, Named("Sony S-Log3/S-Gamut3"),
                        zel::kPixelFormat_BGRA_4444_32f);
    // Resolution works in both directions: here the destination is the definite side and the
    // source adopts its value.
    EXPECT_EQ(reverse->SourceTags()->referred, 1);
}

TEST(ModelToModel, OptimizedPathSelection) {
    // optimized is the expected answer of UsesOptimizedPath(). It depends on the pair and not on
    // either space alone: BT.709 appears with both outcomes.
    struct {
        const char* source;
        const char* destination;
        zel::PixelFormat destinationFormat;
        bool optimized;
    } cases[] = {
        {"BT.709", "BT.2100 PQ RGB Full", zel::kPixelFormat_BGRA_4444_32f, true},
        {"BT.2100 HLG RGB Full", "BT.709", zel::kPixelFormat_BGRA_4444_32f, true},
        {"xvYCC709", "BT.2100 PQ RGB Full", zel::kPixelFormat_BGRA_4444_32f, false},
        {"BT.709", "BT.709 RGB Full", zel::kPixelFormat_BGRA_4444_32f, false},
        {"BT.709", "BT.2100 ICtCp PQ", zel::kPixelFormat_VUYA_4444_32f, false},
        {"BT.709", "sRGB", zel::kPixelFormat_BGRA_4444_32f, false},
        {"BT.601 525", "BT.2100 PQ RGB Full", zel::kPixelFormat_BGRA_4444_32f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        auto converter =
            Make(Named(c.source), zel::kPixelFormat_BGRA_4444_32f, Named(c.destination), c.destinationFormat);
        // A pair refused by the optimized path is still ready, since the generic path serves it.
        EXPECT_EQ(converter->state, kConverterReady);
        EXPECT_EQ(converter->UsesOptimizedPath(), c.optimized);
    }
    // The renderer's rows assume encoded BT.709, so a linear-light variant stays on the exact path.
    zel::ColorSpace linear709 = Named("BT.709 RGB Full");
    // Changes one property of an otherwise qualifying space, so the different outcome below can be
    // put down to linear light alone.
    linear709.isLinear = 1;
    auto linear =
        Make(linear709, zel::kPixelFormat_BGRA_4444_32f, Named("BT.2100 PQ RGB Full"), zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_FALSE(linear->UsesOptimizedPath());
    EXPECT_FALSE(linear->SourceLinearConverter());  // linear RGB needs no decoding
}

TEST(ModelToModel, WhiteScaleFollowsTheReferenceWhites) {
    auto toPq = Make(Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2100 PQ RGB Full"),
                     zel::kPixelFormat_BGRA_4444_32f);
    // The scale is diagonal, m[0], m[4] and m[8]. It turns a relative white of 1.0 into cd/m² for
    // PQ, and the tolerance of 0.01 tells 203.70, the nearest PQ step, from the plain 203 that was
    // requested.
    EXPECT_NEAR(toPq->WhiteScale().m[0], 203.703f, 0.01f);
    EXPECT_NEAR(toPq->WhiteScale().m[4], 203.703f, 0.01f);
    EXPECT_EQ(toPq->WhiteScale().m[1], 0.0f);
    auto fromPq = Make(Named("BT.2100 PQ RGB Full"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.709"),
                       zel::kPixelFormat_BGRA_4444_32f, false, 100.0f);
    // From PQ the scale is a reciprocal, bringing cd/m² back to a relative 1.0. The requested 100
    // cd/m² becomes 99.913, again the luminance of a PQ step, so the factor is about 0.010009.
    EXPECT_NEAR(fromPq->WhiteScale().m[8], 1.0f / 99.913f, 1e-5f);
}

TEST(ModelToModel, AlphaPassesTheGenericPath) {
    // Forces the generic path; this pair could otherwise take the optimized one, and the test
    // would then say nothing about the generic stage.
    SwitchGuard guard("false");
    auto converter = Make(Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2100 HLG RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    // Alpha values outside 0 to 1 show that alpha is neither clamped nor sent through a curve or
    // the matrix; the checks below ask for exact equality.
    Frame frame = FloatFrame({{0.1f, 0.2f, 0.3f, -0.5f}, {0.4f, 0.5f, 0.6f, 7.0f}});
    ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
    const auto out = FloatPixels(frame);
    EXPECT_EQ(out[0][3], -0.5f);
    EXPECT_EQ(out[1][3], 7.0f);
}

TEST(ModelToModel, OutputFrameInTheDestinationFormat) {
    auto converter = Make(Named("BT.2020 RGB Full"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.709 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_8u);
    Frame frame = FloatFrame({{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    Frame original = frame;
    ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
    // A different destination format calls for a new frame, so the caller's reference is replaced
    // while original still holds the input.
    EXPECT_FALSE(frame.SameObject(original));
    EXPECT_EQ(frame->GetPixelType(), zel::kPixelFormat_BGRA_4444_8u);
    // Bytes 0 to 3 are the white pixel and 4 to 7 the black one, in B, G, R, A order. White stays
    // white through the change of primaries and 1.0 is stored as 255; byte 7 is the alpha of the
    // black pixel and must be opaque.
    const unsigned char* bytes = Base(frame);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[7], 255);
}

// ---------------------------------------------------------------------------------------------
TEST(ModelToModelFailures, MissingPrimariesLeaveTheConverterNotReady) {
    // Primaries code 2 means unspecified in ITU-T H.273, so no matrix to another space can be
    // derived although the transfer and matrix codes are valid.
    auto converter = Make(FromTags(2, 1, 0, 0), zel::kPixelFormat_BGRA_4444_32f, Named("BT.709 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_EQ(converter->state, kConverterNotReady);
    Frame frame = FloatFrame({{0.5f, 0.5f, 0.5f, 1.0f}});
    Frame original = frame;
    EXPECT_EQ(converter->ConvertVideoFrame(frame, nullptr), kFailure);
    // A failed conversion must leave the caller's reference on the input frame.
    EXPECT_TRUE(frame.SameObject(original));
    Pixel pixel = {0.5f, 0.5f, 0.5f, 1.0f}, out{};
    EXPECT_EQ(converter->ConvertBuffers(&pixel, 16, &out, 16, 1, 1, nullptr), kBadArgument);
}

TEST(ModelToModelFailures, SideConverterNotReady) {
    // A display-referred S-Log2 source has no curve: the converter is ready, its source side not.
    auto converter = Make(FromTags(1010, 1000, 0, 0), zel::kPixelFormat_BGRA_4444_32f, Named("BT.709 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    // state doesn't cover the side converters. Code that needs to know whether a conversion can
    // succeed must also ask each existing side converter for IsReady().
    EXPECT_EQ(converter->state, kConverterReady);
    ASSERT_TRUE(converter->SourceLinearConverter());
    EXPECT_FALSE(converter->SourceLinearConverter()->IsReady());
    Frame frame = FloatFrame({{0.5f, 0.5f, 0.5f, 1.0f}});
    EXPECT_EQ(converter->ConvertVideoFrame(frame, nullptr), kFailure);
    Pixel pixel = {0.5f, 0.5f, 0.5f, 1.0f}, out{};
    EXPECT_EQ(converter->ConvertBuffers(&pixel, 16, &out, 16, 1, 1, nullptr), kBadArgument);
    // The same space tagged scene-referred converts.
    auto scene = Make(FromTags(1010, 1000, 0, 1), zel::kPixelFormat_BGRA_4444_32f, Named("BT.709 RGB Full"),
                      zel::kPixelFormat_BGRA_4444_32f);
    // Differs from the failing converter in the referred tag alone, which shows that the primaries
    // and transfer codes are usable and the missing display-referred curve was the cause.
    EXPECT_EQ(scene->ConvertBuffers(&pixel, 16, &out, 16, 1, 1, nullptr), 0);
}

TEST(ModelToModelFailures, FramesWithoutUsableMemory) {
    auto converter = Make(Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2020 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    // Each entry starts from default traits and alters a single one inside an immediately invoked
    // lambda, so a result can be traced to that trait. The expected value is ConvertVideoFrame's
    // return code.
    struct {
        const char* name;
        VF::FrameTraits traits;
        int height;
        int expected;
    } cases[] = {
        {"no memory access",
         [] {
             VF::FrameTraits t;
             t.offersMemoryAccess = false;
             return t;
         }(),
         2, kFailure},
        {"null base address",
         [] {
             VF::FrameTraits t;
             t.nullBaseAddress = true;
             return t;
         }(),
         2, kFailure},
        // Without the 2-D interface the data size stands for the row bytes: one row fits...
        {"one row without 2-D access",
         [] {
             VF::FrameTraits t;
             t.offers2DPixelMemoryAccess = false;
             return t;
         }(),
         1, 0},
        // ... but rows that far apart would run past the frame's memory.
        {"rows without 2-D access",
         [] {
             VF::FrameTraits t;
             t.offers2DPixelMemoryAccess = false;
             return t;
         }(),
         3, kFailure},
        {"padded rows",
         [] {
             VF::FrameTraits t;
             t.rowPaddingBytes = 48;
             return t;
         }(),
         3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        // The frames are 2 pixels wide, 32 bytes of pixels per row. With three unpadded rows the
        // data size is 96; taken as row bytes it would put the second row at the very end of the
        // memory, hence the failure. With 48 bytes of padding the rows lie 80 apart, and the 2-D
        // interface reports that.
        ASSERT_EQ(VF::CreateVideoFrameWithTraits(frame, zel::kPixelFormat_BGRA_4444_32f, 2, c.height,
                                                 zel::PixelAspectRatio(), zel::ColorSpace(), c.traits),
                  0);
        Frame original = frame;
        EXPECT_EQ(converter->ConvertVideoFrame(frame, nullptr), c.expected);
        // True for every case: success converts float to float in place, and failure leaves the
        // reference as it was. Pixel values aren't examined here, just the return code and the
        // identity of the frame.
        EXPECT_TRUE(frame.SameObject(original));
    }
}

TEST(ModelToModelFailures, ConvertBuffersArguments) {
    auto converter = Make(Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2020 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    Pixel in[2] = {{0.25f, 0.5f, 0.75f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.5f}};
    Pixel out[2] = {};
    EXPECT_EQ(converter->ConvertBuffers(nullptr, 32, out, 32, 2, 1, nullptr), kBadArgument);
    EXPECT_EQ(converter->ConvertBuffers(in, 32, nullptr, 32, 2, 1, nullptr), kBadArgument);
    // An empty or negative size is a successful call that does nothing, unlike a null pointer,
    // which is an error.
    EXPECT_EQ(converter->ConvertBuffers(in, 32, out, 32, 0, 1, nullptr), 0);
    EXPECT_EQ(converter->ConvertBuffers(in, 32, out, 32, 2, -1, nullptr), 0);
    // out was zero-initialised, and converting the first pixel would have copied its alpha of 1.0,
    // so a remaining 0 proves that nothing was written.
    EXPECT_EQ(out[0][3], 0.0f);  // nothing converted
    auto other = Make(Named("BT.709"), zel::kPixelFormat_VUYA_4444_32f, Named("BT.2020 RGB Full"),
                      zel::kPixelFormat_BGRA_4444_32f);
    // Refused because of the converter's source format, although its pixels are also four floats
    // of 32 bits and the same sizes are passed.
    EXPECT_EQ(other->ConvertBuffers(in, 32, out, 32, 2, 1, nullptr), kBadArgument);
    auto otherDestination = Make(Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2020 RGB Full"),
                                 zel::kPixelFormat_ARGB_4444_32f);
    // The destination format is checked as well: ARGB floats have the same size as BGRA but
    // another channel order.
    EXPECT_EQ(otherDestination->ConvertBuffers(in, 32, out, 32, 2, 1, nullptr), kBadArgument);

    // Each side's rows are walked by its own row bytes, and padding is left alone (packed rows
    // regardless of the row bytes had read and written past what the caller described).
    std::vector<Pixel> source = {{0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.7f, 0.8f, 0.9f, 1}, {1, 1, 1, 1}};
    std::vector<Pixel> expected(4);
    // Reference result, made as a single row. The row bytes of 32 are below the 64 that four
    // pixels take, and the call still succeeds, because with one row there is no step to a next
    // one.
    ASSERT_EQ(converter->ConvertBuffers(source.data(), 32, expected.data(), 32, 4, 1, nullptr), 0);
    // Source rows of 2 pixels placed 3 pixels, or 48 bytes, apart, with an empty pixel between
    // them. Nothing follows the last row, so the buffer ends where the pixels end.
    std::vector<Pixel> paddedSource = {source[0], source[1], {}, source[2], source[3]};
    // Destination rows lie 80 bytes, or 5 pixels, apart: the first fills indices 0 and 1, the
    // second 5 and 6, which makes 7 pixels enough. The -1 fill marks what must stay untouched.
    std::vector<Pixel> padded(7, Pixel{-1, -1, -1, -1});
    ASSERT_EQ(converter->ConvertBuffers(paddedSource.data(), 48, padded.data(), 80, 2, 2, nullptr), 0);
    EXPECT_EQ(std::memcmp(&padded[0], &expected[0], sizeof(Pixel) * 2), 0);
    EXPECT_EQ(std::memcmp(&padded[5], &expected[2], sizeof(Pixel) * 2), 0);
    // Indices 2 to 4 are padding between the two destination rows and must keep their fill value.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(padded[i][0], -1.0f) << i;
    // Two pixels need 32 bytes, so source rows only 16 bytes apart would overlap; with more than
    // one row this is an argument error.
    EXPECT_EQ(converter->ConvertBuffers(source.data(), 16, padded.data(), 32, 2, 2, nullptr), kBadArgument);
    // In place works too.
    std::vector<Pixel> inPlace = source;
    // Source and destination are the same buffer, and the result must match the separate-buffer
    // one bit for bit.
    ASSERT_EQ(converter->ConvertBuffers(inPlace.data(), 32, inPlace.data(), 32, 4, 1, nullptr), 0);
    EXPECT_EQ(std::memcmp(inPlace.data(), expected.data(), sizeof(Pixel) * 4), 0);
}

// The generic stage (fused or in steps) gives the floats of the one-pixel steps: source side,
// matrix, destination side, within single-precision rounding.
TEST(ModelToModel, GenericStageMatchesTheOnePixelSteps) {
    // fused is the expected answer of UsesFusedGenericStage(). The pairs with HLG or S-Log3 run as
    // separate steps, and the same comparison covers both ways of working.
    struct {
        const char* source;
        const char* destination;
        bool fused;
    } cases[] = {
        {"BT.709", "BT.2100 PQ RGB Full", true},   {"BT.2100 PQ RGB Full", "BT.709 RGB Full", true},
        {"sRGB", "BT.2020 RGB Full", true},        {"BT.2020 Linear RGB Full", "BT.2100 PQ RGB Full", true},
        {"BT.709", "BT.2100 HLG RGB Full", false}, {"Sony S-Log3/S-Gamut3", "BT.709 RGB Full", false},
    };
    std::vector<Pixel> in;
    // The periods 11, 7 and 13 share no factor, so no colour repeats within 203 pixels. Blue
    // starts at -0.05, which takes negative signals through the curves, and 203 is not a multiple
    // of 4, 8 or 16, so a vector loop is left with a remainder to handle.
    for (int i = 0; i < 203; ++i)
        in.push_back({float(i % 11) / 10.0f - 0.05f, float(i % 7) / 6.0f, float(i % 13) / 12.0f, float(i) / 203.0f});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        auto converter = Make(Named(c.source), zel::kPixelFormat_BGRA_4444_32f, Named(c.destination),
                              zel::kPixelFormat_BGRA_4444_32f);
        ASSERT_EQ(converter->state, kConverterReady);
        EXPECT_EQ(converter->UsesFusedGenericStage(), c.fused);
        std::vector<Pixel> out(in.size());
        ASSERT_EQ(converter->ConvertBuffers(in.data(), 0, out.data(), 0, int(in.size()), 1, nullptr), 0);
        for (std::size_t i = 0; i < in.size(); ++i) {
            Pixel expected = in[i];
            // The side converter is null where a side needs no decoding, as for the linear BT.2020
            // source. The pixel then goes to the matrix unchanged.
            if (converter->SourceLinearConverter()) {
                ASSERT_EQ(converter->SourceLinearConverter()->ConvertPixel(expected.data()), 0);
            }
            // The order is part of the result: the matrix works on linear light, so it has to come
            // after the source curve and before the destination curve.
            converter->ConversionMatrix().ApplyToPixel(expected.data());
            if (converter->DestinationLinearConverter()) {
                ASSERT_EQ(converter->DestinationLinearConverter()->ConvertPixel(expected.data()), 0);
            }
            // A one-unit difference of a curve may grow by a few units through the matrix.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out[i][k], expected[k], 5e-7f * std::fabs(expected[k]) + 1e-7f) << i << "/" << k;
            // Exact, unlike the colour channels, because no curve or matrix is meant to touch
            // alpha.
            EXPECT_EQ(out[i][3], in[i][3]);
        }
    }
    // A YUV side is not a plain curve: the steps run one after the other.
    auto yuv = Make(Named("BT.709"), zel::kPixelFormat_VUYA_4444_32f_709, Named("BT.2100 PQ RGB Full"),
                    zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_FALSE(yuv->UsesFusedGenericStage());
}

// ---------------------------------------------------------------------------------------------
// The optimized path is taken only where the renderer's rows compute what the generic path does;
// wherever it is taken, both paths agree. Every pixel-format family on the BT.709 side and on the
// other side: RGB and YUV, BT.601 and BT.709 layouts, 8-bit and float.
namespace pathagreement {

// One row of the agreement table. It is filled by position, so reordering the members would break
// the table below.
struct Case {
    const char* source;
    zel::PixelFormat sourceFormat;
    const char* destination;
    zel::PixelFormat destinationFormat;
    bool optimized;  // whether the rows hold for these sides
};

// Nominal signals: R'G'B' on a grid inside [0, 1], as Y'CbCr (ITU-R BT.709 equations) for the YUV
// formats; 8-bit YUV in video range (ITU-R BT.709: Y' 16 + 219 Y, Cb Cr 128 + 224 C).
Frame SourceFrame(zel::PixelFormat format, int width, int height) {
    Frame frame;
    EXPECT_EQ(
        VF::CreateVideoFrame(frame, format, width, height, zel::PixelAspectRatio(), zel::ColorSpace(), false, false),
        0);
    // The format's property bits say whether channels are YUV and how deep they are, so one
    // generator serves the RGB and YUV formats in both depths.
    const bool yuv = (format.properties & zel::pixelprops::kYUV) != 0;
    const bool isFloat = zel::pixelprops::Depth(format.properties) == zel::pixelprops::kDepth32f;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = Base(frame) + y * RowBytes(frame);
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            // Three unrelated cycles of 11, 13 and 7 steps, each reaching both 0 and 1. Pixel 4
            // gives r = 28 % 11 / 10 = 0.6, g = 20 % 13 / 12 = 0.583 and b = 12 % 7 / 6 = 0.833.
            const double r = (i * 7 % 11) / 10.0, g = (i * 5 % 13) / 12.0, b = (i * 3 % 7) / 6.0;
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // The divisors are 2 * (1 - 0.0722) and 2 * (1 - 0.2126), which keep both differences
            // within -0.5 to 0.5. The BT.709 equations also fill the BT.601 layouts: the test
            // compares two paths on equal input, so the colours needn't be the original ones.
            const double cb = (b - luma) / 1.8556, cr = (r - luma) / 1.5748;
            // Channels in memory order: B G R A, or V U Y A.
            const double v[3] = {yuv ? cr : b, yuv ? cb : g, yuv ? luma : r};
            float* p = reinterpret_cast<float*>(row) + 4 * x;
            for (int k = 0; k < 4; ++k) {
                const double value = k < 3 ? v[k] : 1.0;
                if (isFloat) {
                    p[k] = float(value);
                } else {
                    // RGB and alpha use the full 0 to 255. For YUV, k == 2 is luma, where 1.0
                    // becomes 235, and the others are chroma, where 0 becomes 128 and 0.5 becomes
                    // 240.
                    const double code = !yuv || k == 3 ? 255.0 * value : k == 2 ? 16 + 219 * value : 128 + 224 * value;
                    // Rounds to the nearest code; with signals inside their nominal range the
                    // result fits a byte.
                    row[4 * x + k] = static_cast<unsigned char>(std::lround(code));
                }
            }
        }
    }
    return frame;
}

// Flattens a frame of either depth into packed floats. Bytes are divided by 255, so a single
// tolerance can be used for all formats; the values remain coded samples in the frame's own
// channel order.
std::vector<float> Samples(const Frame& frame) {
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    const bool isFloat = zel::pixelprops::Depth(format.properties) == zel::pixelprops::kDepth32f;
    std::vector<float> samples;
    for (int y = 0; y < bounds.height; ++y) {
        const unsigned char* row = Base(frame) + y * RowBytes(frame);
        for (int i = 0; i < 4 * bounds.width; ++i)
            samples.push_back(isFloat ? reinterpret_cast<const float*>(row)[i] : row[i] / 255.0f);
    }
    return samples;
}

}  // namespace pathagreement

TEST(ModelToModel, OptimizedPathOnlyWhereItAgreesWithTheGenericPath) {
    using pathagreement::Case;
    const zel::PixelFormat rgb32 = zel::kPixelFormat_BGRA_4444_32f, rgb8 = zel::kPixelFormat_BGRA_4444_8u;
    const zel::PixelFormat yuv601 = zel::kPixelFormat_VUYA_4444_32f, yuv709 = zel::kPixelFormat_VUYA_4444_32f_709;
    const zel::PixelFormat yuv601_8 = zel::kPixelFormat_VUYA_4444_8u, yuv709_8 = zel::kPixelFormat_VUYA_4444_8u_709;
    const Case cases[] = {
        // RGB on both sides.
        {"BT.709", rgb32, "BT.2100 PQ RGB Full", rgb32, true},
        {"BT.709", rgb8, "BT.2100 HLG RGB Full", rgb32, true},
        {"BT.2100 PQ RGB Full", rgb32, "BT.709", rgb32, true},
        {"BT.2020 RGB Full", rgb8, "BT.709 RGB Full", rgb32, true},
        // A BT.709 YUV source: its own matrix is the renderer's BT.709 one only in the 709 layout
        // or with matrix code 1; in the 601 layout an RGB-coded space reads as BT.601.
        {"BT.709", yuv709, "BT.2100 PQ RGB Full", rgb32, true},
        {"BT.709", yuv709_8, "BT.2100 PQ RGB Full", rgb32, true},
        {"BT.709", yuv601, "BT.2100 PQ RGB Full", rgb32, true},
        {"BT.709 RGB Full", yuv709, "BT.2100 PQ RGB Full", rgb32, true},
        {"BT.709 RGB Full", yuv601, "BT.2100 PQ RGB Full", rgb32, false},
        {"BT.709 RGB Full", yuv601_8, "BT.2100 HLG RGB Full", rgb32, false},
        // A YUV source on the other side: the rows use the BT.2020 coefficients.
        {"BT.2100 PQ", yuv601, "BT.709", rgb32, true},
        {"BT.2100 PQ", yuv709_8, "BT.709", rgb32, true},
        {"BT.2100 PQ RGB Full", yuv601, "BT.709", rgb32, false},
        {"BT.2100 PQ RGB Full", yuv709, "BT.709 RGB Full", rgb32, false},
        // YUV destinations.
        {"BT.709", rgb32, "BT.2100 PQ", yuv601, true},
        {"BT.709", rgb32, "BT.2100 PQ RGB Full", yuv709, false},
        {"BT.2100 HLG RGB Full", rgb32, "BT.709", yuv709, true},
        {"BT.2100 HLG RGB Full", rgb32, "BT.709 RGB Full", yuv601, false},
        {"BT.2100 PQ RGB Full", yuv601_8, "BT.709 RGB Full", yuv709, false},
    };
    // 37 is odd, so every row leaves a remainder after the blocks of a vector loop, and three rows
    // bring in the row stride.
    const int width = 37, height = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " (" + std::to_string(c.sourceFormat.properties) + ") -> " +
                     c.destination + " (" + std::to_string(c.destinationFormat.properties) + ")");
        auto converter = Make(Named(c.source), c.sourceFormat, Named(c.destination), c.destinationFormat);
        ASSERT_EQ(converter->state, kConverterReady);
        // Checks the selection itself, independently of the samples compared below; a pair for
        // which the rows don't hold must be refused here and not merely come out close.
        EXPECT_EQ(converter->UsesOptimizedPath(), c.optimized);
        std::vector<float> results[2];
        for (int path = 0; path < 2; ++path) {
            SwitchGuard guard(path == 0 ? "true" : "false");
            // The frame is regenerated for each pass because a float conversion in place would
            // overwrite the input. The generator is deterministic, so both paths see identical
            // samples.
            Frame frame = pathagreement::SourceFrame(c.sourceFormat, width, height);
            ASSERT_EQ(converter->ConvertVideoFrame(frame, nullptr), 0);
            ASSERT_EQ(frame->GetPixelType(), c.destinationFormat);
            results[path] = pathagreement::Samples(frame);
        }
        // Stops before the loop below could index past the shorter result.
        ASSERT_EQ(results[0].size(), results[1].size());
        for (std::size_t i = 0; i < results[0].size(); ++i)
            ASSERT_NEAR(results[0][i], results[1][i], 2e-4f * std::max(1.0f, std::fabs(results[1][i]))) << i;
    }
}

// Same primaries and transfer on both sides, one of them YUV: only the YUV matrix runs and the
// samples stay coded, so no reference-white scale may touch them, whatever the referred-ness
// (a PQ or HLG signal codes the same light either way).
TEST(ModelToModel, CodedSamplesOfTheSameColorimetryAreNotWhiteScaled) {
    // ITU-R BT.2020 non-constant luminance: R' = Y' + 2(1 - Kr) Cr, B' = Y' + 2(1 - Kb) Cb,
    // G' = (Y' - Kr R' - Kb B') / Kg, with Kr = 0.2627, Kb = 0.0593.
    const double kr = 0.2627, kb = 0.0593, kg = 1 - kr - kb;
    const double y = 0.5, cb = 0.1, cr = -0.05;
    // Comes to about r = 0.42627, g = 0.51211 and b = 0.68814. The three channels differ clearly,
    // so swapped channels or swapped chroma would show.
    const double r = y + 2 * (1 - kr) * cr, b = y + 2 * (1 - kb) * cb, g = (y - kr * r - kb * b) / kg;
    // In each pair the primaries (P) and transfer (T) codes match and the matrix (M) differs, 9
    // for BT.2020 YUV and 0 for RGB. The ref digits cover both mixed orders for PQ, one for HLG,
    // and a PQ pair where they agree.
    const struct {
        const char* yuv;
        const char* rgb;
    } cases[] = {
        {"H273 P9 T16 M9 full ref1 d10", "H273 P9 T16 M0 full ref0 d10"},
        {"H273 P9 T16 M9 full ref0 d10", "H273 P9 T16 M0 full ref1 d10"},
        {"H273 P9 T18 M9 full ref1 d10", "H273 P9 T18 M0 full ref0 d10"},
        {"H273 P9 T16 M9 full ref0 d10", "H273 P9 T16 M0 full ref0 d10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.yuv) + " <-> " + c.rgb);
        const zel::ColorSpace yuvSpace = zel::ColorSpace::Model(c.yuv), rgbSpace = zel::ColorSpace::Model(c.rgb);
        auto toRgb = Make(yuvSpace, zel::kPixelFormat_VUYA_4444_32f, rgbSpace, zel::kPixelFormat_BGRA_4444_32f);
        ASSERT_EQ(toRgb->state, kConverterReady);
        Frame frame = FloatFrame({{float(cr), float(cb), float(y), 1.0f}}, zel::kPixelFormat_VUYA_4444_32f);
        ASSERT_EQ(toRgb->ConvertVideoFrame(frame, nullptr), 0);
        const Pixel out = FloatPixels(frame)[0];
        // The tolerance is near single-precision rounding, so even a small scale would be noticed,
        // let alone one of about 203.
        EXPECT_NEAR(out[2], r, 1e-6);
        EXPECT_NEAR(out[1], g, 1e-6);
        EXPECT_NEAR(out[0], b, 1e-6);

        auto toYuv = Make(rgbSpace, zel::kPixelFormat_BGRA_4444_32f, yuvSpace, zel::kPixelFormat_VUYA_4444_32f);
        ASSERT_EQ(toYuv->state, kConverterReady);
        // The way back starts from the computed r, g and b and not from the converted pixel, so an
        // error in the first direction can't hide one in the second.
        Frame back = FloatFrame({{float(b), float(g), float(r), 1.0f}});
        ASSERT_EQ(toYuv->ConvertVideoFrame(back, nullptr), 0);
        const Pixel coded = FloatPixels(back)[0];
        EXPECT_NEAR(coded[2], y, 1e-6);
        EXPECT_NEAR(coded[1], cb, 1e-6);
        EXPECT_NEAR(coded[0], cr, 1e-6);
    }
}

// The converter works in the formats it was built for: a frame that calls its pixels something
// else is converted as the source format says (the rows fit either way here).
TEST(ModelToModel, FramesAreReadInTheSourceFormatOfTheConverter) {
    auto converter = Make(Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f, Named("BT.2020 RGB Full"),
                          zel::kPixelFormat_BGRA_4444_32f);
    const std::vector<Pixel> in = {{0.1f, 0.5f, 0.9f, 1.0f}, {0.75f, 0.25f, 0.0f, 1.0f}};
    Frame asDeclared = FloatFrame(in);
    // Identical floats under a YUV label. If the converter followed the frame's label, the
    // channels would be taken for V, U and Y and the results would part.
    Frame otherwiseLabelled = FloatFrame(in, zel::kPixelFormat_VUYA_4444_32f);
    ASSERT_EQ(converter->ConvertVideoFrame(asDeclared, nullptr), 0);
    ASSERT_EQ(converter->ConvertVideoFrame(otherwiseLabelled, nullptr), 0);
    const auto expected = FloatPixels(asDeclared), out = FloatPixels(otherwiseLabelled);
    // Bitwise agreement is expected because the same conversion runs on the same input.
    for (std::size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(out[i][c], expected[i][c]) << i << "/" << c;
}

// Converters built while the kernels are limited to a narrower set (down to the curves' own
// scalar functions) give the widest set's results within a unit or two of a curve's output (which
// the matrix may carry into a small result).
TEST(ModelToModel, EveryKernelSetAgreesWithTheWidest) {
    const std::pair<const char*, const char*> pairs[] = {{"BT.709", "BT.2100 PQ RGB Full"},
                                                         {"BT.2100 PQ RGB Full", "BT.709 RGB Full"},
                                                         {"sRGB", "BT.2020 RGB Full"},
                                                         {"BT.709 RGB Full", "Image P3"}};
    std::vector<Pixel> in;
    // 1021 is prime, so any block size of a vector loop leaves a remainder. Red starts at -0.01 to
    // include signals just below zero.
    for (int i = 0; i < 1021; ++i)
        in.push_back({float(i % 17) / 16.0f, float(i % 31) / 30.0f, float(i % 61) / 60.0f - 0.01f, 1.0f});
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.first) + " -> " + pair.second);
        // Built while no cap is in force, so it uses the widest set the machine has and serves as
        // the reference.
        auto widest = Make(Named(pair.first), zel::kPixelFormat_BGRA_4444_32f, Named(pair.second),
                           zel::kPixelFormat_BGRA_4444_32f);
        std::vector<Pixel> expected(in.size());
        ASSERT_EQ(widest->ConvertBuffers(in.data(), 0, expected.data(), 0, int(in.size()), 1, nullptr), 0);
        for (zel::InstructionSet set : {zel::InstructionSet::kAVX2, zel::InstructionSet::kScalar}) {
            SCOPED_TRACE(set == zel::InstructionSet::kScalar ? "scalar" : "AVX2");
            // The cap acts on what is chosen while a converter is being built, so it has to be set
            // before Make.
            zel::CapInstructionSet(set);
            auto narrower = Make(Named(pair.first), zel::kPixelFormat_BGRA_4444_32f, Named(pair.second),
                                 zel::kPixelFormat_BGRA_4444_32f);
            // Lifted straight after construction: narrower keeps the kernels it was built with,
            // while converters made later, such as the next pair's reference, must not be limited.
            zel::CapInstructionSet(zel::InstructionSet::kAVX512);
            if (set == zel::InstructionSet::kScalar) {
                // With the scalar set there is no fused stage, so this run compares the separate
                // steps with the widest set's result.
                EXPECT_FALSE(narrower->UsesFusedGenericStage());
            }
            std::vector<Pixel> out(in.size());
            ASSERT_EQ(narrower->ConvertBuffers(in.data(), 0, out.data(), 0, int(in.size()), 1, nullptr), 0);
            for (std::size_t i = 0; i < in.size(); ++i)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(out[i][c], expected[i][c], 2e-6f * std::max(1.0f, std::fabs(expected[i][c])))
                        << i << "/" << c;
        }
    }
}

}  // namespace
}  // namespace CSC
