// SPDX-License-Identifier: BSD-3-Clause
// The colour-engine converters: ICC-to-ICC against LittleCMS's own transform of the same pixels,
// ICC-to-model and model-to-ICC against the standards and against each other, engine orders,
// frame handling and every failure code.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "converters/ICCToICCColorSpaceConverter.h"
#include "converters/ICCToModelColorSpaceConverter.h"
#include "converters/ModelToICCColorSpaceConverter.h"
#include "framelibrary.h"
#include "krow.h"
#include "qex.h"

namespace CSC {
namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Pixel = std::array<float, 4>;  // B, G, R, A

// The codes do not fit a signed int as literals, so they are written unsigned and cast, which
// makes them negative. The tests expect the first from converters that are not ready and from
// unusable frames, the second from ConvertBuffers on bad arguments, the third from ConvertBuffers
// on the two kinds with a model side.
constexpr int kFailure = static_cast<int>(0x80000000u);
constexpr int kBadArgument = static_cast<int>(0xA00F000Eu);
constexpr int kNotAvailable = static_cast<int>(0xA00F000Cu);

// ---------------------------------------------------------------------------------------------
// Reference profiles built with LittleCMS directly: its own sRGB, and Display P3 from the
// SMPTE EG 432-1 primaries with the D65 white and the IEC 61966-2-1 curve.
std::vector<std::uint8_t> Serialise(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With a null buffer the call reports the size needed; the second call then fills a buffer of
    // that size. The profile stays open and still belongs to the caller.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}
cmsHPROFILE ReferenceSRGB() { return cmsCreate_sRGBProfile(); }
cmsHPROFILE ReferenceP3() {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    // Parametric type 4 with g, a, b, c, d in this order: (a * x + b)^g from d upwards and c * x
    // below it. At x = 0.04045 the straight part gives 0.04045 / 12.92, about 0.00313.
    const double params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    // One curve serves R, G and B. The profile keeps its own copies, so the curve is freed once,
    // not three times, after the profile is made.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &p3, curves);
    cmsFreeToneCurve(curve);
    return p;
}
// Takes over the profile handle and closes it, so a caller passes a newly made profile and must
// not use it afterwards.
zel::ColorSpace ICCFrom(cmsHPROFILE profile, const char* name) {
    const std::vector<std::uint8_t> bytes = Serialise(profile);
    cmsCloseProfile(profile);
    return zel::ColorSpace::ICC(bytes.data(), bytes.size(), name);
}
zel::ColorSpace Builtin(const KROW::ProfileHandle& profile) { return *KROW::KROProfileToColorSpace(profile); }

// LittleCMS's own transform of R, G, B triples, on the same profile bytes the converter gets.
std::vector<std::array<double, 3>> LittleCMSTransform(const zel::ColorSpace& from, const zel::ColorSpace& to,
                                                      const std::vector<std::array<double, 3>>& rgb) {
    // Both colour spaces must carry ICC bytes; a model colour space has no profile to open here.
    cmsHPROFILE s = cmsOpenProfileFromMem(from.iccProfile->data(), cmsUInt32Number(from.iccProfile->size()));
    cmsHPROFILE d = cmsOpenProfileFromMem(to.iccProfile->data(), cmsUInt32Number(to.iccProfile->size()));
    // Doubles in R, G, B order match the memory of the arrays, so the vectors can be passed as
    // they are. The no-optimise flag keeps LittleCMS from replacing the exact pipeline with a
    // precalculated approximation, which would make the reference less precise than the tolerances
    // used below.
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_DBL, d, TYPE_RGB_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    std::vector<std::array<double, 3>> out(rgb.size());
    cmsDoTransform(t, rgb.data(), out.data(), cmsUInt32Number(rgb.size()));
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(d);
    return out;
}

// Triples in R, G, B order, unlike Pixel. The order of the entries matters too: the buffer test
// picks entry 5, {0.9, 0.4, 0.2}, by its index.
const std::vector<std::array<double, 3>> kSamples = {{1, 0, 0},       {0, 1, 0},       {0, 0, 1},       {1, 1, 1},
                                                     {0.5, 0.5, 0.5}, {0.9, 0.4, 0.2}, {0.1, 0.7, 0.3}, {0, 0, 0}};

// ---------------------------------------------------------------------------------------------
unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }

// One row is the default height, which lets the float helpers below copy pixels without regard to
// row padding. The creation is checked with EXPECT because ASSERT cannot be used in a function
// that returns a value.
Frame MakeFrame(zel::PixelFormat format, int width, int height = 1) {
    Frame frame;
    EXPECT_EQ(0, VF::CreateVideoFrame(frame, format, width, height, zel::PixelAspectRatio(), zel::ColorSpace(), false,
                                      false));
    return frame;
}
// The pixels are copied byte for byte, so the format must take 16 bytes a pixel, and the caller
// supplies the channels in that format's own order.
Frame FloatFrame(const std::vector<Pixel>& pixels, zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f) {
    Frame frame = MakeFrame(format, int(pixels.size()));
    std::memcpy(Base(frame), pixels.data(), pixels.size() * sizeof(Pixel));
    return frame;
}
// Reads the first row, and takes it for 32-bit float B G R A. A test whose result has another
// format must read it in some other way.
std::vector<Pixel> FloatPixels(const Frame& frame) {
    std::vector<Pixel> pixels(frame->GetBounds().width);
    std::memcpy(pixels.data(), Base(frame), pixels.size() * sizeof(Pixel));
    return pixels;
}
std::vector<Pixel> SamplePixels(float alpha = 0.5f) {
    std::vector<Pixel> pixels;
    // Turns R, G, B into B, G, R and appends alpha: {0.9, 0.4, 0.2} becomes {0.2, 0.4, 0.9, 0.5}.
    // The default alpha of 0.5 shows up if a converter resets alpha or treats it as a colour
    // channel.
    for (const auto& s : kSamples) pixels.push_back({float(s[2]), float(s[1]), float(s[0]), alpha});
    return pixels;
}

// Sets the host's application type for one scope and puts the earlier one back on exit, also when
// an ASSERT leaves the test early. Without that, a type of 1 would leak into later tests and
// change the engine formats they get. Create it before the converter or rule that should see the
// type.
class ScopedApplicationType {
public:
    explicit ScopedApplicationType(int type) : old_(QEX::GetApplicationType()) { QEX::SetApplicationType(type); }
    ~ScopedApplicationType() { QEX::SetApplicationType(old_); }

private:
    int old_;
};

zel::ColorSpace Named(const char* name) { return zel::ZELColorSpaceFromSDKPredefinedColorSpace(name); }

// SMPTE ST 2084 inverse EOTF of an absolute luminance.
double Pq(double luminance) {
    const double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
    // The constants satisfy c1 + c2 = 1 + c3 = 19.6875, so a luminance of 10000 gives y = 1 and a
    // signal of exactly 1. At luminance 0 the result is c1^m2, below 1e-6 but not quite zero.
    const double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
    const double y = std::pow(luminance / 10000.0, m1);
    return std::pow((c1 + c2 * y) / (1.0 + c3 * y), m2);
}

// ---------------------------------------------------------------------------------------------
// ICC to ICC

class ICCToICCTest : public testing::Test {
protected:
    // The colour spaces are fixed and the caller chooses the pixel formats alone, so expected_
    // holds for whatever converter comes from here, whichever path it takes.
    std::shared_ptr<ICCToICCColorSpaceConverter> Make(zel::PixelFormat source, zel::PixelFormat destination) {
        return std::make_shared<ICCToICCColorSpaceConverter>(
            ConversionRequest{srgb_, source, p3_, destination, false, {}});
    }
    zel::ColorSpace srgb_ = ICCFrom(ReferenceSRGB(), "sRGB reference");
    zel::ColorSpace p3_ = ICCFrom(ReferenceP3(), "P3 reference");
    // Must stay below srgb_ and p3_: members are initialised in the order of their declaration,
    // and this one reads the profile bytes of both.
    std::vector<std::array<double, 3>> expected_ = LittleCMSTransform(srgb_, p3_, kSamples);
};

TEST_F(ICCToICCTest, FloatFrameMatchesLittleCMSInPlace) {
    auto converter = Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f);
    ASSERT_EQ(kConverterReady, converter->state);
    Frame frame = FloatFrame(SamplePixels());
    // Keeps a second reference to the frame. ConvertVideoFrame may replace the one it is given,
    // and comparing the two afterwards tells an in-place conversion from a new frame.
    const Frame original = frame;
    ASSERT_EQ(0, converter->ConvertVideoFrame(frame, nullptr));
    EXPECT_TRUE(frame.SameObject(original));
    const std::vector<Pixel> out = FloatPixels(frame);
    for (std::size_t i = 0; i < kSamples.size(); ++i) {
        SCOPED_TRACE(i);
        // The expected triple is R, G, B and the pixel B, G, R, A, so index 0 is compared with 2,
        // and 2 with 0. The small tolerance covers float samples against a reference computed in
        // doubles.
        EXPECT_NEAR(expected_[i][0], out[i][2], 2e-5);
        EXPECT_NEAR(expected_[i][1], out[i][1], 2e-5);
        EXPECT_NEAR(expected_[i][2], out[i][0], 2e-5);
        // Alpha must come through bit for bit, so it is compared without tolerance.
        EXPECT_EQ(0.5f, out[i][3]);
    }
}

