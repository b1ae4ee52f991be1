// SPDX-License-Identifier: BSD-3-Clause
// OCIOToOCIOColorSpaceConverter through the library's own provider (the wrapper module the
// library loads beside itself): ACEScg to ACES2065-1 against the published matrix, the A R G B
// pre- and post-conversion of buffers, readiness and every failure code.
#include <gtest/gtest.h>

#include <algorithm>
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

// The literals are larger than INT_MAX, so the casts turn them into the negative ints that the
// converter returns. Keeping them as int lets the assertions compare like with like.
constexpr int kBadArgument = static_cast<int>(0xA00F000Eu);
constexpr int kNotAvailable = static_cast<int>(0xA00F000Cu);
constexpr int kProviderFailed = static_cast<int>(0xA00F0001u);

// AMPAS S-2014-004 (ACEScg), AP1 to AP0.
constexpr double kAP1ToAP0[3][3] = {{0.6954522414, 0.1406786965, 0.1638690622},
                                    {0.0447945634, 0.8596711185, 0.0955343182},
                                    {-0.0055258826, 0.0040252103, 1.0015006723}};

// R, G, B of the known colour and its AP0 image.
constexpr double kRGB[3] = {0.2, 0.5, 0.8};
// Multiplies each matrix row by the R, G, B column in double precision, so the reference is finer
// than the float results it judges. For R: 0.6954522 * 0.2 + 0.1406787 * 0.5 + 0.1638691 * 0.8 =
// 0.340525; G and B come to 0.515222 and 0.802108.
std::array<double, 3> ExpectedAP0() {
    std::array<double, 3> e{};
    for (int i = 0; i < 3; ++i)
        e[i] = kAP1ToAP0[i][0] * kRGB[0] + kAP1ToAP0[i][1] * kRGB[1] + kAP1ToAP0[i][2] * kRGB[2];
    return e;
}

const zel::ColorSpace kACEScg = zel::ColorSpace::OCIO("", "ACEScg");
const zel::ColorSpace kACES = zel::ColorSpace::OCIO("", "ACES2065-1");

// The source space is fixed to kACEScg, so a test varies just the two pixel formats and, for the
// failure case, the target space.
OCIOToOCIOColorSpaceConverter Make(zel::PixelFormat source, zel::PixelFormat destination,
                                   const zel::ColorSpace& to = kACES) {
    return OCIOToOCIOColorSpaceConverter(
        ConversionRequest{kACEScg, source, to, destination, false, zel::ColorManagementSettings()});
}

