// SPDX-License-Identifier: BSD-3-Clause
// IR_Convert: packing, depth, range and the YUV matrices, against the published definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer.h"

namespace {

// Passed to IR_Convert as the source or destination format. Within this list, related layouts
// differ by one bit: 0x100 marks the float form of an 8-bit layout, 0x040 the 15-bit form, 0x200
// the BT.709 form of a BT.601 one, and 0x1000 ARGB instead of BGRA order.
constexpr int kBGRA8 = 0x004, kBGRX8 = 0x00C, kBGRA15 = 0x044, kBGRA32 = 0x104, kARGB8 = 0x1004, kARGB32 = 0x1104,
              kVUYA8 = 0x805, kVUYA8_709 = 0xA05, kVUYA15 = 0x845, kVUYA32 = 0x905, kVUYA32_709 = 0xB05, kUYVY = 0x40D,
              kR10 = 0x08C;

struct Pixel {
    float b, g, r, a;  // or v, u, y, a
};

// Converts one row of four-byte pixels. Bytes and floats both hold one component per element, so
// the output has as many elements as the input, while its row takes 16 bytes per pixel. A failing
// conversion is recorded by EXPECT_EQ, since ASSERT_EQ can't be used in a function returning a
// value, and the vector is still returned.
std::vector<float> ToFloat(const std::vector<std::uint8_t>& pixels, int format, int floatFormat = kBGRA32) {
    const int width = int(pixels.size() / 4);
    std::vector<float> out(pixels.size());
    EXPECT_EQ(IR_Convert(pixels.data(), width * 4, format, out.data(), width * 16, floatFormat, width, 1, 4), 0);
    return out;
}

// The mirror of ToFloat, again for a single tightly packed row, so the byte format must have four
// bytes per pixel.
std::vector<std::uint8_t> ToBytes(const std::vector<float>& pixels, int format, int floatFormat = kBGRA32) {
    const int width = int(pixels.size() / 4);
    std::vector<std::uint8_t> out(pixels.size());
    EXPECT_EQ(IR_Convert(pixels.data(), width * 16, floatFormat, out.data(), width * 4, format, width, 1, 4), 0);
    return out;
}

TEST(RendererConvert, EightBitRoundTripsThroughFloatForEveryCode) {
    std::vector<std::uint8_t> codes(256 * 4);
    // Each channel runs through all 256 codes, but 61 apart from its neighbour: pixel 0 is 0, 61,
    // 122, 183. A channel swapped on the way therefore can't go unnoticed.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k) codes[4 * i + k] = std::uint8_t((i + 61 * k) & 255);
    // ARGB bytes are paired with both float orders, so the reordering is tested as well as the
    // scaling. The YUV pairs keep the same matrix on both sides, because crossing into RGB would
    // push many of these codes out of range and they would not come back.
    const struct {
        int bytes, floats;
    } pairs[] = {{kBGRA8, kBGRA32}, {kARGB8, kARGB32}, {kARGB8, kBGRA32}, {kVUYA8, kVUYA32}, {kVUYA8_709, kVUYA32_709}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.bytes);
        EXPECT_EQ(ToBytes(ToFloat(codes, p.bytes, p.floats), p.bytes, p.floats), codes);
    }
}

TEST(RendererConvert, FullRangeCodesAreFractionsOfWhite) {
    // The comparisons are exact, so the result must equal the correctly rounded quotient.
    // Multiplying by a rounded 1/255 could miss it in the last bit.
    const std::vector<float> f = ToFloat({0, 51, 128, 255}, kBGRA8);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 51.0f / 255.0f);
    EXPECT_EQ(f[2], 128.0f / 255.0f);
    EXPECT_EQ(f[3], 1.0f);
    // A R G B memory order lands in B G R A working order.
    const std::vector<float> g = ToFloat({255, 10, 20, 30}, kARGB8);
    EXPECT_EQ(g[0], 30.0f / 255.0f);
    EXPECT_EQ(g[1], 20.0f / 255.0f);
    EXPECT_EQ(g[2], 10.0f / 255.0f);
    EXPECT_EQ(g[3], 1.0f);
}

