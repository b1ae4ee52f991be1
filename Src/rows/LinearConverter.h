// SPDX-License-Identifier: BSD-3-Clause
// One side of a model colour space: coded samples to linear-light RGB in the space's own
// primaries (direction 1) or back (direction 2), with the YUV and ICtCp matrices, the transfer
// curve and the clamp before YUV encoding. Built once, read-only afterwards: the constructor
// decides the steps, the conversions only run them.
#pragma once

#include <cstdint>

#include "rows/RowPlan.h"
#include "curves/TransferCurve.h"
#include "kernels/TransferKernels.h"
#include "mediaframework.h"
#include "renderer.h"

namespace CSC {

class LinearConverter {
public:
    static constexpr int kDecode = 1;
    static constexpr int kEncode = 2;
    static constexpr std::int32_t kReady = 1;
    static constexpr std::int32_t kNotReady = 2;

    LinearConverter(const zel::TaggedColorSpace& tags, zel::PixelFormat pixelFormat, bool linearSamples, int direction);

    // One working pixel (four floats) in place. 0, or 0x80000000 when not ready (pixel untouched).
    int ConvertPixel(float* pixel) const;
    // count working pixels, 16 bytes apart, in place: the same steps as ConvertPixel on each.
    int ConvertPixels(float* pixels, int count) const;

    std::int32_t state() const { return state_; }
    bool IsReady() const { return state_ == kReady; }
    float gamma() const { return gamma_; }
    int direction() const { return direction_; }
    const zel::TaggedColorSpace& tags() const { return tags_; }
    // The bounds R'G'B' is clamped to before YUV encoding (alpha always to 0 and 1).
    float clampLow() const { return clampLow_; }
    float clampHigh() const { return clampHigh_; }
    bool clampsBeforeYuv() const { return clampsBeforeYuv_; }
    // The curves of the side's tags (for ICtCp coded from the other light, that light's curves)
    // and the ICtCp adjustment between the lights, when there is one.
    const TransferCurve& decodeCurve() const { return decodeCurve_; }
    const TransferCurve& encodeCurve() const { return encodeCurve_; }
    const TransferCurve& preEncodeAdjustment() const { return preEncodeAdjustment_; }
    const TransferCurve& postDecodeAdjustment() const { return postDecodeAdjustment_; }

    // The steps ConvertPixels runs, in order; empty when the side is not ready or has nothing to do.
    const RowPlan& Steps() const { return steps_; }
    // A ready side whose pixels only go through one curve (RGB samples, no matrix, no clamp)
    // answers that curve's runner; a ready side with nothing to do the identity's; else null.
    const CurveRunner* OnlyCurve() const { return onlyCurve_ ? &curve_ : nullptr; }

private:
    // The constructor's steps, in order; a step that answers false leaves the side not ready.
    bool ChooseCurves();      // the tags' gamma and curves, for a format we convert
    bool ChooseICtCpLight();  // ICtCp coded from the other light: its adjustment and curves
    void ChooseClamps();
    void BuildSteps(bool ictcp);

    zel::TaggedColorSpace tags_;
    zel::PixelFormat pixelFormat_;
    bool linearSamples_;
    std::int32_t state_ = kNotReady;
    float gamma_ = 2.4f;
    int direction_;
    bool clampsBeforeYuv_ = false;
    float clampLow_ = 0.0f;
    float clampHigh_ = 1.0f;
    TransferCurve decodeCurve_;
    TransferCurve encodeCurve_;
    TransferCurve preEncodeAdjustment_;
    TransferCurve postDecodeAdjustment_;
    CurveRunner curve_;
    bool onlyCurve_ = false;
    RowPlan steps_;
};

}  // namespace CSC