// The pointer is raw and holds no reference, so the frame must outlive its use. The interface
// query is not checked, which means this suits frames made with ordinary memory access and not the
// trait frames in FailureCodes.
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
        // Both layouts hold the same colour, R 0.2, G 0.5, B 0.8 with alpha 0.5. ARGB puts alpha
        // first, while BGRA reverses the colour channels and puts alpha last.
        const Pixel px = argb ? Pixel{0.5f, 0.2f, 0.5f, 0.8f} : Pixel{0.8f, 0.5f, 0.2f, 0.5f};
        // Rows are stepped by the frame's own row size, because it need not equal the 32 bytes
        // that two 16-byte pixels take.
        const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) std::memcpy(Base(frame) + y * rowBytes + x * 16, &px, 16);
        // A second reference taken before the call keeps the first object alive, so the identity
        // check afterwards compares against a frame that still exists.
        const Frame original = frame;
        ASSERT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
        EXPECT_TRUE(frame.SameObject(original));
        Pixel out;
        // Reads the pixel at x = 1, y = 1, the last one written, so a conversion that stopped
        // after the first row or column would fail here.
        std::memcpy(&out, Base(frame) + rowBytes + 16, 16);
        const std::array<double, 3> e = ExpectedAP0();
        if (argb) {
            // Alpha is compared exactly: the colour transform must leave it untouched, and 0.5 has
            // an exact float form.
            EXPECT_EQ(0.5f, out[0]);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], out[1 + i], 1e-5);
        } else {
            // BGRA stores R at index 2 and B at index 0, hence the reversed index against the R,
            // G, B order of the expected values.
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
        // A buffer carries no format of its own, so each pair of formats needs its own converter,
        // unlike the frame test, where one converter serves both layouts.
        OCIOToOCIOColorSpaceConverter converter = Make(c.source, c.destination);
        const Pixel in = argbIn ? Pixel{0.5f, 0.2f, 0.5f, 0.8f} : Pixel{0.8f, 0.5f, 0.2f, 0.5f};
        // Six pixels form an image 3 wide and 2 high; with 16 bytes a pixel, the tightly packed
        // row is the 48 bytes passed below.
        std::vector<Pixel> source(6, in), destination(6, Pixel{});
        ASSERT_EQ(0, converter.ConvertBuffers(source.data(), 48, destination.data(), 48, 3, 2, nullptr));
        // The caller's source must come back unchanged, even when ARGB input has to be reordered
        // before the provider sees it. Index 5 is the last pixel.
        EXPECT_EQ(in, source[5]);
        const Pixel& out = destination[4];
        // Picks the channels by the destination layout alone; the source layout must have no
        // influence on the result.
        const float r = argbOut ? out[1] : out[2], g = argbOut ? out[2] : out[1], b = argbOut ? out[3] : out[0];
        EXPECT_NEAR(e[0], r, 1e-5);
        EXPECT_NEAR(e[1], g, 1e-5);
        EXPECT_NEAR(e[2], b, 1e-5);
        EXPECT_NEAR(0.5f, argbOut ? out[0] : out[3], 1e-6);
    }
}

TEST(OCIOToOCIO, BuiltWithoutProviderStaysNotReady) {
    // Declared outside the block so that the converter outlives the scoped variable and can be
    // called once the provider is reachable again.
    std::unique_ptr<OCIOToOCIOColorSpaceConverter> converter;
    {
        ScopedOCIOVariable missing("/nonexistent/config.ocio");
        converter = std::make_unique<OCIOToOCIOColorSpaceConverter>(
            Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f));
        EXPECT_EQ(kConverterNotReady, converter->state);
    }
    // Must be built after the block above ends; inside it, this converter would come up not ready
    // as well.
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
        // Readiness is settled at construction, but the provider is needed again at each
        // conversion. A ready converter therefore reports a provider failure here, where the one
        // that was never ready reports "not available".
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
    // Both pointers are valid in this call, so the 4:2:2 source format is what gets it refused as
    // a bad argument.
    OCIOToOCIOColorSpaceConverter packed = Make(zel::kPixelFormat_UYVY_422_8u, zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_EQ(kBadArgument, packed.ConvertBuffers(buffer.data(), 16, buffer.data(), 16, 1, 1, nullptr));

    // The provider's own failure: a colour space its configuration does not have.
    OCIOToOCIOColorSpaceConverter unknown =
        Make(zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f, zel::ColorSpace::OCIO("", "No Such"));
    // An unknown space name does not show at construction: the state is ready, and the error
    // appears on the first conversion.
    ASSERT_EQ(kConverterReady, unknown.state);
    // The buffer route folds the provider's error into the general failure code, whereas the frame
    // route below returns the provider's own negative code.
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
    // Each frame departs from the ordinary in one respect, either no memory access interface or a
    // null base address, and both must end in the same argument error.
    for (const VF::FrameTraits& traits : {noAccess, nullBase}) {
        Frame odd;
        ASSERT_EQ(0, VF::CreateVideoFrameWithTraits(odd, zel::kPixelFormat_BGRA_4444_32f, 2, 2, zel::PixelAspectRatio(),
                                                    kACEScg, traits));
        EXPECT_EQ(kBadArgument, converter.ConvertVideoFrame(odd, nullptr));
    }
}