// The 8-bit paths: in place for BGRA under an ordinary host, through A R G B frames for hosts of
// type 1, and through float for a 15u source; each result against LittleCMS within one code.
TEST_F(ICCToICCTest, EngineFormatRulesPickThePathAndTheResultStaysRight) {
    // One path through the converter. inPlace says whether the caller's frame should still be the
    // same object afterwards.
    struct Case {
        const char* what;
        int applicationType;
        zel::PixelFormat source, destination;
        bool inPlace;
    };
    const Case cases[] = {
        {"8-bit BGRA in place", 0, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_8u, true},
        {"8-bit BGRA through ARGB for host 1", 1, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_8u,
         false},
        {"8-bit ARGB in place", 0, zel::kPixelFormat_ARGB_4444_8u, zel::kPixelFormat_ARGB_4444_8u, true},
        {"15u BGRA through float", 0, zel::kPixelFormat_BGRA_4444_15u, zel::kPixelFormat_BGRA_4444_8u, false},
        {"15u ARGB in place", 0, zel::kPixelFormat_ARGB_4444_15u, zel::kPixelFormat_ARGB_4444_15u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the converter is made, so that construction and conversion both run under
        // this type; it is restored at the end of each round.
        ScopedApplicationType host(c.applicationType);
        auto converter = Make(c.source, c.destination);
        ASSERT_EQ(kConverterReady, converter->state);
        // Fill the source through the renderer from float samples, read the result back likewise.
        Frame frame = MakeFrame(c.source, int(kSamples.size()));
        // Alpha is 1 here since integer formats hold it exactly; 0.5 would fall between the 8-bit
        // codes 127 and 128.
        const std::vector<Pixel> samples = SamplePixels(1.0f);
        // The samples are one row of 8 pixels of 16 bytes, so their row bytes are 128; the frame
        // supplies its own row bytes and format.
        ASSERT_EQ(0,
                  IR_Convert(samples.data(), int(samples.size() * 16), kIRFormat_BGRA_32f, Base(frame), RowBytes(frame),
                             IR_ZELPixelFormatToIRPixelFormat(c.source), int(samples.size()), 1, 4));
        const Frame original = frame;
        ASSERT_EQ(0, converter->ConvertVideoFrame(frame, nullptr));
        EXPECT_EQ(c.inPlace, frame.SameObject(original));
        // Checked apart from the in-place flag: when the frame was replaced, the new one must have
        // the requested format, which the reading below relies on.
        EXPECT_EQ(c.destination, frame->GetPixelType());
        std::vector<Pixel> out(samples.size());
        ASSERT_EQ(0, IR_Convert(Base(frame), RowBytes(frame), IR_ZELPixelFormatToIRPixelFormat(c.destination),
                                out.data(), int(out.size() * 16), kIRFormat_BGRA_32f, int(out.size()), 1, 4));
        // The destination sets the precision. An 8-bit result may be off by one code, 1/255 or
        // about 0.0039, with a little room for float rounding; the 15u result has to stay within
        // 0.002.
        const double tolerance = zel::pixelprops::Depth(c.destination.properties) == 0 ? 1.01 / 255 : 2e-3;
        for (std::size_t i = 0; i < kSamples.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(expected_[i][0], out[i][2], tolerance);
            EXPECT_NEAR(expected_[i][1], out[i][1], tolerance);
            EXPECT_NEAR(expected_[i][2], out[i][0], tolerance);
            EXPECT_NEAR(1.0f, out[i][3], 1e-3);
        }
    }
}

// Checks the three static rules on their own, without a conversion, so a wrong table entry shows
// up here directly and not as a wrong colour somewhere else.
TEST_F(ICCToICCTest, RulesAsTabulated) {
    struct Case {
        int applicationType;
        zel::PixelFormat format;
        zel::PixelFormat engine;
        KRO_PackingCode packing;
        int kind;
    };
    const Case cases[] = {
        {0, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_8u, KROW::kPacking_bgra, 1},
        {1, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_ARGB_4444_8u, KROW::kPacking_prgb, 1},
        {0, zel::kPixelFormat_BGRA_4444_15u, zel::kPixelFormat_BGRA_4444_32f, KROW::kPacking_BGRA, 4},
        {0, zel::kPixelFormat_ARGB_4444_15u, zel::kPixelFormat_ARGB_4444_15u, KROW::kPacking_XRGB, 2},
        {0, zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_BGRA_4444_32f, KROW::kPacking_BGRA, 4},
        {0, zel::kPixelFormat_ARGB_4444_32f, zel::kPixelFormat_ARGB_4444_32f, KROW::kPacking_fRGB, 4},
        {1, zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_ARGB_4444_32f, KROW::kPacking_fRGB, 4},
    };
    for (const Case& c : cases) {
        ScopedApplicationType host(c.applicationType);
        // The rules are chained: packing and component kind follow from the engine format, not
        // from the frame's. A 15u B G R A frame gets float B G R A as its engine format, and so
        // the packing for that and kind 4.
        const zel::PixelFormat engine = ICCToICCColorSpaceConverter::EngineFormatFor(c.format);
        EXPECT_EQ(c.engine, engine);
        EXPECT_EQ(c.packing, ICCToICCColorSpaceConverter::PackingCodeFor(engine));
        // In the table the kind is 1 for 8u, 2 for 15u and 4 for 32f, which equals the bytes that
        // one component takes.
        EXPECT_EQ(c.kind, ICCToICCColorSpaceConverter::ComponentKindFor(engine));
    }
}

TEST_F(ICCToICCTest, LinearFlagUsesTheLinearProfile) {
    zel::ColorSpace linear = srgb_;
    // The profile bytes stay those of sRGB; the flag alone makes the source linear. Source and
    // destination then differ by nothing but the sRGB curve.
    linear.isLinear = 1;
    auto converter = std::make_shared<ICCToICCColorSpaceConverter>(
        ConversionRequest{linear, zel::kPixelFormat_BGRA_4444_32f, srgb_, zel::kPixelFormat_BGRA_4444_32f, false, {}});
    ASSERT_EQ(kConverterReady, converter->state);
    // IEC 61966-2-1: linear 0.2140 encodes as 0.5, linear 0.0 as 0.
    Frame frame = FloatFrame({{0.2140f, 0.0f, 1.0f, 1.0f}});
    ASSERT_EQ(0, converter->ConvertVideoFrame(frame, nullptr));
    const Pixel out = FloatPixels(frame)[0];
    // Blue went in as 0.2140, and 1.055 * 0.2140^(1/2.4) - 0.055 is about 0.5. If the flag were
    // ignored, both sides would be the same space and 0.2140 would come back unchanged.
    EXPECT_NEAR(0.5, out[0], 1e-3);
    EXPECT_NEAR(0.0, out[1], 1e-4);
    EXPECT_NEAR(1.0, out[2], 1e-4);
}

TEST_F(ICCToICCTest, NotReadyConvertersAndBadFramesFail) {
    const char junk[] = "no profile in here";
    const zel::ColorSpace broken = zel::ColorSpace::ICC(junk, sizeof junk, "junk");
    // Two reasons for not being ready: a Y'CbCr source format with good profiles, and bytes that
    // are no profile with good formats.
    const std::shared_ptr<ICCToICCColorSpaceConverter> notReady[] = {
        Make(zel::kPixelFormat_VUYA_4444_32f, zel::kPixelFormat_BGRA_4444_32f),
        std::make_shared<ICCToICCColorSpaceConverter>(ConversionRequest{
            broken, zel::kPixelFormat_BGRA_4444_32f, p3_, zel::kPixelFormat_BGRA_4444_32f, false, {}}),
    };
    for (const auto& converter : notReady) {
        // Construction reports the problem through the state and not by throwing, so a caller has
        // to look at the state or at the result of the first conversion.
        EXPECT_EQ(kConverterNotReady, converter->state);
        EXPECT_FALSE(converter->Transform());
        Frame frame = FloatFrame(SamplePixels());
        EXPECT_EQ(kFailure, converter->ConvertVideoFrame(frame, nullptr));
        float buffer[4] = {};
        // The buffer, row bytes and size are valid for one float pixel, so kFailure instead of
        // kBadArgument shows that it is the converter's state that is reported.
        EXPECT_EQ(kFailure, converter->ConvertBuffers(buffer, 16, buffer, 16, 1, 1, nullptr));
    }

    // This converter is ready, so the failures that follow come from the frames.
    auto converter = Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f);
    struct FrameCase {
        const char* what;
        VF::FrameTraits traits;
    };
    // Each set of traits departs from the defaults in one point, so a case fails for one reason
    // alone.
    VF::FrameTraits noAccess, no2D, nullBase;
    noAccess.offersMemoryAccess = false;
    no2D.offers2DPixelMemoryAccess = false;
    nullBase.nullBaseAddress = true;
    for (const FrameCase& c : {FrameCase{"no memory access", noAccess}, FrameCase{"no 2-D access", no2D},
                               FrameCase{"null base", nullBase}}) {
        SCOPED_TRACE(c.what);
        Frame frame;
        ASSERT_EQ(0, VF::CreateVideoFrameWithTraits(frame, zel::kPixelFormat_BGRA_4444_32f, 4, 2,
                                                    zel::PixelAspectRatio(), zel::ColorSpace(), c.traits));
        EXPECT_EQ(kFailure, converter->ConvertVideoFrame(frame, nullptr));
    }
    // A frame holding fewer bytes than the converter's source format needs is refused rather than
    // overrun: here 8-bit pixels under a float converter.
    Frame small = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 8, 4);
    const Frame original = small;
    // The frame has 8 * 4 = 32 bytes of pixels a row, 128 in all, while float pixels of the same
    // size need 128 a row and 512 in all.
    EXPECT_EQ(kFailure, converter->ConvertVideoFrame(small, nullptr));
    // A refused frame stays with the caller: the reference must not have been exchanged for a new
    // or empty one.
    EXPECT_TRUE(small.SameObject(original));
}

