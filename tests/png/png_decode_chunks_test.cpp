// SPDX-License-Identifier: BSD-3-Clause
// What the decoder takes from the chunks around the image: the embedded ICC profile and pHYs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CSC/ConvertFrame.h"
#include "png_frames.h"

namespace {

using namespace pngtest;

// Builds three equal samples per pixel, x * 255 / (width - 1), so width 4 gives 0, 85, 170, 255
// and width 6 steps by 51. The width must be at least 2, or the division is by zero.
Image GreyRamp(int width) {
    Image image;
    image.width = width;
    image.colorType = kRGB;
    for (int x = 0; x < width; ++x) {
        const auto v = std::uint16_t(x * 255 / (width - 1));
        image.samples.insert(image.samples.end(), {v, v, v});
    }
    return image;
}

TEST(DecodeColorSpace, WithoutAProfileIsTheOR709WorkingSpace) {
    const Frame frame = Decode(WritePNG(GreyRamp(4)));
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame->GetColorSpace().ToGuid(), zel::WorkingSpace::OR709().ToGuid());
}

TEST(DecodeColorSpace, AnEmbeddedProfileBecomesAnICCColorSpaceWithItsName) {
    // Latin-1 codes from 0x80 up take two bytes in UTF-8: 0xE9 becomes 0xC0 | 0xE9 >> 6 = 0xC3,
    // then 0x80 | 0xE9 & 0x3F = 0xA9. The space after \xE9 also ends that hex escape.
    struct Case {
        std::string keyword;   // Latin-1, as the chunk holds it
        std::string expected;  // UTF-8
    } cases[] = {{"Linear sRGB test", "Linear sRGB test"}, {"Caf\xE9 \xB5", "Caf\xC3\xA9 \xC2\xB5"}};
    const Bytes profile = LinearSRGBProfile();
    for (const Case& c : cases) {
        Image image = GreyRamp(4);
        image.iccName = c.keyword;
        image.iccProfile = profile;
        const Frame frame = Decode(WritePNG(image));
        ASSERT_FALSE(frame.empty());
        const zel::ColorSpace colorSpace = frame->GetColorSpace();
        EXPECT_TRUE(colorSpace.IsICC());
        EXPECT_EQ(colorSpace.identifier, c.expected);
        // The flag stays 0 even for this linear profile: the curve is carried by the profile's
        // bytes, which must come back unchanged.
        EXPECT_EQ(colorSpace.isLinear, 0);
        ASSERT_TRUE(colorSpace.iccProfile);
        EXPECT_EQ(FromMemory(*colorSpace.iccProfile), profile);
    }
}

// The samples of a file with a linear profile are linear light: converted to sRGB they come out
// on the IEC 61966-2-1 curve, V = 1.055 L^(1/2.4) - 0.055.
TEST(DecodeColorSpace, ColoursConvertThroughTheEmbeddedProfile) {
    Image image = GreyRamp(6);
    image.iccName = "linear";
    image.iccProfile = LinearSRGBProfile();
    Frame frame = Decode(WritePNG(image));
    ASSERT_FALSE(frame.empty());
    const zel::ColorSpace linear = frame->GetColorSpace();
    const zel::ColorSpace srgb = zel::ZELColorSpaceFromSDKPredefinedColorSpace("sRGB");
    // The conversion works on the frame itself, so PixelAt below reads converted pixels.
    ASSERT_EQ(CSC::ConvertFrame(frame, linear, zel::kPixelFormat_BGRX_4444_8u, srgb, zel::kPixelFormat_BGRX_4444_8u,
                                zel::ColorManagementSettings()),
              0);
    for (int x = 0; x < image.width; ++x) {
        // R, G and B are equal in the ramp, so the first of each pixel's three samples stands for
        // them all.
        const double light = image.samples[std::size_t(x) * 3] / 255.0;
        // Near black the curve is a straight line. Sample 51 is light 0.2 and should come out near
        // 123.6, far enough from 51 that a skipped conversion fails.
        const double encoded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
        const BGRA pixel = PixelAt(frame, x, 0);
        // The fourth byte of BGRX is filler and isn't compared.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], 255 * encoded, 1.0) << "sample " << x;
    }
}

// Packs nine data bytes: x and y as big-endian 32-bit integers, then the unit. 3780 becomes 00 00
// 0E C4. Values aren't range checked, which lets the cases below write numbers PNG forbids.
Bytes PHYs(std::uint32_t x, std::uint32_t y, std::uint8_t unit) {
    Bytes data;
    for (std::uint32_t value : {x, y}) {
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(std::uint8_t(value >> shift));
    }
    data.push_back(unit);
    return MakeChunk("pHYs", data);
}

TEST(DecodePixelAspectRatio, FollowsThePHYsChunk) {
    struct Case {
        const char* name;
        std::uint32_t x, y;
        std::uint8_t unit;
        zel::PixelAspectRatio expected;
    } cases[] = {
        // The pixel's width over its height is y over x (ISO/IEC 15948 11.3.5.3).
        {"ten to eleven", 11, 10, 0, {10, 11}},
        {"eleven to ten", 10, 11, 0, {11, 10}},
        {"square in metres", 3780, 3780, 1, {1, 1}},
        {"wide", 33, 40, 0, {40, 33}},
        // 5670 / 2834 is 2.0007057 as a float: such files mean 2:1.
        {"144 over 72 dpi", 2834, 5670, 1, {2, 1}},
        {"exactly two over one", 2835, 5670, 1, {2, 1}},
        {"one over two", 5670, 2835, 1, {1, 2}},
        {"zero x", 0, 5, 0, {1, 1}},
        {"zero y", 5, 0, 0, {1, 1}},
        // Beyond 2^31 - 1 is not a PNG integer (ISO/IEC 15948 7.1) and would not fit a ratio.
        {"x out of range", 0x80000000u, 1, 0, {1, 1}},
        {"y out of range", 3, 0xFFFFFFFFu, 0, {1, 1}},
    };
    // In whole numbers 5670 / 2834 reduces to 2835:1417, so getting 2:1 takes more than cancelling
    // common factors.
    static_assert(5670.0f / 2834.0f == 2.0007057f, "the float the 2:1 rule names");
    const Bytes plain = WritePNG(GreyRamp(3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // pHYs has to come before the first IDAT, so the chunk goes in there; the rest of the file
        // is the same for each case.
        const Frame frame = Decode(InsertBefore(plain, "IDAT", PHYs(c.x, c.y, c.unit)));
        ASSERT_FALSE(frame.empty());
        const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
        EXPECT_EQ(ratio, c.expected) << ratio.numerator << ":" << ratio.denominator;
    }
    // The same file without the inserted chunk gives square pixels, which shows that the other
    // ratios above come from pHYs.
    const Frame none = Decode(plain);
    ASSERT_FALSE(none.empty());
    EXPECT_EQ(none->GetPixelAspectRatio(), zel::PixelAspectRatio(1, 1));
}

}  // namespace