TEST(RendererConvert, VideoRangeEdgesMapToTheirNormalisedValues) {
    // ITU-R BT.601-7 / BT.709-6: black 16, white 235, chroma 16 .. 240 around 128.
    const std::vector<float> f = ToFloat({240, 16, 235, 255, 128, 128, 16, 0}, kVUYA8, kVUYA32);
    // (240 - 128) / 224 = 0.5, and U 16 gives (16 - 128) / 224 = -0.5. Luma uses its own scale:
    // (235 - 16) / 219 = 1.
    EXPECT_FLOAT_EQ(f[0], 0.5f);   // V 240
    EXPECT_FLOAT_EQ(f[1], -0.5f);  // U 16
    EXPECT_FLOAT_EQ(f[2], 1.0f);   // Y 235
    EXPECT_FLOAT_EQ(f[3], 1.0f);   // alpha is full range
    EXPECT_FLOAT_EQ(f[4], 0.0f);
    EXPECT_FLOAT_EQ(f[5], 0.0f);
    EXPECT_FLOAT_EQ(f[6], 0.0f);  // Y 16
    EXPECT_FLOAT_EQ(f[7], 0.0f);
    // Float results are not clamped: footroom and headroom codes leave 0 .. 1.
    const std::vector<float> g = ToFloat({255, 0, 255, 255, 0, 255, 0, 255}, kVUYA8, kVUYA32);
    EXPECT_FLOAT_EQ(g[2], (255.0f - 16.0f) / 219.0f);
    EXPECT_FLOAT_EQ(g[6], -16.0f / 219.0f);
    // V 255 lies above the nominal 240: (255 - 128) / 224 is about 0.567.
    EXPECT_FLOAT_EQ(g[0], 127.0f / 224.0f);
}

TEST(RendererConvert, FifteenBitWhiteIs32768) {
    // White is 32768, not 32767, so one half is exactly 16384 and the results can be compared
    // without tolerance.
    std::vector<std::uint16_t> s = {0, 16384, 32768, 32768};
    std::vector<float> f(4);
    ASSERT_EQ(IR_Convert(s.data(), 8, kBGRA15, f.data(), 16, kBGRA32, 1, 1, 4), 0);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 0.5f);
    EXPECT_EQ(f[2], 1.0f);
    const std::vector<float> back = {1.5f, -0.25f, 0.25f, 1.0f};
    ASSERT_EQ(IR_Convert(back.data(), 16, kBGRA32, s.data(), 8, kBGRA15, 1, 1, 4), 0);
    // 1.5 would scale to 49152, which still fits in 16 bits, so the limit at 32768 has to be
    // applied explicitly. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(s, (std::vector<std::uint16_t>{32768, 0, 8192, 32768}));
    // 15u video range: the 8-bit codes times 128.
    std::vector<std::uint16_t> yuv = {240 * 128, 16 * 128, 235 * 128, 32768};
    ASSERT_EQ(IR_Convert(yuv.data(), 8, kVUYA15, f.data(), 16, kVUYA32, 1, 1, 4), 0);
    // The offsets and spans scale by 128 too: luma gives (30080 - 2048) / 28032 = 1. Alpha doesn't
    // follow that rule; its full scale is 32768, not 255 * 128.
    EXPECT_FLOAT_EQ(f[0], 0.5f);
    EXPECT_FLOAT_EQ(f[1], -0.5f);
    EXPECT_FLOAT_EQ(f[2], 1.0f);
    EXPECT_FLOAT_EQ(f[3], 1.0f);
}

TEST(RendererConvert, IntegerResultsAreRoundedAndClamped) {
    // The first value scales to just over 0.5 and must become 1, where truncation would give 0;
    // the 1e-6 keeps it off the exact tie. 2.0 and -0.5 clamp to 255 and 0, and NaN must also end
    // as 0.
    const std::vector<float> f = {0.5f / 255.0f + 1e-6f, 254.4f / 255.0f, 2.0f, -0.5f, std::nanf(""),
                                  100.4f / 255.0f,       100.6f / 255.0f, 1.0f};
    EXPECT_EQ(ToBytes(f, kBGRA8), (std::vector<std::uint8_t>{1, 254, 255, 0, 0, 100, 101, 255}));
}

