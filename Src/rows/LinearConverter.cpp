// SPDX-License-Identifier: BSD-3-Clause
#include "rows/LinearConverter.h"

#include <cmath>

#include "ResultCodes.h"
#include "curves/ColorTagTables.h"
#include "rows/RowSteps.h"
#include "curves/TransferCurveTables.h"

namespace CSC {
namespace {

bool IsYuv(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kYUV) != 0; }
bool IsUnclamped(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kFloat) != 0; }
bool IsVideoRange(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kVideoRange) != 0; }

// Lowest legal video-range code, -15/219 of the nominal range (bit pattern 0xBD8C4623).
constexpr float kVideoRangeLow = -15.0f / 219.0f;

// The top legal code of an n-bit video-range signal, normalised: (239 - 2^(8 - n)) / 219.
float VideoRangeHigh(int bitDepth) { return (239.0f - std::ldexp(1.0f, 8 - bitDepth)) / 219.0f; }

// RGB to Y, Cb, Cr when encoding; the inverse when decoding.
IR::CSMatrix YuvMatrixFor(const zel::TaggedColorSpace& tags, int direction) {
    const IR::CSMatrix toYuv = GetYuvMatrix(tags);
    return direction == LinearConverter::kDecode ? toYuv.Inverted() : toYuv;
}

// RGB to LMS when encoding; the inverse when decoding.
IR::CSMatrix LmsMatrixFor(int direction) {
    const IR::CSMatrix toLms = Bt2100RgbToLmsMatrix();
    return direction == LinearConverter::kDecode ? toLms.Inverted() : toLms;
}

}  // namespace

LinearConverter::LinearConverter(const zel::TaggedColorSpace& tags, zel::PixelFormat pixelFormat, bool linearSamples,
                                 int direction)
    : tags_(tags), pixelFormat_(pixelFormat), linearSamples_(linearSamples), direction_(direction) {
    if (!ChooseCurves()) return;
    const bool yuv = IsYuv(pixelFormat_);
    const bool ictcp = yuv && tags_.matrix == zel::Matrix::kICtCp;
    if (ictcp && !ChooseICtCpLight()) return;
    ChooseClamps();
    curve_ = linearSamples_ ? CurveRunner(TransferCurveForId(CurveId::kIdentity), gamma_)
                            : CurveRunner(direction_ == kDecode ? decodeCurve_ : encodeCurve_, gamma_);
    onlyCurve_ = !yuv;
    BuildSteps(ictcp);
    state_ = kReady;
}

bool LinearConverter::ChooseCurves() {
    gamma_ = TransferGamma(tags_);
    GetTransferCurves(tags_, decodeCurve_, encodeCurve_);
    if (decodeCurve_.empty() || encodeCurve_.empty()) return false;
    // Float samples are never clamped; a float format that asks for clamping is not one we know.
    return IsUnclamped(pixelFormat_) || zel::pixelprops::Depth(pixelFormat_.properties) != zel::pixelprops::kDepth32f;
}

bool LinearConverter::ChooseICtCpLight() {
    // PQ ICtCp is coded from display light and HLG ICtCp from scene light. The adjustment between
    // the two lights works on RGB, so it runs before the LMS matrix when encoding and after it when
    // decoding; the curve on L'M'S' is then that of the other light.
    const bool pqFromScene = tags_.transfer == zel::Transfer::kPQ && tags_.referred == zel::Referred::kScene;
    const bool hlgFromDisplay = tags_.transfer == zel::Transfer::kHLG && tags_.referred == zel::Referred::kDisplay;
    TransferCurve adjustment;
    if (pqFromScene) adjustment = direction_ == kDecode ? PqDisplayToSceneAdjustment() : PqSceneToDisplayAdjustment();
    if (hlgFromDisplay)
        adjustment = direction_ == kDecode ? HlgSceneToDisplayAdjustment() : HlgDisplayToSceneAdjustment();
    if (direction_ == kDecode)
        postDecodeAdjustment_ = adjustment;
    else
        preEncodeAdjustment_ = adjustment;
    if (!adjustment) return true;
    zel::TaggedColorSpace flipped = tags_;
    flipped.referred = tags_.referred == zel::Referred::kDisplay ? zel::Referred::kScene : zel::Referred::kDisplay;
    decodeCurve_ = TransferCurve();
    encodeCurve_ = TransferCurve();
    GetTransferCurves(flipped, decodeCurve_, encodeCurve_);
    return !decodeCurve_.empty() && !encodeCurve_.empty();
}

void LinearConverter::ChooseClamps() {
    clampsBeforeYuv_ = IsYuv(pixelFormat_) && !IsUnclamped(pixelFormat_);
    if (IsVideoRange(pixelFormat_)) {
        clampLow_ = kVideoRangeLow;
        clampHigh_ = VideoRangeHigh(tags_.bitDepth);
    }
}

void LinearConverter::BuildSteps(bool ictcp) {
    const bool yuv = IsYuv(pixelFormat_);
    const IR::CSMatrix yuvMatrix = yuv ? YuvMatrixFor(tags_, direction_) : IR::CSMatrix(1.0f);
    const IR::CSMatrix lmsMatrix = ictcp ? LmsMatrixFor(direction_) : IR::CSMatrix(1.0f);
    if (direction_ == kDecode) {
        if (yuv) {
            LimitFloatSamples(steps_, pixelFormat_);
            steps_.Add<MatrixStep>(yuvMatrix);
        }
        if (!linearSamples_) steps_.Add<CurveStep>(curve_);
        if (ictcp) {
            steps_.Add<MatrixStep>(lmsMatrix);
            if (postDecodeAdjustment_) steps_.Add<CurveStep>(CurveRunner(postDecodeAdjustment_, gamma_));
        }
    } else {
        if (ictcp) {
            if (preEncodeAdjustment_) steps_.Add<CurveStep>(CurveRunner(preEncodeAdjustment_, gamma_));
            steps_.Add<MatrixStep>(lmsMatrix);
        }
        if (!linearSamples_) steps_.Add<CurveStep>(curve_);
        if (clampsBeforeYuv_) steps_.Add<ClampStep>(clampLow_, clampHigh_);
        if (yuv) steps_.Add<MatrixStep>(yuvMatrix);
    }
}

int LinearConverter::ConvertPixel(float* pixel) const { return ConvertPixels(pixel, 1); }

int LinearConverter::ConvertPixels(float* pixels, int count) const {
    if (state_ != kReady) return kResultFailure;
    if (count > 0) steps_.Run(pixels, count);
    return 0;
}

}  // namespace CSC
