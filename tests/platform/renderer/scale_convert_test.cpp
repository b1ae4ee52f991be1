// SPDX-License-Identifier: BSD-3-Clause
// IR_ScaleConvert: filters by quality, constants preserved, fields kept apart, bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer.h"

namespace {

// Calls IR_ScaleConvert on small made-up frames and checks the return code and the pixels it
// writes. The arguments describe the source and then the destination, each as pointer, row stride
// in bytes, width, height, pixel format and field type; the last argument is the quality, which
// picks the filter. Expected values come from the source pattern by arithmetic, so there are no
// reference images. Each test fills its own buffers and shares only these format constants, so the
// order of the tests does not matter.
constexpr int kBGRA8 = 0x004, kBGRA32 = 0x104, kVUYA8 = 0x805;

// Source width and height, then destination width and height, in pixels.
struct Size {
    int sw, sh, dw, dh;
};

// Runs once for each pair of size and quality; the five sizes and four qualities listed below give
// 20 cases.
class RendererScaleConstant : public ::testing::TestWithParam<std::tuple<Size, int>> {};

TEST_P(RendererScaleConstant, ConstantFrameStaysConstant) {
    const Size s = std::get<0>(GetParam());
    const int quality = std::get<1>(GetParam());
    std::vector<std::uint8_t> src(std::size_t(s.sw) * s.sh * 4);
    // The four channels differ, so a swapped or mixed channel is noticed as well as a wrong
    // weight.
    for (std::size_t i = 0; i < src.size(); i += 4) src[i] = 13, src[i + 1] = 200, src[i + 2] = 77, src[i + 3] = 255;
    std::vector<std::uint8_t> dst(std::size_t(s.dw) * s.dh * 4, 0);
    ASSERT_EQ(IR_ScaleConvert(src.data(), s.sw * 4, s.sw, s.sh, kBGRA8, 0, dst.data(), s.dw * 4, s.dw, s.dh, kBGRA8, 0,
                              quality),
              0);
    // A weighted mean of equal values is that value whatever the filter, so the 8-bit result is
    // compared without tolerance.
    for (std::size_t i = 0; i < dst.size(); i += 4) {
        ASSERT_EQ(dst[i], 13) << i;
        ASSERT_EQ(dst[i + 1], 200) << i;
        ASSERT_EQ(dst[i + 2], 77) << i;
        ASSERT_EQ(dst[i + 3], 255) << i;
    }
    // In float, to within rounding of the normalised weights.
    std::vector<float> fsrc(std::size_t(s.sw) * s.sh * 4, 0.3f), fdst(std::size_t(s.dw) * s.dh * 4, 0.0f);
    // A pixel is four floats here, hence strides of 16 bytes per pixel instead of 4.
    ASSERT_EQ(IR_ScaleConvert(fsrc.data(), s.sw * 16, s.sw, s.sh, kBGRA32, 0, fdst.data(), s.dw * 16, s.dw, s.dh,
                              kBGRA32, 0, quality),
              0);
    for (float v : fdst) ASSERT_NEAR(v, 0.3f, 1e-6f);
}

// The sizes cover plain doubling, reduction by uneven factors, widening while the height shrinks
// to one line, a single source pixel spread over 81, and a reduction of more than 33 times in
// width.
INSTANTIATE_TEST_SUITE_P(Sizes, RendererScaleConstant,
                         ::testing::Combine(::testing::Values(Size{8, 6, 16, 12}, Size{16, 12, 5, 7}, Size{7, 3, 29, 1},
                                                              Size{1, 1, 9, 9}, Size{100, 40, 3, 2}),
                                            ::testing::Values(1, 3, 4, 5)));

TEST(RendererScale, NearestDoublingRepeatsEachPixel) {
    const int w = 4, h = 3;
    std::vector<std::uint8_t> src(w * h * 4);
    // The first channel runs from 0 to 110 in steps of 10, so each source pixel is unique and a
    // shift by one shows. Destination pixel (5, 3), for example, must come from source pixel (2,
    // 1), which holds 60.
    for (int i = 0; i < w * h; ++i) src[4 * i] = std::uint8_t(10 * i), src[4 * i + 3] = 255;
    std::vector<std::uint8_t> dst(2 * w * 2 * h * 4);
    ASSERT_EQ(IR_ScaleConvert(src.data(), w * 4, w, h, kBGRA8, 0, dst.data(), 2 * w * 4, 2 * w, 2 * h, kBGRA8, 0, 1),
              0);
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            ASSERT_EQ(dst[(y * 2 * w + x) * 4], src[((y / 2) * w + x / 2) * 4]) << x << "," << y;
}

TEST(RendererScale, BilinearHalvingAveragesPairs) {
    // A 2:1 reduction with the tent filter spans each pair and a quarter of its neighbours.
    std::vector<float> src = {0, 0, 0, 1, 4, 4, 4, 1, 8, 8, 8, 1, 12, 12, 12, 1};
    std::vector<float> dst(8);
    ASSERT_EQ(IR_ScaleConvert(src.data(), 64, 4, 1, kBGRA32, 0, dst.data(), 32, 2, 1, kBGRA32, 0, 4), 0);
    // Centres at source 0.5 and 2.5: weights 1/8 3/8 3/8 1/8 over the edge-replicated row.
    EXPECT_NEAR(dst[0], (0 * 1 + 0 * 3 + 4 * 3 + 8 * 1) / 8.0, 1e-5);
    // The row is extended with its last pixel, so 12 counts once more with weight 1: (4 + 24 + 36
    // + 12) / 8 = 9.5.
    EXPECT_NEAR(dst[4], (4 * 1 + 8 * 3 + 12 * 3 + 12 * 1) / 8.0, 1e-5);
    // Alpha is 1 in all source pixels, so this holds only if the weights add up to one.
    EXPECT_NEAR(dst[3], 1.0f, 1e-6);
}

TEST(RendererScale, InterlacedPicturesScaleEachFieldOnItsOwn) {
    // Even lines 40, odd lines 200: a vertical reduction of an interlaced picture keeps them apart.
    const int w = 2, sh = 8, dh = 4;
    std::vector<std::uint8_t> src(w * sh * 4);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) src[(y * w + x) * 4 + k] = std::uint8_t(y % 2 ? 200 : 40);
    for (int fieldType : {1, 2}) {
        std::vector<std::uint8_t> dst(w * dh * 4, 0);
        ASSERT_EQ(IR_ScaleConvert(src.data(), w * 4, w, sh, kBGRA8, fieldType, dst.data(), w * 4, w, dh, kBGRA8,
                                  fieldType, 4),
                  0);
        for (int y = 0; y < dh; ++y) EXPECT_EQ(dst[y * w * 4], y % 2 ? 200 : 40) << y;
    }
    // A progressive picture mixes the lines.
    std::vector<std::uint8_t> mixed(w * dh * 4, 0);
    ASSERT_EQ(IR_ScaleConvert(src.data(), w * 4, w, sh, kBGRA8, 0, mixed.data(), w * 4, w, dh, kBGRA8, 0, 4), 0);
    EXPECT_GT(mixed[0], 40);
    EXPECT_LT(mixed[0], 200);
}

