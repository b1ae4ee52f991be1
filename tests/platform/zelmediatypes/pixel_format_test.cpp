// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <climits>

#include "zelmediatypes.h"

namespace {

using namespace zel;

// Checks the bit layout of the pixel format constants and the helpers that work from it: DV
// detection and frame size, bytes per pixel, bytes per row, the choice of a four-component working
// format, and the way back from a properties word to a code. A format pairs a four-character code
// with a properties word. The tables spell their expected values out instead of computing them
// with the helpers, and Props builds words that none of the constants has.
struct NamedFormat {
    const char* name;
    PixelFormat format;
};

// ---------------------------------------------------------------------------------------------
// Properties words, written out bit by bit: bit 0 YUV, bits 1-3 depth (0 8-bit, 1 10-bit,
// 3 15u, 5 float), bit 4 float, bits 5-6 matrix (1 BT.709), bit 7 video range, bits 8-10 fourth
// component (1 alpha, 2 padding), bits 11-12 interleave, bit 13 ARGB, bits 19-20 kind.
struct PropertiesCase {
    NamedFormat format;
    // The four characters expected in the code, with the first in its highest byte.
    const char* code;
    std::uint32_t properties;
};

TEST(PixelFormatConstants, PropertiesWordsFollowTheBitFields) {
    // Kind 1 in bits 19-20; the DV rows carry 2 there. As an example, BGRA_32f adds alpha 0x100,
    // depth 5 << 1 = 0xA and the float bit 0x10 to 0x80000, which makes 0x8011A.
    const std::uint32_t kUncompressed = 1u << 19;
    const std::uint32_t kAlpha = 1u << 8;
    const PropertiesCase cases[] = {
        {{"BGRA_8u", kPixelFormat_BGRA_4444_8u}, "BGRA", kUncompressed | kAlpha},
        {{"BGRA_15u", kPixelFormat_BGRA_4444_15u}, "BGRA", kUncompressed | kAlpha | (3u << 1)},
        {{"BGRA_32f", kPixelFormat_BGRA_4444_32f}, "BGRA", kUncompressed | kAlpha | (5u << 1) | (1u << 4)},
        {{"BGRX_8u", kPixelFormat_BGRX_4444_8u}, "BGRX", kUncompressed | (2u << 8)},
        {{"ARGB_8u", kPixelFormat_ARGB_4444_8u}, "ARGB", kUncompressed | kAlpha | (1u << 13)},
        {{"ARGB_15u", kPixelFormat_ARGB_4444_15u}, "ARGB", kUncompressed | kAlpha | (1u << 13) | (3u << 1)},
        {{"ARGB_32f", kPixelFormat_ARGB_4444_32f}, "ARGB", kUncompressed | kAlpha | (1u << 13) | (5u << 1) | (1u << 4)},
        {{"VUYA_8u", kPixelFormat_VUYA_4444_8u}, "VUYA", kUncompressed | kAlpha | 1u | (1u << 7)},
        {{"VUYA_8u_709", kPixelFormat_VUYA_4444_8u_709}, "VUYA", kUncompressed | kAlpha | 1u | (1u << 7) | (1u << 5)},
        {{"VUYA_15u", kPixelFormat_VUYA_4444_15u}, "VUYA", kUncompressed | kAlpha | 1u | (1u << 7) | (3u << 1)},
        {{"VUYA_32f", kPixelFormat_VUYA_4444_32f}, "VUYA", kUncompressed | kAlpha | 1u | (5u << 1) | (1u << 4)},
        {{"VUYA_32f_709", kPixelFormat_VUYA_4444_32f_709},
         "VUYA",
         kUncompressed | kAlpha | 1u | (5u << 1) | (1u << 4) | (1u << 5)},
        {{"UYVY_422_8u", kPixelFormat_UYVY_422_8u}, "UYVY", kUncompressed | 1u | (1u << 7) | (1u << 11)},
        {{"RGB_444_10u", kPixelFormat_RGB_444_10u}, "R10k", kUncompressed | (1u << 1)},
        {{"V210_422_10u", kPixelFormat_V210_422_10u}, "v210", kUncompressed | 1u | (1u << 1) | (1u << 7) | (1u << 11)},
        {{"NTSCDV25", kPixelFormat_NTSCDV25}, "dvsn", (2u << 19) | 1u},
        {{"PAL_DV100_1080i", kPixelFormat_PAL_DV100_1080i}, "dvh5", (2u << 19) | 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.name);
        EXPECT_EQ(c.format.format.properties, c.properties);
        const std::uint32_t code = c.format.format.code;
        // Each cast keeps the low eight bits after its shift, so 0x42475241 reads "BGRA". The
        // closing zero is needed because the result is compared as a C string.
        const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        EXPECT_STREQ(text, c.code);
    }
    EXPECT_EQ(kPixelFormat_Any.properties, kPixelFormatProperties_Any);
    // Zero is the invalid value, so a properties word that was merely zeroed reads as invalid.
    EXPECT_EQ(kPixelFormatProperties_Invalid, 0u);
}

TEST(PixelFormatConstants, DVFormatsAreRecognised) {
    for (const PixelFormat& f : {kPixelFormat_NTSCDV25, kPixelFormat_PALDV25, kPixelFormat_NTSCDV50,
                                 kPixelFormat_PALDV50, kPixelFormat_NTSC_DV100_720p, kPixelFormat_PAL_DV100_720p,
                                 kPixelFormat_NTSC_DV100_1080i, kPixelFormat_PAL_DV100_1080i}) {
        EXPECT_TRUE(IsDVPixelFormat(f));
    }
    // Any is listed because a wildcard must not pass for a DV format.
    for (const PixelFormat& f : {kPixelFormat_BGRA_4444_8u, kPixelFormat_UYVY_422_8u, kPixelFormat_Any}) {
        EXPECT_FALSE(IsDVPixelFormat(f));
    }
}

// ---------------------------------------------------------------------------------------------
// Synthetic properties for the branches of the bytes-per-pixel rule that no constant takes.
constexpr std::uint32_t Props(std::uint32_t depth, std::uint32_t fourth, std::uint32_t interleave,
                              std::uint32_t components = 0, std::uint32_t kind = 1) {
    // Props(1, 3, 1) is 0x2 | 0x300 | 0x800 | 0x80000 = 0x80B02. The arguments are not masked, so
    // one too large for its field spills into the next. The YUV, float, matrix and video range
    // bits stay 0 unless the caller adds them.
    return (depth << 1) | (fourth << 8) | (interleave << 11) | (kind << 19) | (components << 21);
}

struct BytesCase {
    const char* name;
    PixelFormat format;
    // 0 stands for a format that has no whole number of bytes per pixel or is not a known
    // uncompressed layout.
    int bytesPerPixel;
};

TEST(PixelFormatHelpers, DVFrameBytesAreWholeDIFFrames) {
    // 80-byte DIF blocks, 150 a sequence: 10 sequences a channel at 525/60, 12 at 625/50.
    const struct {
        // A sequence is 80 * 150 = 12000 bytes, so 10 make 120000 and 12 make 144000. The 50 and
        // 720p rows hold two such channels and the 1080i rows four. Formats other than DV give 0.
        PixelFormat format;
        std::uint32_t bytes;
    } cases[] = {
        {kPixelFormat_NTSCDV25, 120000},         {kPixelFormat_PALDV25, 144000},
        {kPixelFormat_NTSCDV50, 240000},         {kPixelFormat_PALDV50, 288000},
        {kPixelFormat_NTSC_DV100_720p, 240000},  {kPixelFormat_PAL_DV100_720p, 288000},
        {kPixelFormat_NTSC_DV100_1080i, 480000}, {kPixelFormat_PAL_DV100_1080i, 576000},
        {kPixelFormat_UYVY_422_8u, 0},           {kPixelFormat_Any, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DVFrameBytes(c.format), c.bytes) << c.format.code;
}

TEST(PixelFormatHelpers, BytesPerPixelRule) {
    // Mostly bits per component times components per pixel, divided by 8: 15u is stored in 16
    // bits, so BGRA takes 16 * 4 / 8 = 8, and UYVY averages two components, 8 * 2 / 8 = 2. R10k
    // packs three 10-bit components into one 32-bit word. v210 packs 6 pixels into 16 bytes, which
    // is no whole number per pixel, so its size has to come from the row helper.
    const BytesCase cases[] = {
        {"BGRA 8u", kPixelFormat_BGRA_4444_8u, 4},
        {"BGRA 15u", kPixelFormat_BGRA_4444_15u, 8},
        {"BGRA 32f", kPixelFormat_BGRA_4444_32f, 16},
        {"BGRX 8u", kPixelFormat_BGRX_4444_8u, 4},
        {"VUYA 32f 709", kPixelFormat_VUYA_4444_32f_709, 16},
        {"UYVY: two 8-bit components a pixel", kPixelFormat_UYVY_422_8u, 2},
        {"R10k: a 10-bit format", kPixelFormat_RGB_444_10u, 4},
        {"v210: 10-bit 4:2:2 without a fourth component", kPixelFormat_V210_422_10u, 0},
        {"DV: not uncompressed", kPixelFormat_NTSCDV25, 0},
        {"Any", kPixelFormat_Any, 0},
        {"Invalid", {FourCC('b', 'a', 'd', 'f'), kPixelFormatProperties_Invalid}, 0},
        {"10-bit 4:2:2 with fourth 3", {0, Props(1, 3, 1)}, 4},
        {"10-bit 4:2:2 with fourth 1", {0, Props(1, 1, 1)}, 0},
        {"16-bit 4:2:2", {0, Props(2, 0, 1)}, 4},
        {"8-bit single component", {0, Props(0, 0, 0, 2)}, 1},
        {"32-bit single component", {0, Props(5, 0, 0, 2)}, 4},
        {"16-bit three components", {0, Props(2, 0, 0)}, 6},
        {"24-bit four components", {0, Props(4, 1, 0)}, 12},
        {"depth code 6 counts as 0 bits", {0, Props(6, 1, 0)}, 0},
        {"interleave 2", {0, Props(0, 1, 2)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BytesPerPixelForPixelFormat(c.format), c.bytesPerPixel);
    }
}

struct RowCase {
    const char* name;
    PixelFormat format;
    int width;
    // 64 bits wide because the widest float row, 2147483647 * 16 = 34359738352 bytes, does not fit
    // in 32.
    std::int64_t rowBytes;
};

TEST(PixelFormatHelpers, UncompressedRowBytes) {
    // Widths are rounded up to what the format stores as a unit. UYVY shares chroma between two
    // pixels, so 7 counts as 8 and gives 8 * 2 = 16. v210 rows come in groups of 48 pixels and 128
    // bytes, so 1920 pixels are 40 groups, 5120 bytes. A width of zero or less gives 0, as does a
    // format without uncompressed rows.
    const RowCase cases[] = {
        {"BGRA 8u HD", kPixelFormat_BGRA_4444_8u, 1920, 7680},
        {"VUYA 32f", kPixelFormat_VUYA_4444_32f, 3, 48},
        {"UYVY even", kPixelFormat_UYVY_422_8u, 8, 16},
        {"UYVY odd width takes a whole pair", kPixelFormat_UYVY_422_8u, 7, 16},
        {"UYVY one pixel", kPixelFormat_UYVY_422_8u, 1, 4},
        {"R10k", kPixelFormat_RGB_444_10u, 3, 12},
        {"v210 one pixel takes a group of 48", kPixelFormat_V210_422_10u, 1, 128},
        {"v210 48 pixels", kPixelFormat_V210_422_10u, 48, 128},
        {"v210 HD: 40 groups", kPixelFormat_V210_422_10u, 1920, 5120},
        {"v210 720 pixels: 15 groups", kPixelFormat_V210_422_10u, 720, 1920},
        {"widest float row does not overflow", kPixelFormat_BGRA_4444_32f, INT_MAX, std::int64_t(INT_MAX) * 16},
        {"DV", kPixelFormat_PALDV50, 720, 0},
        {"Any", kPixelFormat_Any, 720, 0},
        {"Invalid", {0, kPixelFormatProperties_Invalid}, 720, 0},
        {"zero width", kPixelFormat_BGRA_4444_8u, 0, 0},
        {"negative width", kPixelFormat_BGRA_4444_8u, -4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UncompressedPixelFormatRowBytes(c.format, c.width), c.rowBytes);
    }
}

// ---------------------------------------------------------------------------------------------
struct SelectCase {
    const char* name;
    PixelFormat format;
    // In these rows quality matters only for integer sources deeper than 8 bits: High gives 15u
    // and Max gives float. 8-bit sources stay 8-bit even at Max, and float sources stay float even
    // at Draft.
    RenderQuality quality;
    PixelFormat expected;
};

TEST(PixelFormatHelpers, Select4444PixelFormat) {
    // The v210 word with the BT.709 bit added, 0x80883 | 0x20 = 0x808A3. Its code is 0, so the
    // choice has to come from the properties alone. At High the result no longer carries the
    // matrix, while at Max it does.
    const PixelFormat yuv10_709{0, Props(1, 0, 1) | 1u | (1u << 5) | (1u << 7)};
    const SelectCase cases[] = {
        {"8-bit RGB stays 8-bit", kPixelFormat_BGRA_4444_8u, kRenderQuality_Max, kPixelFormat_BGRA_4444_8u},
        {"ARGB goes to BGRA", kPixelFormat_ARGB_4444_8u, kRenderQuality_High, kPixelFormat_BGRA_4444_8u},
        {"BGRX", kPixelFormat_BGRX_4444_8u, kRenderQuality_Draft, kPixelFormat_BGRA_4444_8u},
        {"15u RGB", kPixelFormat_ARGB_4444_15u, kRenderQuality_High, kPixelFormat_BGRA_4444_15u},
        {"15u RGB at max quality", kPixelFormat_BGRA_4444_15u, kRenderQuality_Max, kPixelFormat_BGRA_4444_32f},
        {"10-bit RGB", kPixelFormat_RGB_444_10u, kRenderQuality_High, kPixelFormat_BGRA_4444_15u},
        {"10-bit RGB at max quality", kPixelFormat_RGB_444_10u, kRenderQuality_Max, kPixelFormat_BGRA_4444_32f},
        {"float RGB at draft", kPixelFormat_ARGB_4444_32f, kRenderQuality_Draft, kPixelFormat_BGRA_4444_32f},
        {"UYVY", kPixelFormat_UYVY_422_8u, kRenderQuality_High, kPixelFormat_VUYA_4444_8u},
        {"UYVY at max quality stays 8-bit", kPixelFormat_UYVY_422_8u, kRenderQuality_Max, kPixelFormat_VUYA_4444_8u},
        {"8-bit YUV 709", kPixelFormat_VUYA_4444_8u_709, kRenderQuality_Low, kPixelFormat_VUYA_4444_8u_709},
        {"15u YUV", kPixelFormat_VUYA_4444_15u, kRenderQuality_High, kPixelFormat_VUYA_4444_15u},
        {"15u YUV at max quality", kPixelFormat_VUYA_4444_15u, kRenderQuality_Max, kPixelFormat_VUYA_4444_32f},
        {"10-bit YUV 709: no 15u 709 format", yuv10_709, kRenderQuality_High, kPixelFormat_VUYA_4444_15u},
        {"10-bit YUV 709 at max quality", yuv10_709, kRenderQuality_Max, kPixelFormat_VUYA_4444_32f_709},
        {"float YUV 709", kPixelFormat_VUYA_4444_32f_709, kRenderQuality_Draft, kPixelFormat_VUYA_4444_32f_709},
        {"DV is 8-bit YUV", kPixelFormat_NTSCDV25, kRenderQuality_Max, kPixelFormat_VUYA_4444_8u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelFormat selected = Select4444PixelFormat(c.format, c.quality);
        EXPECT_EQ(selected, c.expected);
        // Whatever comes back is addressable: uncompressed, interleaved, four components.
        EXPECT_EQ(pixelprops::Kind(selected.properties), 1u);
        EXPECT_EQ(pixelprops::Interleave(selected.properties), 0u);
        EXPECT_NE(pixelprops::Fourth(selected.properties), 0u);
    }
}

TEST(PixelFormatHelpers, GuessNameForProperties) {
    // Several of these share a code, such as BGRA at 8u, 15u and 32f, because the depth is kept in
    // the properties. The lookup is therefore many to one, and the returned code alone does not
    // tell the depth.
    const PixelFormat named[] = {kPixelFormat_BGRA_4444_8u,  kPixelFormat_BGRA_4444_15u, kPixelFormat_BGRA_4444_32f,
                                 kPixelFormat_BGRX_4444_8u,  kPixelFormat_ARGB_4444_8u,  kPixelFormat_ARGB_4444_15u,
                                 kPixelFormat_ARGB_4444_32f, kPixelFormat_VUYA_4444_8u,  kPixelFormat_VUYA_4444_8u_709,
                                 kPixelFormat_VUYA_4444_15u, kPixelFormat_VUYA_4444_32f, kPixelFormat_VUYA_4444_32f_709,
                                 kPixelFormat_UYVY_422_8u,   kPixelFormat_RGB_444_10u,   kPixelFormat_V210_422_10u};
    for (const PixelFormat& f : named) {
        EXPECT_EQ(GuessNameForProperties(f.properties), f.code);
        // The kind field is ignored.
        const std::uint32_t otherKind = (f.properties & ~pixelprops::kKindMask) | (2u << 19);
        EXPECT_EQ(GuessNameForProperties(otherKind), f.code);
        EXPECT_EQ(GuessNameForProperties(f.properties & ~pixelprops::kKindMask), f.code);
    }
    // An invalid word answers with a code of its own, 'badf', whereas a word that matches no
    // format answers 0, as the checks below show. A caller that tests only for 0 misses the first
    // case.
    EXPECT_EQ(GuessNameForProperties(kPixelFormatProperties_Invalid), FourCC('b', 'a', 'd', 'f'));
    // BGRA float with the 8-bit depth code of a shallower request: no such format.
    const std::uint32_t floatFlagOn8Bit = kPixelFormat_BGRA_4444_8u.properties | pixelprops::kFloat;
    EXPECT_EQ(GuessNameForProperties(floatFlagOn8Bit), 0u);
    // Depth code 2 with alpha is a well-formed combination of fields, but none of the named
    // formats uses it.
    EXPECT_EQ(GuessNameForProperties(Props(2, 1, 0)), 0u);
}

// MakeAddressableVideoFrame builds "target properties with bits 1-4 of the requested format":
// from float BGRA and an 8-bit request that is the 8-bit BGRA format.
TEST(PixelFormatHelpers, GuessNameFindsShallowerVariantOfATarget) {
    const std::uint32_t target = kPixelFormat_BGRA_4444_32f.properties;
    const std::uint32_t requested = kPixelFormat_ARGB_4444_8u.properties;
    // 0x1E covers the depth in bits 1-3 and the float flag in bit 4, which have to move together:
    // float with the 8-bit depth code has no name. Here 0x8011A loses 0x1A and becomes 0x80100,
    // and the request adds nothing, as its depth code and float flag are both 0. Its ARGB bit lies
    // outside the mask, so the target's component order stays.
    const std::uint32_t built = (target & ~0x1Eu) | (requested & 0x1Eu);
    EXPECT_EQ(GuessNameForProperties(built), FourCC('B', 'G', 'R', 'A'));
    // Compares the whole word, since the code BGRA would be the same for the deeper variants.
    EXPECT_EQ(built, kPixelFormat_BGRA_4444_8u.properties);
}

}  // namespace
