/*
 * Turns coded pixels into linear light or back by running a fixed chain of matrix, curve and clamp
 * stages over four-float pixels in place. The constructor does the choosing: from the colour tags,
 * pixel format and direction it picks the matrices, curves and clamp bounds, and marks the object
 * ready as its last act. The single-pixel and run-of-pixels conversions then read that state
 * without changing it, so both must keep their stages in the same order.
 */
#include "converters/LinearConverter.h"

#include <cmath>

#include "converters/ColorTagTables.h"
#include "converters/TransferKernels.h"

namespace CSC {
namespace {

constexpr int kResultNotReady = static_cast<int>(0x80000000u);

bool IsYuv(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kYUV) != 0; }
bool IsUnclamped(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kFloat) != 0; }
bool IsVideoRange(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kVideoRange) != 0; }

// Lowest legal video-range code, -15/219 of the nominal range (bit pattern 0xBD8C4623).
constexpr float kVideoRangeLow = -15.0f / 219.0f;

// The top legal code of an n-bit video-range signal, normalised: (239 - 2^(8 - n)) / 219.
float VideoRangeHigh(int bitDepth) { return (239.0f - std::ldexp(1.0f, 8 - bitDepth)) / 219.0f; }

// Pixels are four floats apart, so pixel 2 starts at float 8.
void MatrixOnPixels(const IR::CSMatrix& m, float* pixels, int count) {
    for (int i = 0; i < count; ++i) m.ApplyToPixel(pixels + 4 * i);
}

}  // namespace

// Each early return leaves state_ at kNotReady, and the conversions then refuse to touch a pixel.
LinearConverter::LinearConverter(const zel::TaggedColorSpace& tags, zel::PixelFormat pixelFormat, bool linearSamples,
                                 int direction)
    : tags_(tags), pixelFormat_(pixelFormat), linearSamples_(linearSamples), direction_(direction) {
    gamma_ = TransferGamma(tags_);
    GetTransferCurves(tags_, decodeCurve_, encodeCurve_);
    if (decodeCurve_.empty() || encodeCurve_.empty()) return;
    // Float samples are never clamped; a float format that asks for clamping is not one we know.
    if (!IsUnclamped(pixelFormat_) && zel::pixelprops::Depth(pixelFormat_.properties) == zel::pixelprops::kDepth32f)
        return;

    if (IsYuv(pixelFormat_)) {
        const IR::CSMatrix toYuv = GetYuvMatrix(tags_);
        // The matrix is built in the encoding sense, so decoding needs its inverse.
        yuvMatrix_ = direction_ == kDecode ? toYuv.Inverted() : toYuv;
        hasYuvMatrix_ = true;
        if (tags_.matrix == 14) {
            const IR::CSMatrix toLms = Bt2100RgbToLmsMatrix();
            // PQ ICtCp is coded from display light and HLG ICtCp from scene light. The adjustment
            // between the two lights works on RGB, so it runs before the LMS matrix when encoding
            // and after it when decoding; the curve on L'M'S' is then that of the other light.
            const bool pqFromScene = tags_.transfer == 16 && tags_.referred == 1;
            const bool hlgFromDisplay = tags_.transfer == 18 && tags_.referred == 0;
            if (direction_ == kDecode) {
                lmsMatrix_ = toLms.Inverted();
                if (pqFromScene) postDecodeAdjustment_ = PqDisplayToSceneAdjustment();
                if (hlgFromDisplay) postDecodeAdjustment_ = HlgSceneToDisplayAdjustment();
            } else {
                lmsMatrix_ = toLms;
                if (pqFromScene) preEncodeAdjustment_ = PqSceneToDisplayAdjustment();
                if (hlgFromDisplay) preEncodeAdjustment_ = HlgDisplayToSceneAdjustment();
            }
            if (pqFromScene || hlgFromDisplay) {
                zel::TaggedColorSpace flipped = tags_;
                flipped.referred = tags_.referred == 0 ? 1 : 0;
                // The curves are emptied before the second lookup, so the check after it cannot
                // pass on the pair fetched for the unflipped tags. gamma_ and tags_ keep the
                // values of the original tags.
                decodeCurve_ = TransferCurve();
                encodeCurve_ = TransferCurve();
                GetTransferCurves(flipped, decodeCurve_, encodeCurve_);
                if (decodeCurve_.empty() || encodeCurve_.empty()) return;
            }
        }
    }
    // Set for RGB formats too, but it takes effect only where a YUV matrix follows the encoding
    // curve.
    clampsBeforeYuv_ = !IsUnclamped(pixelFormat_);
    if (IsVideoRange(pixelFormat_)) {
        clampLow_ = kVideoRangeLow;
        // With a bitDepth of 10 this is (239 - 0.25) / 219, about 1.090; with 8 it is 238 / 219,
        // about 1.087.
        clampHigh_ = VideoRangeHigh(tags_.bitDepth);
    }
    state_ = kReady;
}

