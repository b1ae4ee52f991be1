// SPDX-License-Identifier: BSD-3-Clause
// Renderer format codes and their mapping to the media-types pixel formats.
#include <gtest/gtest.h>

#include "mediaframework.h"
#include "renderer.h"

namespace {

// Checks the translation between zel::PixelFormat values and integer renderer codes in both
// directions. The table kMappings holds the pairs that must survive a round trip, and one test
// walks it both ways. The others pin literal code numbers, codes that only translate one way,
// inputs with no counterpart, and the colour space derived from a code. The tests share nothing
// but the constant table, so they can run in any order.
struct Mapping {
    zel::PixelFormat format;
    int code;
};

// The codes differ by single bits: the ARGB rows are the BGRA rows plus 0x1000 (0x044 becomes
// 0x1044), and the _709 rows are their plain VUYA rows plus 0x200 (0x805 becomes 0xA05).
const Mapping kMappings[] = {
    {zel::kPixelFormat_BGRA_4444_8u, 0x004},     {zel::kPixelFormat_BGRX_4444_8u, 0x00C},
    {zel::kPixelFormat_BGRA_4444_15u, 0x044},    {zel::kPixelFormat_BGRA_4444_32f, 0x104},
    {zel::kPixelFormat_ARGB_4444_8u, 0x1004},    {zel::kPixelFormat_ARGB_4444_15u, 0x1044},
    {zel::kPixelFormat_ARGB_4444_32f, 0x1104},   {zel::kPixelFormat_VUYA_4444_8u, 0x805},
    {zel::kPixelFormat_VUYA_4444_8u_709, 0xA05}, {zel::kPixelFormat_VUYA_4444_15u, 0x845},
    {zel::kPixelFormat_VUYA_4444_32f, 0x905},    {zel::kPixelFormat_VUYA_4444_32f_709, 0xB05},
    {zel::kPixelFormat_UYVY_422_8u, 0x40D},      {zel::kPixelFormat_RGB_444_10u, 0x08C},
};

TEST(RendererFormatMapping, EveryFormatHasItsCodeAndBack) {
    for (const Mapping& m : kMappings) {
        SCOPED_TRACE(m.code);
        EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(m.format), m.code);
        EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(m.code), m.format);
        EXPECT_TRUE(IR_IsOriginBottomLeft(m.code));
    }
}

TEST(RendererFormatMapping, FixedCodesOfTheCallers) {
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_BGRA_4444_8u), 4);
    // 4100 is 0x1004 in decimal, the same code the table lists.
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_ARGB_4444_8u), 4100);
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_BGRA_4444_32f), 0x104);
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_VUYA_4444_32f), 0x905);
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_VUYA_4444_32f_709), 0xB05);
    // Clearing bit 12 of an ARGB code gives the BGRA code of the same depth.
    EXPECT_EQ(0x1004 & ~0x1000, 0x004);
    EXPECT_EQ(0x1044 & ~0x1000, 0x044);
    EXPECT_EQ(0x1104 & ~0x1000, 0x104);
}

TEST(RendererFormatMapping, AlphaVariantsMapToTheStraightForm) {
    // These codes do not round trip: 0x008 gives BGRA 8u, whose own code is 0x004.
    EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(0x008), zel::kPixelFormat_BGRA_4444_8u);
    EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(0x108), zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(0x10C), zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(0x1008), zel::kPixelFormat_ARGB_4444_8u);
    EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(0x909), zel::kPixelFormat_VUYA_4444_32f);
}

TEST(RendererFormatMapping, UnknownFormatsAndCodes) {
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_NTSCDV25), 0);
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::kPixelFormat_Any), 0);
    // Zero is the answer for no match, and a default PixelFormat plays the same part in the other
    // direction.
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(zel::PixelFormat{}), 0);
    // The right code with other properties is another format.
    zel::PixelFormat odd = zel::kPixelFormat_BGRA_4444_8u;
    // The exclusive or flips the bit whichever way it was set, so the format is sure to differ
    // from the table's.
    odd.properties ^= zel::pixelprops::kVideoRange;
    EXPECT_EQ(IR_ZELPixelFormatToIRPixelFormat(odd), 0);
    // A known code with one extra bit, such as 0x004 | 0x10, must not fall back to the known
    // format.
    for (int code : {0, 1, 0x100, 0x004 | 0x10, 0x004 | 0x20, 0x0C4, 0x2000, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(IR_IRPixelFormatToZELPixelFormat(code), zel::PixelFormat{});
    }
}

TEST(RendererFormatMapping, ColourSpaceOfEachKindOfFormat) {
    EXPECT_EQ(IR_PixelFormatToColorSpace(0x104).ToGuid(), zel::WorkingSpace::OR709().ToGuid());
    EXPECT_EQ(IR_PixelFormatToColorSpace(0x1104).ToGuid(), zel::WorkingSpace::OR709().ToGuid());
    const auto rgbFull = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full").ToGuid();
    EXPECT_EQ(IR_PixelFormatToColorSpace(0x004).ToGuid(), rgbFull);
    // Integer RGB codes share one space whatever their depth or channel order, while the float
    // codes above give OR709.
    EXPECT_EQ(IR_PixelFormatToColorSpace(0x1044).ToGuid(), rgbFull);
    EXPECT_EQ(IR_PixelFormatToColorSpace(0x08C).ToGuid(), rgbFull);
    EXPECT_TRUE(zel::IsRec709ColorSpace(IR_PixelFormatToColorSpace(0xB05)));
    EXPECT_TRUE(zel::IsRec709ColorSpace(IR_PixelFormatToColorSpace(0xA05)));
    // 0x905 lacks the 0x200 bit of 0xB05, and that alone moves it from Rec. 709 to Rec. 601.
    EXPECT_TRUE(zel::IsRec601ColorSpace(IR_PixelFormatToColorSpace(0x905)));
    EXPECT_TRUE(zel::IsRec601ColorSpace(IR_PixelFormatToColorSpace(0x40D)));
    EXPECT_TRUE(IR_PixelFormatToColorSpace(0x7777).empty());
}

}  // namespace