// YUV to RGB against the published matrices (BT.601-7 Table 3, BT.709-6 Table 3 items 3.2, 3.3):
// R = Y + 2(1 - Kr) V, B = Y + 2(1 - Kb) U, G = Y - 2 Kb (1 - Kb) / Kg U - 2 Kr (1 - Kr) / Kg V.
struct MatrixCase {
    int yuvFormat;
    // Only the four coefficients that vary are listed. Y always has weight 1, R takes nothing from
    // U and B nothing from V.
    double rFromV, gFromU, gFromV, bFromU;
};
// Has no state of its own; it only carries the MatrixCase to the test body.
class RendererYUVMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(RendererYUVMatrix, FloatYUVToRGBUsesThePublishedCoefficients) {
    const MatrixCase& c = GetParam();
    // U and V differ in size and sign, so swapping them or flipping a sign changes the result.
    // With BT.601, R = 0.4 - 1.402 * 0.2 = 0.1196 and B = 0.4 + 1.772 * 0.1 = 0.5772.
    const float y = 0.4f, u = 0.1f, v = -0.2f;
    const std::vector<float> yuv = {v, u, y, 0.75f};
    std::vector<float> rgb(4);
    ASSERT_EQ(IR_Convert(yuv.data(), 16, c.yuvFormat, rgb.data(), 16, kBGRA32, 1, 1, 4), 0);
    EXPECT_NEAR(rgb[2], y + c.rFromV * v, 2e-6);
    EXPECT_NEAR(rgb[1], y + c.gFromU * u + c.gFromV * v, 2e-6);
    EXPECT_NEAR(rgb[0], y + c.bFromU * u, 2e-6);
    // Alpha takes no part in the matrix, so it must come through bit for bit.
    EXPECT_EQ(rgb[3], 0.75f);
    // And back.
    std::vector<float> again(4);
    ASSERT_EQ(IR_Convert(rgb.data(), 16, kBGRA32, again.data(), 16, c.yuvFormat, 1, 1, 4), 0);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(again[k], yuv[k], 2e-6);
}

// The red and blue factors follow from the formulas above: Kr 0.299 gives 2 * 0.701 = 1.402 for
// BT.601, and Kr 0.2126 gives 2 * 0.7874 = 1.5748 for BT.709.
INSTANTIATE_TEST_SUITE_P(Matrices, RendererYUVMatrix,
                         ::testing::Values(MatrixCase{kVUYA32, 1.402, -0.344136, -0.714136, 1.772},
                                           MatrixCase{kVUYA32_709, 1.5748, -0.187324, -0.468124, 1.8556}));

TEST(RendererConvert, EightBitRedInBT601AndBT709) {
    // Full-range 8-bit red: BT.601 Y' 81, Cb 90, Cr 240; BT.709 Y' 63, Cb 102, Cr 240.
    const std::vector<std::uint8_t> red = {0, 0, 255, 255};
    std::vector<std::uint8_t> yuv(4);
    // Luma is 16 + 219 * 0.299 = 81.48, so 81; Cb is 128 - 224 * 0.299 / 1.772 = 90.2, so 90. With
    // BT.709, luma is 16 + 219 * 0.2126 = 62.56, which reaches 63 only by rounding.
    ASSERT_EQ(IR_Convert(red.data(), 4, kBGRA8, yuv.data(), 4, kVUYA8, 1, 1, 4), 0);
    EXPECT_EQ(yuv, (std::vector<std::uint8_t>{240, 90, 81, 255}));
    ASSERT_EQ(IR_Convert(red.data(), 4, kBGRA8, yuv.data(), 4, kVUYA8_709, 1, 1, 4), 0);
    EXPECT_EQ(yuv, (std::vector<std::uint8_t>{240, 102, 63, 255}));
    // Video white and black to full-range RGB.
    const std::vector<std::uint8_t> whiteBlack = {128, 128, 235, 255, 128, 128, 16, 255};
    std::vector<std::uint8_t> rgb(8);
    ASSERT_EQ(IR_Convert(whiteBlack.data(), 8, kVUYA8_709, rgb.data(), 8, kBGRA8, 2, 1, 4), 0);
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
}

