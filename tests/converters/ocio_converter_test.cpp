// OCIOToOCIOColorSpaceConverter through the library's own provider (the wrapper module the
// library loads beside itself): ACEScg to ACES2065-1 against the published matrix, the A R G B
// pre- and post-conversion of buffers, readiness and every failure code.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "converters/OCIOToOCIOColorSpaceConverter.h"
#include "framelibrary.h"
#include "renderer.h"
#include "support/scoped_ocio_variable.h"

namespace CSC {
namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Pixel = std::array<float, 4>;

constexpr int kBadArgument = static_cast<int>(0xA00F000Eu);
constexpr int kNotAvailable = static_cast<int>(0xA00F000Cu);
constexpr int kProviderFailed = static_cast<int>(0xA00F0001u);

// AMPAS S-2014-004 (ACEScg), AP1 to AP0.
constexpr double kAP1ToAP0[3][3] = {{0.6954522414, 0.1406786965, 0.1638690622},
                                    {0.0447945634, 0.8596711185, 0.0955343182},
                                    {-0.0055258826, 0.0040252103, 1.0015006723}};

// R, G, B of the known colour and its AP0 image.
constexpr double kRGB[3] = {0.2, 0.5, 0.8};
std::array<double, 3> ExpectedAP0() {
    std::array<double, 3> e{};
    for (int i = 0; i < 3; ++i) e[i] = kAP1ToAP0[i][0] * kRGB[0] + kAP1ToAP0[i][1] * kRGB[1] + kAP1ToAP0[i][2] * kRGB[2];
    return e;
}

const zel::ColorSpace kACEScg = zel::ColorSpace::OCIO("", "ACEScg");
const zel::ColorSpace kACES = zel::ColorSpace::OCIO("", "ACES2065-1");

OCIOToOCIOColorSpaceConverter Make(zel::PixelFormat source, zel::PixelFormat destination,
                                   const zel::ColorSpace& to = kACES) {
    return OCIOToOCIOColorSpaceConverter(
        ConversionRequest{kACEScg, source, to, destination, false, zel::ColorManagementSettings()});
}

unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}

TEST(OCIOToOCIO, FrameInPlaceFollowsThePublishedMatrix) {
    OCIOToOCIOColorSpaceConverter converter = Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f);
    ASSERT_EQ(kConverterReady, converter.state);
    // The frame's own format serves both sides, whatever the converter was made for.
    for (zel::PixelFormat format : {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_ARGB_4444_32f}) {
        Frame frame;
        ASSERT_EQ(0, VF::CreateVideoFrame(frame, format, 2, 2, zel::PixelAspectRatio(), kACEScg, false, false));
        const bool argb = format == zel::kPixelFormat_ARGB_4444_32f;
        const Pixel px = argb ? Pixel{0.5f, 0.2f, 0.5f, 0.8f} : Pixel{0.8f, 0.5f, 0.2f, 0.5f};
        const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) std::memcpy(Base(frame) + y * rowBytes + x * 16, &px, 16);
        const Frame original = frame;
        ASSERT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
        EXPECT_TRUE(frame.SameObject(original));
        Pixel out;
        std::memcpy(&out, Base(frame) + rowBytes + 16, 16);
        const std::array<double, 3> e = ExpectedAP0();
        if (argb) {
            EXPECT_EQ(0.5f, out[0]);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], out[1 + i], 1e-5);
        } else {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], out[2 - i], 1e-5);
            EXPECT_EQ(0.5f, out[3]);
        }
    }
}

TEST(OCIOToOCIO, BuffersHandARGBToTheProviderInBGRAForm) {
    struct Case {
        zel::PixelFormat source, destination;
    };
    const Case cases[] = {
        {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f},
        {zel::kPixelFormat_ARGB_4444_32f, zel::kPixelFormat_BGRA_4444_32f},
        {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_ARGB_4444_32f},
        {zel::kPixelFormat_ARGB_4444_32f, zel::kPixelFormat_ARGB_4444_32f},
    };
    const std::array<double, 3> e = ExpectedAP0();
    for (const Case& c : cases) {
        const bool argbIn = c.source == zel::kPixelFormat_ARGB_4444_32f;
        const bool argbOut = c.destination == zel::kPixelFormat_ARGB_4444_32f;
        SCOPED_TRACE(std::string(argbIn ? "ARGB" : "BGRA") + " -> " + (argbOut ? "ARGB" : "BGRA"));
        OCIOToOCIOColorSpaceConverter converter = Make(c.source, c.destination);
        const Pixel in = argbIn ? Pixel{0.5f, 0.2f, 0.5f, 0.8f} : Pixel{0.8f, 0.5f, 0.2f, 0.5f};
        std::vector<Pixel> source(6, in), destination(6, Pixel{});
        ASSERT_EQ(0, converter.ConvertBuffers(source.data(), 48, destination.data(), 48, 3, 2, nullptr));
        EXPECT_EQ(in, source[5]);
        const Pixel& out = destination[4];
        const float r = argbOut ? out[1] : out[2], g = argbOut ? out[2] : out[1], b = argbOut ? out[3] : out[0];
        EXPECT_NEAR(e[0], r, 1e-5);
        EXPECT_NEAR(e[1], g, 1e-5);
        EXPECT_NEAR(e[2], b, 1e-5);
        EXPECT_NEAR(0.5f, argbOut ? out[0] : out[3], 1e-6);
    }
}

