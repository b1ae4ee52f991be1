// SPDX-License-Identifier: BSD-3-Clause
// The batch form of a curve object that the tables did not make: it must run the object's own
// function on every pixel, exactly as calling the object pixel by pixel does.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kernels/TransferKernels.h"

namespace CSC {
namespace {

// A curve of the caller's own: doubles each channel and adds the gamma.
void DoubleAndAddGamma(float* channels, float gamma) {
    for (int c = 0; c < 3; ++c) channels[c] = 2.0f * channels[c] + gamma;
}

TEST(CurveObjectBatch, ACurveWithoutATableIdRunsItsOwnFunction) {
    const TransferCurve own(DoubleAndAddGamma, CurveId::kNone);
    ASSERT_FALSE(own.empty());
    for (int count : {1, 3, 130}) {
        SCOPED_TRACE(count);
        std::vector<std::array<float, 4>> batch(count), single(count);
        for (int i = 0; i < count; ++i) batch[i] = single[i] = {0.1f * i, 0.5f, -0.25f * i, 0.75f};
        ApplyTransferCurveToPixels(own, batch[0].data(), count, 2.4f);
        for (auto& pixel : single) own(pixel.data(), 2.4f);
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(batch[i][c], single[i][c]) << "pixel " << i << " channel " << c;
        }
    }
}

}  // namespace
}  // namespace CSC
