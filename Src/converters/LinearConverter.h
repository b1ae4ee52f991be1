// One side of a model colour space: coded samples to linear-light RGB in the space's own
// primaries (direction 1) or back (direction 2), with the YUV and ICtCp matrices, the transfer
// curve and the clamp before YUV encoding. Built once, read-only afterwards.
#pragma once

#include <cstdint>

#include "converters/TransferFunctions.h"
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
    // count working pixels, 16 bytes apart, in place: the same steps as ConvertPixel on each, with
    // the curve run over the whole run of pixels at once.
    int ConvertPixels(float* pixels, int count) const;

    std::int32_t state() const { return state_; }
    bool IsReady() const { return state_ == kReady; }
    float gamma() const { return gamma_; }
    int direction() const { return direction_; }
    const zel::TaggedColorSpace& tags() const { return tags_; }
    const TransferCurve& decodeCurve() const { return decodeCurve_; }
    const TransferCurve& encodeCurve() const { return encodeCurve_; }
    const TransferCurve& preEncodeAdjustment() const { return preEncodeAdjustment_; }
    const TransferCurve& postDecodeAdjustment() const { return postDecodeAdjustment_; }
    const IR::CSMatrix& yuvMatrix() const { return yuvMatrix_; }
    const IR::CSMatrix& lmsMatrix() const { return lmsMatrix_; }
    bool hasYuvMatrix() const { return hasYuvMatrix_; }
    bool linearSamples() const { return linearSamples_; }
    // The curve the pixels see, if any: kNone when the samples are linear or the side not ready.
    CurveId ActiveCurve() const;
    // True when a pixel only goes through ActiveCurve(): RGB samples, no matrix, no clamp.
    bool IsCurveOnly() const;
    // The bounds R'G'B' is clamped to before YUV encoding (alpha always to 0 and 1).
    float clampLow() const { return clampLow_; }
    float clampHigh() const { return clampHigh_; }
    bool clampsBeforeYuv() const { return hasYuvMatrix_ && clampsBeforeYuv_; }

private:
    bool IsIctcp() const;
    void Clamp(float* pixel) const;

    zel::TaggedColorSpace tags_;
    zel::PixelFormat pixelFormat_;
    bool linearSamples_;
    IR::CSMatrix yuvMatrix_{1.0f};
    bool hasYuvMatrix_ = false;
    IR::CSMatrix lmsMatrix_{1.0f};
    TransferCurve decodeCurve_;
    TransferCurve encodeCurve_;
    std::int32_t state_ = kNotReady;
    float gamma_ = 2.4f;
    int direction_;
    TransferCurve preEncodeAdjustment_;
    // The inverse of preEncodeAdjustment_ for decoding: applied to RGB after the LMS matrix, so
    // that decoding ICtCp undoes its encoding.
    TransferCurve postDecodeAdjustment_;
    bool clampsBeforeYuv_ = false;
    float clampLow_ = 0.0f;
    float clampHigh_ = 1.0f;
};

}  // namespace CSC
