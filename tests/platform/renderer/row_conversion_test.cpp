// SPDX-License-Identifier: BSD-3-Clause
// Prepared row conversions over whole frames against the row operations they stand in for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "renderer.h"
#include "support/instruction_sets.h"

namespace {

using IR::CSMatrix;
using IR::RowSamples;

constexpr int kWidth = 83;  // a whole chunk of every kernel and a partial one
constexpr int kHeight = 5;
constexpr int kRowFloats = 4 * kWidth + 12;  // rows with padding after them
constexpr std::ptrdiff_t kRowBytes = kRowFloats * sizeof(float);

// Codes over the signed range with an alpha of their own, row by row different.
std::vector<float> Frame() {
    std::vector<float> frame(std::size_t(kRowFloats) * kHeight, -9.0f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                frame[std::size_t(y) * kRowFloats + 4 * x + c] =
                    c == 3 ? 0.25f + x : float((x * 7 + y * 13 + c * 29) % 97) / 80.0f - 0.1f;
    return frame;
}

struct Case {
    const char* name;
    int space;  // 0 PQ, 1 HLG, 2 BT.2020, 3 BT.709
    bool fromRec709;
    float scale;
};

const IR::ColorSpace& SpaceOf(int which) {
    static const IR::PQColorSpace pq(false, false);
    static const IR::HLGColorSpace hlg;
    static const IR::Rec2020ColorSpace rec2020;
    static const IR::Rec709ColorSpace rec709;
    const IR::ColorSpace* spaces[] = {&pq, &hlg, &rec2020, &rec709};
    return *spaces[which];
}

class PreparedRows : public CappedInstructionSet {};

// One call over every row gives the floats of the row operation on each row, in place and from
// one frame into another; the padding between rows is not touched.
TEST_P(PreparedRows, AreTheRowOperationsRowByRow) {
    const Case cases[] = {{"709 to PQ", 0, true, 203.0f},  {"PQ to 709", 0, false, 1.0f / 203.0f},
                          {"709 to HLG", 1, true, 203.0f}, {"HLG to 709", 1, false, 1.0f / 203.0f},
                          {"709 to 2020", 2, true, 1.0f},  {"2020 to 709", 2, false, 1.0f},
                          {"709 identity", 3, true, 1.0f}, {"709 scaled", 3, false, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IR::ColorSpace& space = SpaceOf(c.space);
        const CSMatrix scale(c.scale);
        const std::vector<float> source = Frame();
        std::vector<float> expected = source;
        for (int y = 0; y < kHeight; ++y) {
            float* row = expected.data() + std::size_t(y) * kRowFloats;
            if (c.fromRec709)
                space.ConvertPixelsFromRec709(row, row, kWidth, false, scale);
            else
                space.ConvertPixelsToRec709(row, row, kWidth, false, scale);
        }
        const IR::RowConversion rows = c.fromRec709 ? space.PrepareFromRec709(scale) : space.PrepareToRec709(scale);
        std::vector<float> inPlace = source;
        rows.Run(inPlace.data(), kRowBytes, kWidth, kHeight);
        EXPECT_EQ(0, std::memcmp(inPlace.data(), expected.data(), expected.size() * sizeof(float)));
        std::vector<float> copy(source.size(), -9.0f);
        rows.Run(source.data(), kRowBytes, copy.data(), kRowBytes, kWidth, kHeight);
        EXPECT_EQ(0, std::memcmp(copy.data(), expected.data(), expected.size() * sizeof(float)));
    }
}

// V U Y A sides are the YUV row operations around the row operation: IR_Convert's BT.709 matrix on
// the BT.709 side, the BT.2020 luma weights on the other.
TEST_P(PreparedRows, YUVSidesAreTheYUVRowsAroundTheRowOperation) {
    const IR::PQColorSpace pq(false, false);
    const IR::Rec2020ColorSpace yuv2020;
    const int rowBytes = kWidth * 16;
    for (const bool fromRec709 : {true, false}) {
        SCOPED_TRACE(fromRec709 ? "from BT.709" : "to BT.709");
        std::vector<float> source = Frame();
        std::vector<float> expected = source;
        for (int y = 0; y < kHeight; ++y) {
            float* row = expected.data() + std::size_t(y) * kRowFloats;
            if (fromRec709) {
                IR_Convert(row, rowBytes, kIRFormat_VUYA_32f_709, row, rowBytes, kIRFormat_BGRA_32f, kWidth, 1,
                           kIRConvertFlags);
                pq.ConvertPixelsFromRec709(row, row, kWidth, false, CSMatrix(203.0f));
                yuv2020.ConvertPixelsFromRGBtoYUV(row, row, kWidth);
            } else {
                yuv2020.ConvertPixelsFromYUVtoRGB(row, row, kWidth);
                pq.ConvertPixelsToRec709(row, row, kWidth, false, CSMatrix(1.0f / 203.0f));
                IR_Convert(row, rowBytes, kIRFormat_BGRA_32f, row, rowBytes, kIRFormat_VUYA_32f_709, kWidth, 1,
                           kIRConvertFlags);
            }
        }
        const IR::RowConversion rows =
            fromRec709 ? pq.PrepareFromRec709(CSMatrix(203.0f), RowSamples::kVUYA709, RowSamples::kVUYA2020)
                       : pq.PrepareToRec709(CSMatrix(1.0f / 203.0f), RowSamples::kVUYA2020, RowSamples::kVUYA709);
        std::vector<float> copy(source.size(), -9.0f);
        rows.Run(source.data(), kRowBytes, copy.data(), kRowBytes, kWidth, kHeight);
        EXPECT_EQ(0, std::memcmp(copy.data(), expected.data(), expected.size() * sizeof(float)));
        rows.Run(source.data(), kRowBytes, kWidth, kHeight);
        EXPECT_EQ(0, std::memcmp(source.data(), expected.data(), expected.size() * sizeof(float)));
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, PreparedRows, EveryInstructionSet(), InstructionSetName);

// Float V U Y A samples may hold any value: the matrix meets them only within the light limit, so
// huge ones come out as the limit's result, finite, and a NaN stays in its own pixel.
TEST(PreparedRowsSamples, HugeYUVSamplesGiveTheLimitsResult) {
    const IR::PQColorSpace pq(false, false);
    const IR::RowConversion rows = pq.PrepareToRec709(CSMatrix(1.0f / 203.0f), RowSamples::kVUYA2020);
    std::vector<float> huge = {0.0f, 3e38f, 0.5f, 1.0f, -3e38f, 0.0f, 3e38f, 1.0f};
    std::vector<float> atLimit = {0.0f, 4294967296.0f, 0.5f, 1.0f, -4294967296.0f, 0.0f, 4294967296.0f, 1.0f};
    rows.Run(huge.data(), 0, 2, 1);
    rows.Run(atLimit.data(), 0, 2, 1);
    for (std::size_t i = 0; i < huge.size(); ++i) {
        EXPECT_TRUE(std::isfinite(huge[i])) << i;
        EXPECT_EQ(huge[i], atLimit[i]) << i;
    }
}

TEST(PreparedRowsSamples, AnEmptyConversionLeavesTheRowsAlone) {
    std::vector<float> frame = Frame();
    const std::vector<float> before = frame;
    IR::RowConversion().Run(frame.data(), kRowBytes, kWidth, kHeight);
    EXPECT_EQ(frame, before);
    EXPECT_TRUE(IR::RowConversion().empty());
}

#if defined(__SSE__)
// Subnormals count as zero during the call; the caller's mode comes back afterwards.
TEST(PreparedRowsSamples, LeaveTheCallersFloatingPointModeAsItWas) {
    constexpr unsigned kControlBits = ~0x3Fu;  // the low six are the sticky exception flags
    const unsigned before = _mm_getcsr() & kControlBits;
    std::vector<float> frame = Frame();
    IR::HLGColorSpace()
        .PrepareFromRec709(CSMatrix(203.0f), RowSamples::kVUYA709, RowSamples::kVUYA2020)
        .Run(frame.data(), kRowBytes, kWidth, kHeight);
    EXPECT_EQ(_mm_getcsr() & kControlBits, before);
}
#endif

}  // namespace