TEST(RendererScale, ConvertsWhileScaling) {
    std::vector<std::uint8_t> src(4 * 4 * 4);
    // The bytes are V, U, Y, A: neutral chroma, luma at the top of the video range and full alpha.
    // That is opaque white, so all four float channels must be 1.
    for (std::size_t i = 0; i < src.size(); i += 4) src[i] = 128, src[i + 1] = 128, src[i + 2] = 235, src[i + 3] = 255;
    std::vector<float> dst(2 * 2 * 4);
    ASSERT_EQ(IR_ScaleConvert(src.data(), 16, 4, 4, kVUYA8, 0, dst.data(), 32, 2, 2, kBGRA32, 0, 4), 0);
    for (float v : dst) EXPECT_NEAR(v, 1.0f, 1e-6f);
}

TEST(RendererScale, ZeroSizesDoNothingAndBadInputFails) {
    std::vector<std::uint8_t> src(64, 9), dst(64, 0xCD);
    const std::vector<std::uint8_t> untouched = dst;
    // An empty picture counts as success. The next calls show that a zero destination height is
    // enough, and that null pointers are accepted when there are no pixels.
    EXPECT_EQ(IR_ScaleConvert(src.data(), 16, 0, 4, kBGRA8, 0, dst.data(), 16, 0, 4, kBGRA8, 0, 4), 0);
    EXPECT_EQ(IR_ScaleConvert(src.data(), 16, 4, 4, kBGRA8, 0, dst.data(), 16, 4, 0, kBGRA8, 0, 4), 0);
    EXPECT_EQ(IR_ScaleConvert(nullptr, 0, 0, 0, kBGRA8, 0, nullptr, 0, 0, 0, kBGRA8, 0, 4), 0);
    // An unknown format gives the same code, -16, whether it belongs to the source or the
    // destination.
    EXPECT_EQ(IR_ScaleConvert(src.data(), 16, 4, 4, 0x7777, 0, dst.data(), 16, 4, 4, kBGRA8, 0, 4), -16);
    EXPECT_EQ(IR_ScaleConvert(src.data(), 16, 4, 4, kBGRA8, 0, dst.data(), 16, 4, 4, 0, 0, 4), -16);
    EXPECT_LT(IR_ScaleConvert(src.data(), 16, -4, 4, kBGRA8, 0, dst.data(), 16, 4, 4, kBGRA8, 0, 4), 0);
    EXPECT_LT(IR_ScaleConvert(nullptr, 16, 4, 4, kBGRA8, 0, dst.data(), 16, 2, 2, kBGRA8, 0, 4), 0);
    // Four pixels of 4 bytes need a stride of 16, so 8 is refused; in the next call two pixels
    // need 8 and get 4.
    EXPECT_LT(IR_ScaleConvert(src.data(), 8, 4, 4, kBGRA8, 0, dst.data(), 16, 2, 2, kBGRA8, 0, 4), 0);
    EXPECT_LT(IR_ScaleConvert(src.data(), 16, 4, 4, kBGRA8, 0, dst.data(), 4, 2, 2, kBGRA8, 0, 4), 0);
    // All calls above share dst, so one comparison shows that none of them wrote a byte, not even
    // before failing.
    EXPECT_EQ(dst, untouched);
}

}  // namespace