// A converter built for another destination format hands back a frame of that format holding the
// converted colour: Y'CbCr of the AP0 values by the format's matrix (ITU-R BT.601 for the V U Y A
// float format, BT.709 in video range for the 8-bit _709 one), or 8-bit B G R A.
TEST(OCIOToOCIO, FrameEndsInTheDestinationFormat) {
    const std::array<double, 3> e = ExpectedAP0();  // R, G, B
    // Takes the luma weights of R and B; green gets the remainder. Each colour difference is
    // scaled to the range -0.5 to 0.5. With 0.299 and 0.114, Y = 0.495692, Cb = (0.802108 -
    // 0.495692) / 1.772 = 0.172921 and Cr = (0.340525 - 0.495692) / 1.402 = -0.110675.
    const auto ycbcr = [&e](double kr, double kb) {
        const double y = kr * e[0] + (1 - kr - kb) * e[1] + kb * e[2];
        return std::array<double, 3>{y, (e[2] - y) / (2 * (1 - kb)), (e[0] - y) / (2 * (1 - kr))};
    };
    const std::array<double, 3> bt601 = ycbcr(0.299, 0.114), bt709 = ycbcr(0.2126, 0.0722);
    for (zel::PixelFormat source : {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_ARGB_4444_32f}) {
        const bool argb = source == zel::kPixelFormat_ARGB_4444_32f;
        SCOPED_TRACE(argb ? "from ARGB" : "from BGRA");
        const Pixel px = argb ? Pixel{0.5f, 0.2f, 0.5f, 0.8f} : Pixel{0.8f, 0.5f, 0.2f, 0.5f};
        // Uses EXPECT throughout because the lambda returns a frame, and the ASSERT macros work
        // only in functions returning void.
        const auto convert = [&](zel::PixelFormat destination) {
            OCIOToOCIOColorSpaceConverter converter = Make(source, destination);
            Frame frame;
            EXPECT_EQ(0, VF::CreateVideoFrame(frame, source, 2, 1, zel::PixelAspectRatio(), kACEScg, false, false));
            std::memcpy(Base(frame), &px, 16);
            std::memcpy(Base(frame) + 16, &px, 16);
            const Frame original = frame;
            EXPECT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
            // A change of format cannot be done in place, so the caller's reference must now point
            // to a different object.
            EXPECT_FALSE(frame.SameObject(original));
            EXPECT_EQ(destination, frame->GetPixelType());
            return frame;
        };

        const Frame yuv = convert(zel::kPixelFormat_VUYA_4444_32f);
        Pixel out;
        std::memcpy(&out, Base(yuv) + 16, 16);
        EXPECT_NEAR(bt601[2], out[0], 1e-5);  // V = Cr
        EXPECT_NEAR(bt601[1], out[1], 1e-5);  // U = Cb
        EXPECT_NEAR(bt601[0], out[2], 1e-5);  // Y
        EXPECT_NEAR(0.5, out[3], 1e-6);

        const Frame video = convert(zel::kPixelFormat_VUYA_4444_8u_709);
        const unsigned char* codes = Base(video) + 4;
        // Video range centres chroma on 128 with a span of 224 and puts luma at 16 with a span of
        // 219. Here Cr = 128 - 22.51 = 105.49; the 0.6 tolerance covers rounding to the nearest
        // code plus a little float error.
        EXPECT_NEAR(128 + 224 * bt709[2], codes[0], 0.6);
        EXPECT_NEAR(128 + 224 * bt709[1], codes[1], 0.6);
        EXPECT_NEAR(16 + 219 * bt709[0], codes[2], 0.6);

        const Frame rgb8 = convert(zel::kPixelFormat_BGRA_4444_8u);
        const unsigned char* bgra = Base(rgb8) + 4;
        // Full-range codes, with the expected value capped at 255. Blue gives 255 * 0.802108 =
        // 204.54, so 204 and 205 both pass.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(255 * std::min(1.0, e[2 - c]), bgra[c], 0.6) << c;
        // Alpha 0.5 falls midway between two codes, so 127 and 128 are equally acceptable.
        EXPECT_NEAR(127.5, bgra[3], 0.6);
    }
}

}  // namespace
}  // namespace CSC