TEST(RendererConvert, BetweenYUVMatrices) {
    // BT.601 to BT.709 passes through RGB: grey stays grey, colours change their chroma.
    const std::vector<float> grey = {0.0f, 0.0f, 0.3f, 1.0f, 0.2f, -0.1f, 0.5f, 1.0f};
    std::vector<float> out(8), rgb601(8), rgb709(8);
    ASSERT_EQ(IR_Convert(grey.data(), 32, kVUYA32, out.data(), 32, kVUYA32_709, 2, 1, 4), 0);
    EXPECT_NEAR(out[0], 0.0f, 1e-7);
    EXPECT_NEAR(out[1], 0.0f, 1e-7);
    EXPECT_NEAR(out[2], 0.3f, 1e-7);
    ASSERT_EQ(IR_Convert(grey.data(), 32, kVUYA32, rgb601.data(), 32, kBGRA32, 2, 1, 4), 0);
    ASSERT_EQ(IR_Convert(out.data(), 32, kVUYA32_709, rgb709.data(), 32, kBGRA32, 2, 1, 4), 0);
    // Changing the matrix recodes a colour without altering it, so decoding each version with its
    // own matrix must give the same RGB. This is what checks the second, coloured pixel.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(rgb601[k], rgb709[k], 2e-6);
}

TEST(RendererConvert, InPlaceBetweenFloatLayouts) {
    std::vector<float> p = {-0.1f, 0.2f, 0.5f, 0.25f, 0.3f, -0.05f, 0.7f, 1.0f};
    const std::vector<float> original = p;
    // Source and destination pixels share the same 16 bytes, so all components of a pixel must be
    // read before any is written.
    ASSERT_EQ(IR_Convert(p.data(), 32, kVUYA32_709, p.data(), 32, kBGRA32, 2, 1, 4), 0);
    EXPECT_NEAR(p[2], 0.5f + 1.5748f * -0.1f, 2e-6);
    ASSERT_EQ(IR_Convert(p.data(), 32, kBGRA32, p.data(), 32, kVUYA32_709, 2, 1, 4), 0);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(p[k], original[k], 2e-6);
    // ARGB to BGRA in place reverses each pixel.
    std::vector<float> q = {1.0f, 0.1f, 0.2f, 0.3f};
    ASSERT_EQ(IR_Convert(q.data(), 16, kARGB32, q.data(), 16, kBGRA32, 1, 1, 4), 0);
    EXPECT_EQ(q, (std::vector<float>{0.3f, 0.2f, 0.1f, 1.0f}));
}

TEST(RendererConvert, InPlaceIntoWiderPixels) {
    // Same buffer and row bytes, 8-bit into float: the row is large enough for the float pixels.
    const int width = 300;
    // Each row is 4800 bytes, of which the 8-bit source pixels fill only the first 1200.
    std::vector<std::uint8_t> buffer(std::size_t(width) * 16 * 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < width * 4; ++i) buffer[std::size_t(y) * width * 16 + i] = std::uint8_t(i * 7 + y);
    std::vector<std::uint8_t> expected(std::size_t(width) * 4 * 2);
    // The source pixels must be saved first, since the conversion overwrites them.
    for (int y = 0; y < 2; ++y)
        std::memcpy(&expected[std::size_t(y) * width * 4], &buffer[std::size_t(y) * width * 16],
                    std::size_t(width) * 4);
    // The first float pixel covers bytes 0 to 15, where source pixels 0 to 3 lie. Writing left to
    // right without buffering would destroy pixels 1 to 3 before they are read.
    ASSERT_EQ(IR_Convert(buffer.data(), width * 16, kBGRA8, buffer.data(), width * 16, kBGRA32, width, 2, 4), 0);
    std::vector<std::uint8_t> back(expected.size());
    ASSERT_EQ(IR_Convert(buffer.data(), width * 16, kBGRA32, back.data(), width * 4, kBGRA8, width, 2, 4), 0);
    EXPECT_EQ(back, expected);
}

TEST(RendererConvert, OverlappingRowsBehaveLikeMemmove) {
    // One frame shifted down by a line onto itself.
    std::vector<std::uint8_t> frame(4 * 3 * 4);
    // All 48 bytes are distinct, so any misplaced or repeated row shows.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint8_t(i);
    const std::vector<std::uint8_t> original = frame;
    // Destination row 0 is source row 1. A plain top-down copy would overwrite each row before
    // reading it and repeat the first row throughout.
    ASSERT_EQ(IR_Convert(frame.data(), 12, kBGRA8, frame.data() + 12, 12, kBGRA8, 3, 3, 4), 0);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 36, frame.begin() + 12));
}