TEST_F(ICCToICCTest, BuffersAreFloatBGRAWithEqualRowBytes) {
    auto converter = Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f);
    const std::vector<Pixel> samples = SamplePixels();
    const int width = int(samples.size());
    // For host 1 the rules give A R G B as the engine format of a float B G R A frame. The
    // caller's buffers are B G R A under either host, so the same expectations apply to both.
    for (int host : {0, 1}) {
        SCOPED_TRACE(host);
        ScopedApplicationType type(host);
        // 9 lies far outside the results expected here, so a pixel that was not written fails the
        // comparisons below.
        std::vector<Pixel> source = samples, destination(samples.size(), Pixel{9, 9, 9, 9});
        ASSERT_EQ(
            0, converter->ConvertBuffers(source.data(), width * 16, destination.data(), width * 16, width, 1, nullptr));
        // With separate buffers the source is input alone and must keep its samples.
        EXPECT_EQ(samples, source);
        for (int i = 0; i < width; ++i) {
            EXPECT_NEAR(expected_[i][0], destination[i][2], 2e-5);
            EXPECT_NEAR(expected_[i][2], destination[i][0], 2e-5);
            EXPECT_EQ(0.5f, destination[i][3]);
        }
    }
    // In place in one buffer.
    std::vector<Pixel> same = samples;
    ASSERT_EQ(0, converter->ConvertBuffers(same.data(), width * 16, same.data(), width * 16, width, 1, nullptr));
    // Entry 5 has three different channels, and its green, 0.4 before the conversion, stands at
    // index 1 in both orders.
    EXPECT_NEAR(expected_[5][1], same[5][1], 2e-5);

    std::vector<Pixel> source = samples, destination(samples.size(), Pixel{9, 9, 9, 9});
    const std::vector<Pixel> untouched = destination;
    // Rows of 128 bytes against 144: each would hold the pixels, but the two row sizes must be
    // equal.
    EXPECT_EQ(kBadArgument, converter->ConvertBuffers(source.data(), width * 16, destination.data(), width * 16 + 16,
                                                      width, 1, nullptr));
    EXPECT_EQ(kBadArgument,
              converter->ConvertBuffers(nullptr, width * 16, destination.data(), width * 16, width, 1, nullptr));
    // The row sizes agree this time, but 16 bytes hold one pixel and the width is 8.
    EXPECT_EQ(kBadArgument, converter->ConvertBuffers(source.data(), 16, destination.data(), 16, width, 1, nullptr));
    // Checked after all three refusals: arguments are rejected before anything is written to the
    // destination.
    EXPECT_EQ(untouched, destination);
    auto eightBit = Make(zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_8u);
    // For 4 float pixels, 64 bytes a row would be right. The refusal comes from the converter,
    // whose formats are 8-bit, while buffers are float B G R A.
    EXPECT_EQ(kBadArgument, eightBit->ConvertBuffers(source.data(), 64, destination.data(), 64, 4, 1, nullptr));
}