CurveId LinearConverter::ActiveCurve() const {
    if (state_ != kReady || linearSamples_) return CurveId::kNone;
    return direction_ == kDecode ? decodeCurve_.id() : encodeCurve_.id();
}

// Also true for linear RGB samples, where ActiveCurve() is kNone and pixels pass unchanged.
bool LinearConverter::IsCurveOnly() const {
    return state_ == kReady && !hasYuvMatrix_ && !IsIctcp() && preEncodeAdjustment_.empty() &&
           postDecodeAdjustment_.empty();
}

bool LinearConverter::IsIctcp() const { return IsYuv(pixelFormat_) && tags_.matrix == 14; }

// With the default bounds 1.2 becomes 1.0; with ten-bit video-range bounds it becomes about 1.090.
// Alpha ignores those bounds.
void LinearConverter::Clamp(float* pixel) const {
    // Written so that a NaN sample passes unchanged.
    for (int c = 0; c < 3; ++c) {
        float v = pixel[c];
        if (clampLow_ > v) v = clampLow_;
        if (v > clampHigh_) v = clampHigh_;
        pixel[c] = v;
    }
    float a = pixel[3];
    if (0.0f > a) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    pixel[3] = a;
}

// Encoding runs the decoding stages backwards. For ICtCp the curve acts on L'M'S', so the LMS
// matrix sits on the linear side of it: after the curve when decoding, before it when encoding.
int LinearConverter::ConvertPixel(float* pixel) const {
    if (state_ != kReady) return kResultNotReady;
    if (direction_ == kDecode) {
        if (hasYuvMatrix_) yuvMatrix_.ApplyToPixel(pixel);
        if (!linearSamples_) decodeCurve_(pixel, gamma_);
        if (IsIctcp()) {
            lmsMatrix_.ApplyToPixel(pixel);
            if (postDecodeAdjustment_) postDecodeAdjustment_(pixel, gamma_);
        }
    } else {
        if (IsIctcp()) {
            if (preEncodeAdjustment_) preEncodeAdjustment_(pixel, gamma_);
            lmsMatrix_.ApplyToPixel(pixel);
        }
        // Linear samples skip just the curve. The matrices still run, which lets a caller turn
        // R'G'B' into YUV while the values stay coded.
        if (!linearSamples_) encodeCurve_(pixel, gamma_);
        if (hasYuvMatrix_) {
            // The clamp limits the matrix's input, not the YUV values it gives.
            if (clampsBeforeYuv_) Clamp(pixel);
            yuvMatrix_.ApplyToPixel(pixel);
        }
    }
    return 0;
}

// Readiness is tested before the count, so an empty run still reports a converter that is not
// ready. Each stage finishes the whole run before the next begins, which gives the curve kernel
// many pixels per call.
int LinearConverter::ConvertPixels(float* pixels, int count) const {
    if (state_ != kReady) return kResultNotReady;
    if (count <= 0) return 0;
    if (direction_ == kDecode) {
        if (hasYuvMatrix_) MatrixOnPixels(yuvMatrix_, pixels, count);
        if (!linearSamples_) ApplyTransferCurveToPixels(decodeCurve_, pixels, count, gamma_);
        if (IsIctcp()) {
            MatrixOnPixels(lmsMatrix_, pixels, count);
            if (postDecodeAdjustment_) ApplyTransferCurveToPixels(postDecodeAdjustment_, pixels, count, gamma_);
        }
    } else {
        if (IsIctcp()) {
            if (preEncodeAdjustment_) ApplyTransferCurveToPixels(preEncodeAdjustment_, pixels, count, gamma_);
            MatrixOnPixels(lmsMatrix_, pixels, count);
        }
        if (!linearSamples_) ApplyTransferCurveToPixels(encodeCurve_, pixels, count, gamma_);
        if (hasYuvMatrix_) {
            // Clamp and matrix can share one loop because neither looks at neighbouring pixels;
            // within a pixel the clamp must come first.
            for (int i = 0; i < count; ++i) {
                float* p = pixels + 4 * i;
                if (clampsBeforeYuv_) Clamp(p);
                yuvMatrix_.ApplyToPixel(p);
            }
        }
    }
    return 0;
}

}  // namespace CSC