TEST(OCIOToOCIO, BuiltWithoutProviderStaysNotReady) {
    std::unique_ptr<OCIOToOCIOColorSpaceConverter> converter;
    {
        ScopedOCIOVariable missing("/nonexistent/config.ocio");
        converter = std::make_unique<OCIOToOCIOColorSpaceConverter>(Make(zel::kPixelFormat_BGRA_4444_32f,
                                                                         zel::kPixelFormat_BGRA_4444_32f));
        EXPECT_EQ(kConverterNotReady, converter->state);
    }
    OCIOToOCIOColorSpaceConverter ready = Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f);
    ASSERT_EQ(kConverterReady, ready.state);
    Frame frame;
    ASSERT_EQ(0, VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, 2, 2, zel::PixelAspectRatio(), kACEScg,
                                      false, false));
    Pixel px{};
    // The provider is available again, and still the old converter answers "not available".
    EXPECT_EQ(kNotAvailable, converter->ConvertVideoFrame(frame, nullptr));
    EXPECT_EQ(kNotAvailable, converter->ConvertBuffers(&px, 16, &px, 16, 1, 1, nullptr));
    // A ready converter whose provider went away between construction and conversion.
    {
        ScopedOCIOVariable missing("/nonexistent/config.ocio");
        EXPECT_EQ(kProviderFailed, ready.ConvertVideoFrame(frame, nullptr));
        EXPECT_EQ(kProviderFailed, ready.ConvertBuffers(&px, 16, &px, 16, 1, 1, nullptr));
    }
}

TEST(OCIOToOCIO, FailureCodes) {
    OCIOToOCIOColorSpaceConverter converter = Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f);
    std::vector<Pixel> buffer(4);
    EXPECT_EQ(kBadArgument, converter.ConvertBuffers(nullptr, 16, buffer.data(), 16, 1, 1, nullptr));
    EXPECT_EQ(kBadArgument, converter.ConvertBuffers(buffer.data(), 16, nullptr, 16, 1, 1, nullptr));
    OCIOToOCIOColorSpaceConverter packed = Make(zel::kPixelFormat_UYVY_422_8u, zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_EQ(kBadArgument, packed.ConvertBuffers(buffer.data(), 16, buffer.data(), 16, 1, 1, nullptr));

    // The provider's own failure: a colour space its configuration does not have.
    OCIOToOCIOColorSpaceConverter unknown =
        Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f, zel::ColorSpace::OCIO("", "No Such"));
    ASSERT_EQ(kConverterReady, unknown.state);
    EXPECT_EQ(kProviderFailed, unknown.ConvertBuffers(buffer.data(), 16, buffer.data(), 16, 1, 1, nullptr));
    Frame frame;
    ASSERT_EQ(0, VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, 2, 2, zel::PixelAspectRatio(), kACEScg,
                                      false, false));
    const int frameResult = unknown.ConvertVideoFrame(frame, nullptr);
    EXPECT_LT(frameResult, 0);  // the provider's code, passed through
    EXPECT_NE(kProviderFailed, frameResult);

    VF::FrameTraits noAccess, nullBase;
    noAccess.offersMemoryAccess = false;
    nullBase.nullBaseAddress = true;
    for (const VF::FrameTraits& traits : {noAccess, nullBase}) {
        Frame odd;
        ASSERT_EQ(0, VF::CreateVideoFrameWithTraits(odd, zel::kPixelFormat_BGRA_4444_32f, 2, 2, zel::PixelAspectRatio(),
                                                    kACEScg, traits));
        EXPECT_EQ(kBadArgument, converter.ConvertVideoFrame(odd, nullptr));
    }
}

}  // namespace
}  // namespace CSC