// ---------------------------------------------------------------------------------------------
// ICC to model and model to ICC

zel::ColorManagementSettings Settings(float graphicsWhite = 203.0f) {
    // The luminance, in cd/m², that an ICC white of 1.0 gets on the model side. Passing another
    // value than 203 moves white in a PQ result.
    return zel::ColorManagementSettings(zel::GraphicsWhiteLuminance{graphicsWhite});
}

TEST(ICCToModel, SRGBWhiteLandsOnTheReferenceWhiteOfPQ) {
    const zel::ColorSpace srgb = Builtin(KROW::GetSRGBKroProfile());
    for (float graphicsWhite : {203.0f, 100.0f}) {
        SCOPED_TRACE(graphicsWhite);
        ICCToModelColorSpaceConverter converter(
            ConversionRequest{srgb, zel::kPixelFormat_BGRA_4444_32f, Named("BT.2100 PQ RGB Full"),
                              zel::kPixelFormat_BGRA_4444_32f, false, Settings(graphicsWhite)});
        ASSERT_EQ(kConverterReady, converter.state);
        // A white pixel with an alpha of its own, then a black one; the checks below read them as
        // out[0] and out[1].
        Frame frame = FloatFrame({{1, 1, 1, 0.25f}, {0, 0, 0, 1}});
        ASSERT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
        const std::vector<Pixel> out = FloatPixels(frame);
        // SMPTE ST 2084: 203 cd/m² is PQ 0.5807 (ITU-R BT.2408), 100 cd/m² is 0.5081.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(Pq(graphicsWhite), out[0][c], 5e-4);
        EXPECT_EQ(0.25f, out[0][3]);
        // Zero light in PQ is a tiny positive signal and not exactly 0, so black is checked with a
        // tolerance.
        EXPECT_NEAR(0.0, out[1][1], 1e-3);
    }
}