TEST(RendererConvert, AlphaHandlingVariants) {
    const std::vector<float> straight = {0.2f, 0.4f, 0.8f, 0.5f};
    std::vector<float> out(4);
    // Straight to premultiplied and back.
    ASSERT_EQ(IR_Convert(straight.data(), 16, 0x104, out.data(), 16, 0x108, 1, 1, 4), 0);
    // Colour is multiplied by alpha, 0.2 * 0.5 = 0.1, while alpha itself stays 0.5. The way back
    // divides by it.
    EXPECT_FLOAT_EQ(out[0], 0.1f);
    EXPECT_FLOAT_EQ(out[2], 0.4f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    std::vector<float> back(4);
    ASSERT_EQ(IR_Convert(out.data(), 16, 0x108, back.data(), 16, 0x104, 1, 1, 4), 0);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(back[k], straight[k]);
    // Alpha ignored: treated as opaque and written as the maximum.
    ASSERT_EQ(IR_Convert(straight.data(), 16, 0x10C, out.data(), 16, 0x104, 1, 1, 4), 0);
    EXPECT_EQ(out[3], 1.0f);
    const std::vector<std::uint8_t> padded = {10, 20, 30, 0};
    std::vector<std::uint8_t> bgra(4);
    ASSERT_EQ(IR_Convert(padded.data(), 4, kBGRX8, bgra.data(), 4, kBGRA8, 1, 1, 4), 0);
    EXPECT_EQ(bgra, (std::vector<std::uint8_t>{10, 20, 30, 255}));
    // The temporary vector lives until the end of the full expression, so its pointer stays valid
    // during the call. The colours stay 1, 2, 3: the discarded alpha of 7 must not scale them.
    ASSERT_EQ(IR_Convert(std::vector<std::uint8_t>{1, 2, 3, 7}.data(), 4, kBGRA8, bgra.data(), 4, kBGRX8, 1, 1, 4), 0);
    EXPECT_EQ(bgra, (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(RendererConvert, PackedFourTwoTwo) {
    // U Y0 V Y1: both pixels of a pair share the chroma; writing averages the pair's chroma.
    const std::vector<std::uint8_t> pair = {16, 235, 240, 16, 128, 126, 128, 130};
    std::vector<float> f(16);
    // Two pixels share four bytes, so four pixels take 8 bytes in this layout and 64 as floats.
    ASSERT_EQ(IR_Convert(pair.data(), 8, kUYVY, f.data(), 64, kVUYA32, 4, 1, 4), 0);
    EXPECT_FLOAT_EQ(f[0], 0.5f);   // V
    EXPECT_FLOAT_EQ(f[1], -0.5f);  // U
    EXPECT_FLOAT_EQ(f[2], 1.0f);   // Y0
    EXPECT_FLOAT_EQ(f[4], 0.5f);
    EXPECT_FLOAT_EQ(f[6], 0.0f);  // Y1
    // The packed layout holds no alpha, so it reads as opaque.
    EXPECT_EQ(f[3], 1.0f);
    std::vector<std::uint8_t> back(8);
    ASSERT_EQ(IR_Convert(f.data(), 64, kVUYA32, back.data(), 8, kUYVY, 4, 1, 4), 0);
    // Both pixels of each pair carry the same chroma here, so averaging loses nothing and the
    // bytes return exactly.
    EXPECT_EQ(back, pair);
    const std::vector<float> two = {0.1f, 0.2f, 0.5f, 1.0f, 0.3f, 0.0f, 0.5f, 1.0f};
    ASSERT_EQ(IR_Convert(two.data(), 32, kVUYA32, back.data(), 4, kUYVY, 2, 1, 4), 0);
    // The U values 0.2 and 0.0 average to 0.1, giving 150.4 and so 150; V averages 0.1 and 0.3 to
    // 0.2, giving 172.8 and so 173.
    EXPECT_EQ(back[0], std::uint8_t(std::lround(128 + 224 * 0.1)));  // mean U 0.1
    EXPECT_EQ(back[2], std::uint8_t(std::lround(128 + 224 * 0.2)));  // mean V 0.2
    // An odd width writes the last pair from its one pixel.
    std::vector<std::uint8_t> odd(4, 0);
    ASSERT_EQ(IR_Convert(two.data(), 16, kVUYA32, odd.data(), 4, kUYVY, 1, 1, 4), 0);
    // Bytes 1 and 3 are the two luma slots; with no second pixel, both take the luma of the first.
    // The row still needs a whole four-byte pair.
    EXPECT_EQ(odd[1], odd[3]);
}

TEST(RendererConvert, PackedTenBitRGB) {
    // Red sits in bits 20 to 29, green in 10 to 19 and blue in 0 to 9. Three different values
    // expose swapped fields.
    const std::uint32_t word = (1023u << 20) | (512u << 10) | 1u;
    std::vector<float> f(4);
    ASSERT_EQ(IR_Convert(&word, 4, kR10, f.data(), 16, kBGRA32, 1, 1, 4), 0);
    EXPECT_FLOAT_EQ(f[2], 1.0f);
    EXPECT_FLOAT_EQ(f[1], 512.0f / 1023.0f);
    EXPECT_FLOAT_EQ(f[0], 1.0f / 1023.0f);
    EXPECT_EQ(f[3], 1.0f);
    // Starting from all ones shows that the two top bits are written as zero rather than left
    // alone.
    std::uint32_t back = 0xFFFFFFFFu;
    ASSERT_EQ(IR_Convert(f.data(), 16, kBGRA32, &back, 4, kR10, 1, 1, 4), 0);
    EXPECT_EQ(back, word);
}

TEST(RendererConvert, BadInputIsRejectedAndWritesNothing) {
    // The fill value makes any write to the destination visible in the comparisons with untouched.
    std::vector<std::uint8_t> src(64, 7), dst(64, 0xAB);
    const std::vector<std::uint8_t> untouched = dst;
    // An unknown format must give this specific code, on either side; the cases below only require
    // a negative result.
    EXPECT_EQ(IR_Convert(src.data(), 16, 0x7777, dst.data(), 16, kBGRA8, 4, 4, 4), kIRErrorUnsupportedFormat);
    EXPECT_EQ(IR_Convert(src.data(), 16, kBGRA8, dst.data(), 16, 0x2004, 4, 4, 4), kIRErrorUnsupportedFormat);
    EXPECT_LT(IR_Convert(nullptr, 16, kBGRA8, dst.data(), 16, kBGRA8, 4, 4, 4), 0);
    EXPECT_LT(IR_Convert(src.data(), 16, kBGRA8, nullptr, 16, kBGRA8, 4, 4, 4), 0);
    EXPECT_LT(IR_Convert(src.data(), 16, kBGRA8, dst.data(), 16, kBGRA8, -1, 4, 4), 0);
    EXPECT_LT(IR_Convert(src.data(), 16, kBGRA8, dst.data(), 16, kBGRA8, 4, -4, 4), 0);
    // Four 8-bit pixels need 16 bytes, so a stride of 12 is too short for the width.
    EXPECT_LT(IR_Convert(src.data(), 12, kBGRA8, dst.data(), 16, kBGRA8, 4, 4, 4), 0);   // rows overlap
    EXPECT_LT(IR_Convert(src.data(), 16, kBGRA8, dst.data(), 16, kBGRA32, 4, 4, 4), 0);  // 64-byte rows needed
    EXPECT_EQ(dst, untouched);
    // Nothing to do is a success.
    EXPECT_EQ(IR_Convert(src.data(), 16, kBGRA8, dst.data(), 16, kBGRA8, 0, 4, 4), 0);
    // With zero height even null pointers and zero row bytes are accepted, although a null pointer
    // is an error above when there are pixels to convert. The check for an empty size therefore
    // has to take precedence.
    EXPECT_EQ(IR_Convert(nullptr, 0, kBGRA8, nullptr, 0, kBGRA8, 4, 0, 4), 0);
    EXPECT_EQ(dst, untouched);
}

}  // namespace
