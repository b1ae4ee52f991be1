// SPDX-License-Identifier: BSD-3-Clause
// Every colour type and bit depth decodes to the right 8-bit B G R A samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_frames.h"

namespace {

using namespace pngtest;

// One file and the frame it must decode to. The image's samples are in file order (R G B), the
// expected pixels in frame order (B G R A), so colours look reversed between the two. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct SampleCase {
    std::string name;
    Image image;
    zel::PixelFormat format;
    std::vector<BGRA> expected;  // top row first
};

// Samples are the raw codes at the file's depth, row by row with channels interleaved. Their count
// must be width * height * channels, which isn't checked here.
Image Make(int width, int height, int colorType, int bitDepth, std::vector<std::uint16_t> samples) {
    Image image;
    image.width = width;
    image.height = height;
    image.colorType = colorType;
    image.bitDepth = bitDepth;
    image.samples = std::move(samples);
    return image;
}

// Takes the image by value and returns the changed copy. The alpha list may be shorter than the
// palette; left empty, the cases below expect an opaque BGRX frame.
Image WithPalette(Image image, std::vector<std::array<std::uint8_t, 3>> palette, Bytes alpha = {}) {
    image.palette = std::move(palette);
    image.paletteAlpha = std::move(alpha);
    return image;
}

// The key is in raw codes at the file's depth, not in scaled 8-bit values: Grey2Key uses 2, which
// decodes to 170. Grey images give their key in the first element and leave the others 0.
Image WithKey(Image image, std::array<std::uint16_t, 3> key) {
    image.transparentColor = key;
    return image;
}

// BGRA is expected when the file has an alpha channel, palette alpha or a transparent colour, even
// if some pixels are opaque; otherwise BGRX, with 255 in the fourth byte.
constexpr zel::PixelFormat kBGRA = zel::kPixelFormat_BGRA_4444_8u;
constexpr zel::PixelFormat kBGRX = zel::kPixelFormat_BGRX_4444_8u;

// Grey of depth d scales by 255 / (2^d - 1) (ISO/IEC 15948 13.12: 1-bit 255, 2-bit 85,
// 4-bit 17); 16-bit samples keep their high byte.
std::vector<SampleCase> SampleCases() {
    // Entries are R G B, so index 2 (70, 80, 90) is expected as {90, 80, 70, 255}. Four entries
    // need indices of at least 2 bits, which is why Palette1 brings its own two colours.
    const std::vector<std::array<std::uint8_t, 3>> fourColours = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}};
    return {
        {"Grey1",
         Make(3, 2, kGrey, 1, {0, 1, 0, 1, 1, 0}),
         kBGRX,
         {{0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255}}},
        {"Grey2",
         Make(4, 1, kGrey, 2, {0, 1, 2, 3}),
         kBGRX,
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"Grey4",
         Make(4, 1, kGrey, 4, {0, 1, 8, 15}),
         kBGRX,
         {{0, 0, 0, 255}, {17, 17, 17, 255}, {136, 136, 136, 255}, {255, 255, 255, 255}}},
        {"Grey8", Make(3, 1, kGrey, 8, {0, 37, 255}), kBGRX, {{0, 0, 0, 255}, {37, 37, 37, 255}, {255, 255, 255, 255}}},
        {"Grey16",
         Make(4, 1, kGrey, 16, {0x0000, 0x12FF, 0x8000, 0xFFFF}),
         kBGRX,
         {{0, 0, 0, 255}, {0x12, 0x12, 0x12, 255}, {0x80, 0x80, 0x80, 255}, {255, 255, 255, 255}}},
        {"GreyAlpha8", Make(2, 1, kGreyAlpha, 8, {200, 0, 7, 128}), kBGRA, {{200, 200, 200, 0}, {7, 7, 7, 128}}},
        {"GreyAlpha16", Make(1, 1, kGreyAlpha, 16, {0x1234, 0xFF00}), kBGRA, {{0x12, 0x12, 0x12, 0xFF}}},
        {"RGB8",
         Make(2, 2, kRGB, 8, {255, 0, 0, 0, 255, 0, 1, 2, 3, 0, 0, 255}),
         kBGRX,
         {{0, 0, 255, 255}, {0, 255, 0, 255}, {3, 2, 1, 255}, {255, 0, 0, 255}}},
        {"RGB16", Make(1, 1, kRGB, 16, {0xAB12, 0x00FF, 0xFFFF}), kBGRX, {{0xFF, 0x00, 0xAB, 255}}},
        {"RGBA8", Make(2, 1, kRGBA, 8, {1, 2, 3, 4, 250, 251, 252, 0}), kBGRA, {{3, 2, 1, 4}, {252, 251, 250, 0}}},
        {"RGBA16", Make(1, 1, kRGBA, 16, {0x1000, 0x20FF, 0x3000, 0x4080}), kBGRA, {{0x30, 0x20, 0x10, 0x40}}},
        {"Palette1",
         WithPalette(Make(3, 1, kPalette, 1, {1, 0, 1}), {{10, 20, 30}, {40, 50, 60}}),
         kBGRX,
         {{60, 50, 40, 255}, {30, 20, 10, 255}, {60, 50, 40, 255}}},
        {"Palette2",
         WithPalette(Make(4, 1, kPalette, 2, {3, 2, 1, 0}), fourColours),
         kBGRX,
         {{3, 2, 1, 255}, {90, 80, 70, 255}, {60, 50, 40, 255}, {30, 20, 10, 255}}},
        {"Palette4",
         WithPalette(Make(2, 1, kPalette, 4, {2, 1}), fourColours),
         kBGRX,
         {{90, 80, 70, 255}, {60, 50, 40, 255}}},
        {"Palette8",
         WithPalette(Make(2, 1, kPalette, 8, {0, 3}), fourColours),
         kBGRX,
         {{30, 20, 10, 255}, {3, 2, 1, 255}}},
        // Entries past the end of tRNS are opaque (ISO/IEC 15948 11.3.2.1).
        {"Palette8Transparency",
         WithPalette(Make(3, 1, kPalette, 8, {0, 1, 2}), fourColours, {0, 128}),
         kBGRA,
         {{30, 20, 10, 0}, {60, 50, 40, 128}, {90, 80, 70, 255}}},
        {"Palette2Transparency",
         WithPalette(Make(2, 1, kPalette, 2, {1, 3}), fourColours, {255, 64}),
         kBGRA,
         {{60, 50, 40, 64}, {3, 2, 1, 255}}},
        {"Grey8Key", WithKey(Make(2, 1, kGrey, 8, {37, 38}), {37, 0, 0}), kBGRA, {{37, 37, 37, 0}, {38, 38, 38, 255}}},
        {"Grey2Key",
         WithKey(Make(2, 1, kGrey, 2, {2, 3}), {2, 0, 0}),
         kBGRA,
         {{170, 170, 170, 0}, {255, 255, 255, 255}}},
        {"RGB8Key", WithKey(Make(2, 1, kRGB, 8, {1, 2, 3, 1, 2, 4}), {1, 2, 3}), kBGRA, {{3, 2, 1, 0}, {4, 2, 1, 255}}},
        // The key is compared at 16 bits: a difference in the low byte alone stays opaque.
        {"RGB16Key",
         WithKey(Make(2, 1, kRGB, 16, {0x0102, 0x0304, 0x0506, 0x0102, 0x0304, 0x0507}), {0x0102, 0x0304, 0x0506}),
         kBGRA,
         {{0x05, 0x03, 0x01, 0}, {0x05, 0x03, 0x01, 255}}},
    };
}

class DecodeSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(DecodeSamples, GivesTheStandardsEightBitSamples) {
    const SampleCase& c = GetParam();
    // Interlacing changes only the order of the samples in the file, so both runs share one
    // expectation. The case images are at most 4 x 2, so the Adam7 passes that start at column 4
    // (the second) and row 4 (the third) are empty and must be skipped without losing the place in
    // the data.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "Adam7" : "not interlaced");
        // The parameter is const and shared, so the flag is set on a copy.
        Image image = c.image;
        image.interlaced = interlaced;
        const Frame frame = Decode(WritePNG(image));
        // Stops here on a failed decode, since the checks below dereference the frame.
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame->GetPixelType(), c.format);
        EXPECT_EQ(frame->GetBounds(), zel::Rect(0, 0, image.width, image.height));
        EXPECT_EQ(Pixels(frame), c.expected);
    }
}

// Names each instance after its case, so a failure reads Grey16 or RGB8Key rather than an index.
INSTANTIATE_TEST_SUITE_P(EveryColourTypeAndDepth, DecodeSamples, ::testing::ValuesIn(SampleCases()),
                         [](const auto& info) { return info.param.name; });

struct Layout {
    int colorType;
    int bitDepth;
};

// Adam7 spreads a picture over seven passes of different sizes; an image of 13 x 11 gives every
// pass whole and partial blocks. Each must land on the same pixels as the plain file's rows.
TEST(DecodeInterlaced, EveryPassLandsWhereThePlainFilePutsIt) {
    // Depths below 8 matter most here: several pixels share a byte, and each row of each pass
    // starts on a new byte, so a pass's row often ends with unused bits.
    const Layout layouts[] = {{kGrey, 1},      {kGrey, 2},       {kGrey, 4},    {kGrey, 8},   {kGrey, 16},
                              {kGreyAlpha, 8}, {kGreyAlpha, 16}, {kRGB, 8},     {kRGB, 16},   {kRGBA, 8},
                              {kRGBA, 16},     {kPalette, 1},    {kPalette, 4}, {kPalette, 8}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE("colour type " + std::to_string(layout.colorType) + ", depth " + std::to_string(layout.bitDepth));
        // At 13 x 11 the passes measure 2x2, 2x2, 4x1, 3x3, 7x3, 6x6 and 13x5, which add up to the
        // 143 pixels. None is empty, unlike in the small images of DecodeSamples.
        Image image = Ramp(13, 11, layout.colorType, layout.bitDepth);
        const Frame plain = Decode(WritePNG(image));
        // Only the flag changes between the two files, so any difference in the pixels comes from
        // the interlacing.
        image.interlaced = true;
        const Frame interlaced = Decode(WritePNG(image));
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(interlaced.empty());
        // This shows only that the two decodes agree; DecodeSamples checks the values themselves
        // against known numbers.
        EXPECT_EQ(Pixels(interlaced), Pixels(plain));
    }
}

TEST(DecodeFrame, IsProgressiveWithSquarePixelsAndAnOpaqueFiller) {
    const Frame frame = Decode(WritePNG(Ramp(5, 3, kRGB, 8)));
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame->GetFieldType(), zel::kFieldType_Progressive);
    EXPECT_EQ(frame->GetPixelAspectRatio(), zel::PixelAspectRatio(1, 1));
    // An RGB file has no alpha, yet the fourth byte is defined as 255, so code that reads the
    // frame as BGRA sees opaque pixels.
    for (const BGRA& pixel : Pixels(frame)) EXPECT_EQ(pixel[3], 255);
}

}  // namespace