TEST(ICCToModel, SRGBWhiteToBT709VideoRangeYUV) {
    // ITU-R BT.709 8-bit video range: white is Y' 235 with Cb = Cr = 128; black Y' 16.
    ICCToModelColorSpaceConverter converter(ConversionRequest{Builtin(KROW::GetSRGBKroProfile()),
                                                              zel::kPixelFormat_BGRA_4444_32f, Named("BT.709"),
                                                              zel::kPixelFormat_VUYA_4444_8u_709, false, Settings()});
    ASSERT_EQ(kConverterReady, converter.state);
    Frame frame = FloatFrame({{1, 1, 1, 1}, {0, 0, 0, 1}});
    ASSERT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
    // Has to hold before the bytes are read: the frame went in with 16 bytes a pixel and comes
    // back with 4, and the indices below count on that layout.
    ASSERT_EQ(zel::kPixelFormat_VUYA_4444_8u_709, frame->GetPixelType());
    const unsigned char* vuya = Base(frame);
    EXPECT_NEAR(128, vuya[0], 1);
    EXPECT_NEAR(128, vuya[1], 1);
    // Luma is the third of the four bytes, so the white pixel has it at index 2 and the black one
    // at 4 + 2 = 6.
    EXPECT_NEAR(235, vuya[2], 1);
    EXPECT_NEAR(16, vuya[6], 1);
    EXPECT_EQ(0, converter.ModelTags()->referred);  // unspecified counts as display-referred
}

TEST(ICCAndModel, RoundTripReturnsTheInput) {
    const zel::ColorSpace p3 = Builtin(KROW::GetImageP3KROProfile());
    const zel::ColorSpace bt2020 = Named("BT.2020 RGB Full");
    ICCToModelColorSpaceConverter there(ConversionRequest{p3, zel::kPixelFormat_BGRA_4444_32f, bt2020,
                                                          zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    // The exact reverse of the first request, with the same settings. A different graphics white
    // on the way back would scale the light and the input would not return.
    ModelToICCColorSpaceConverter back(ConversionRequest{bt2020, zel::kPixelFormat_BGRA_4444_32f, p3,
                                                         zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    ASSERT_EQ(kConverterReady, there.state);
    ASSERT_EQ(kConverterReady, back.state);
    const std::vector<Pixel> input = SamplePixels(0.75f);
    Frame frame = FloatFrame(input);
    ASSERT_EQ(0, there.ConvertVideoFrame(frame, nullptr));
    // Works on what the first conversion left in the frame, so the order matters, and the first
    // destination format has to be the second source format.
    ASSERT_EQ(0, back.ConvertVideoFrame(frame, nullptr));
    const std::vector<Pixel> out = FloatPixels(frame);
    for (std::size_t i = 0; i < input.size(); ++i)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(input[i][c], out[i][c], 2e-4) << i << " " << c;
}

TEST(ModelToICC, BT709ToSRGBKeepsPrimariesAndWhite) {
    // Same primaries and white: the primaries, white and black map onto themselves; only the
    // curve between them changes.
    ModelToICCColorSpaceConverter converter(ConversionRequest{Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f,
                                                              Builtin(KROW::GetSRGBKroProfile()),
                                                              zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    ASSERT_EQ(kConverterReady, converter.state);
    // In B, G, R, A order: red, green, blue, white and black. Their samples are 0 or 1, which both
    // curves map to themselves, so the change of curve does not enter the expected values.
    const std::vector<Pixel> input = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};
    Frame frame = FloatFrame(input);
    const Frame original = frame;
    ASSERT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
    EXPECT_TRUE(frame.SameObject(original));
    // Within the s15.16 rounding of the profile's colorants, which the sRGB curve's slope of
    // 12.92 near black magnifies to a few 1e-4.
    const std::vector<Pixel> out = FloatPixels(frame);
    for (std::size_t i = 0; i < input.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(input[i][c], out[i][c], 6e-4) << i << " " << c;
}

TEST(ICCAndModel, HostType1RunsTheEngineOnARGBAndGivesTheSameColours) {
    const zel::ColorSpace srgb = Builtin(KROW::GetSRGBKroProfile());
    const zel::ColorSpace bt2020 = Named("BT.2020 RGB Full");
    const std::vector<Pixel> input = SamplePixels(0.5f);
    // Starts as the input and is converted in the block below, before the host type changes; it
    // then holds the colours that the A R G B path must reproduce.
    Frame reference = FloatFrame(input);
    {
        ICCToModelColorSpaceConverter converter(ConversionRequest{srgb, zel::kPixelFormat_BGRA_4444_32f, bt2020,
                                                                  zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
        ASSERT_EQ(0, converter.ConvertVideoFrame(reference, nullptr));
    }
    // Lasts to the end of the test, so the way back further down runs under host type 1 as well.
    ScopedApplicationType host(1);
    // An A R G B frame is converted in place, comes out B G R A and is handed back in a new frame.
    ICCToModelColorSpaceConverter converter(ConversionRequest{srgb, zel::kPixelFormat_ARGB_4444_32f, bt2020,
                                                              zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    Frame frame = MakeFrame(zel::kPixelFormat_ARGB_4444_32f, int(input.size()));
    // The renderer reorders the B G R A samples into the A R G B frame. Copying them directly
    // would put blue where alpha belongs.
    ASSERT_EQ(0,
              IR_Convert(input.data(), int(input.size() * 16), kIRFormat_BGRA_32f, Base(frame), RowBytes(frame),
                         IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_ARGB_4444_32f), int(input.size()), 1, 4));
    const Frame original = frame;
    ASSERT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
    // The destination format differs from the source's, so the caller's frame cannot be the
    // result; original still refers to the one passed in.
    EXPECT_FALSE(frame.SameObject(original));
    EXPECT_EQ(zel::kPixelFormat_BGRA_4444_32f, frame->GetPixelType());
    const std::vector<Pixel> expected = FloatPixels(reference), out = FloatPixels(frame);
    // The tolerance is tighter than for a round trip, because both paths do the same colour
    // arithmetic and differ in the channel order the engine sees.
    for (std::size_t i = 0; i < input.size(); ++i)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected[i][c], out[i][c], 1e-5) << i << " " << c;

    // And back: model to ICC with the engine on A R G B.
    ModelToICCColorSpaceConverter back(ConversionRequest{bt2020, zel::kPixelFormat_BGRA_4444_32f, srgb,
                                                         zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    // The frame now holds the BT.2020 result in B G R A, which is just what this converter takes
    // as its source.
    ASSERT_EQ(0, back.ConvertVideoFrame(frame, nullptr));
    const std::vector<Pixel> roundTrip = FloatPixels(frame);
    for (std::size_t i = 0; i < input.size(); ++i)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(input[i][c], roundTrip[i][c], 2e-4) << i << " " << c;
}

// A linear model side has no curve whose domain would keep huge samples from the XYZ matrix: both
// engine orders take them within the light limit first, so they agree and nothing overflows.
TEST(ICCAndModel, HugeLinearSamplesStayFiniteInBothEngineOrders) {
    const zel::ColorSpace srgb = Builtin(KROW::GetSRGBKroProfile());
    zel::ColorSpace linear = Named("BT.2020 RGB Full");
    // Removes the transfer curve from the model side, so the samples count as light and reach the
    // matrix without a curve to bound them.
    linear.isLinear = 1;
    const float huge = std::numeric_limits<float>::max();
    // The largest float in all channels tests sums that leave the range of float. The mixed signs
    // test differences, where infinity minus infinity would give NaN. The last pixel has an
    // ordinary 0.5 beside extreme values.
    const std::vector<Pixel> input = {{huge, huge, huge, 1}, {huge, 0, -huge, 1}, {1e30f, -1e30f, 0.5f, 1}};
    // Runs one direction under one host type and returns the pixels. Each call makes its own frame
    // and converter, and the host type is back to its old value on return, so the runs share
    // nothing.
    auto convert = [&](int host, bool toModel) {
        ScopedApplicationType type(host);
        // The same two spaces in either order: the linear one is the destination on the way to the
        // model and the source on the way back.
        const ConversionRequest request{toModel ? srgb : linear,
                                        zel::kPixelFormat_BGRA_4444_32f,
                                        toModel ? linear : srgb,
                                        zel::kPixelFormat_BGRA_4444_32f,
                                        false,
                                        Settings()};
        Frame frame = FloatFrame(input);
        const int result = toModel ? ICCToModelColorSpaceConverter(request).ConvertVideoFrame(frame, nullptr)
                                   : ModelToICCColorSpaceConverter(request).ConvertVideoFrame(frame, nullptr);
        EXPECT_EQ(0, result);
        return FloatPixels(frame);
    };
    for (bool toModel : {false, true}) {
        SCOPED_TRACE(toModel ? "ICC to linear model" : "linear model to ICC");
        const std::vector<Pixel> bgra = convert(0, toModel), argb = convert(1, toModel);
        for (std::size_t i = 0; i < input.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_TRUE(std::isfinite(argb[i][c])) << i << " " << c << " " << argb[i][c];
                // Relative for large values and absolute for small ones: a result of 1000 may
                // differ by 0.01, a result below 1 by 1e-5. A fixed tolerance would be finer than
                // float's own steps at large values.
                EXPECT_NEAR(bgra[i][c], argb[i][c], 1e-5 * std::max(1.0f, std::fabs(bgra[i][c]))) << i << " " << c;
            }
        }
    }
}

TEST(ICCAndModel, FailureCodes) {
    const zel::ColorSpace srgb = Builtin(KROW::GetSRGBKroProfile());
    const char junk[] = "no profile in here";
    const zel::ColorSpace broken = zel::ColorSpace::ICC(junk, sizeof junk, "junk");
    // Model-to-ICC is never ready for a YUV destination; a broken profile or unknown primaries
    // leave either kind not ready.
    ModelToICCColorSpaceConverter yuvDestination(ConversionRequest{
        Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, srgb, zel::kPixelFormat_VUYA_4444_32f, false, Settings()});
    ModelToICCColorSpaceConverter brokenDestination(ConversionRequest{
        Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, broken, zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    ICCToModelColorSpaceConverter brokenSource(ConversionRequest{
        broken, zel::kPixelFormat_BGRA_4444_32f, Named("BT.709"), zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    ICCToModelColorSpaceConverter unknownPrimaries(
        ConversionRequest{srgb, zel::kPixelFormat_BGRA_4444_32f, zel::ColorSpace::Model("no such colour space"),
                          zel::kPixelFormat_BGRA_4444_32f, false, Settings()});
    // The four are of two classes, so the list holds pointers to the interface they share. Each
    // gets a good float frame, so the failure comes from the converter.
    for (IColorSpaceConverter* c : std::initializer_list<IColorSpaceConverter*>{&yuvDestination, &brokenDestination,
                                                                                &brokenSource, &unknownPrimaries}) {
        Frame frame = FloatFrame(SamplePixels());
        EXPECT_EQ(kFailure, c->ConvertVideoFrame(frame, nullptr));
    }
    // Without a readable profile there is no engine transform, as with the ICC-to-ICC converter
    // above.
    EXPECT_FALSE(brokenSource.Transform());

    // This converter and the next can convert frames, so what the loop below gets from them is not
    // due to their state.
    ICCToModelColorSpaceConverter ready(ConversionRequest{srgb, zel::kPixelFormat_BGRA_4444_32f,
                                                          Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f,
                                                          false, Settings()});
    ModelToICCColorSpaceConverter readyBack(ConversionRequest{Named("BT.709 RGB Full"), zel::kPixelFormat_BGRA_4444_32f,
                                                              srgb, zel::kPixelFormat_BGRA_4444_32f, false,
                                                              Settings()});
    float buffer[8] = {};
    for (IColorSpaceConverter* c : std::initializer_list<IColorSpaceConverter*>{&ready, &readyBack, &yuvDestination}) {
        // The arguments are valid: one pixel in each half of the eight floats. These two kinds do
        // not convert buffers, and they say so whether ready or not; a not-ready ICC-to-ICC
        // converter returns kFailure here instead.
        EXPECT_EQ(kNotAvailable, c->ConvertBuffers(buffer, 16, buffer + 4, 16, 1, 1, nullptr));
        VF::FrameTraits nullBase;
        nullBase.nullBaseAddress = true;
        Frame frame;
        ASSERT_EQ(0, VF::CreateVideoFrameWithTraits(frame, zel::kPixelFormat_BGRA_4444_32f, 2, 2,
                                                    zel::PixelAspectRatio(), zel::ColorSpace(), nullBase));
        // For the two ready converters the missing base address is the cause. The one with the
        // Y'CbCr destination fails for its state as well, with the same code.
        EXPECT_EQ(kFailure, c->ConvertVideoFrame(frame, nullptr));
    }
}

}  // namespace
}  // namespace CSC
